# Logon by a verified mobile number against the in-process OTP service and
# web server: the whole flow, the 60-second countdown, and what is refused.
hoop_script_test(otp_logon otp_logon.hoop)
hoop_script_test(otp_timeout otp_timeout.hoop)
hoop_script_test(otp_refused otp_refused.hoop)

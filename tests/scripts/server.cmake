# The web server client against the in-process web server: the heartbeat
# after logon and the network-lost panel when the server goes away.
hoop_script_test(server_heartbeat server_heartbeat.hoop)

hoop_script_test(social_twitter_logon social_twitter_logon.hoop)
hoop_script_test(social_twitter_cancel social_twitter_cancel.hoop)
# A pick when no sign-in waits, and an unknown test account, are impossible actions.
add_test(NAME script.exit.social_no_signin COMMAND ${SCRIPTS}/expect_exit.sh 2 $<TARGET_FILE:hoop> "social signin alice_hoops")
add_test(NAME script.exit.social_unknown_account COMMAND ${SCRIPTS}/expect_exit.sh 2 $<TARGET_FILE:hoop> "frames 1\\npress onHome_BtnLogon\\nframes 1\\npress pgLgn_btn_TT\\nframes 2\\nsocial signin nobody_here")
set_tests_properties(script.exit.social_no_signin script.exit.social_unknown_account PROPERTIES TIMEOUT 60)

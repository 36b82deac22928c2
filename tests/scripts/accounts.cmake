# Account screens against the in-process web server: registration, logon,
# logout, the forms' checks, and what survives a restart.
hoop_script_test(accounts_register_logon accounts_register_logon.hoop)
hoop_script_test(accounts_logon_checks accounts_logon_checks.hoop)
add_test(NAME script.accounts_restart COMMAND ${SCRIPTS}/accounts_restart.sh $<TARGET_FILE:hoop>)
set_tests_properties(script.accounts_restart PROPERTIES TIMEOUT 60)
hoop_script_test(accounts_achievements accounts_achievements.hoop)
hoop_script_test(accounts_update accounts_update.hoop)
hoop_script_test(rankings_world rankings_world.hoop)

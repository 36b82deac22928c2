hoop_script_test(push_ids push_ids.hoop)
# A challenge's texts reach the phones through the in-process web server's
# push delivery, once each.
add_test(NAME script.push_challenge
  COMMAND ${SCRIPTS}/push_challenge.sh $<TARGET_FILE:hoop>)
set_tests_properties(script.push_challenge PROPERTIES TIMEOUT 120)

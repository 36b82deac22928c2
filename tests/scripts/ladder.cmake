# The ladder standings and ladder challenges on the in-process web server:
# players who enter the ladder, and a newcomer on the demo players' ladders.
add_test(NAME script.ladder_two_players
  COMMAND ${SCRIPTS}/ladder_two_players.sh $<TARGET_FILE:hoop>)
set_tests_properties(script.ladder_two_players PROPERTIES TIMEOUT 120)
add_test(NAME script.ladder_demo COMMAND ${SCRIPTS}/ladder_demo.sh $<TARGET_FILE:hoop>)
set_tests_properties(script.ladder_demo PROPERTIES TIMEOUT 120)

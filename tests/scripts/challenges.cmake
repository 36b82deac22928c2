# Challenges between two accounts on the in-process web server.
add_test(NAME script.challenges_two_players
  COMMAND ${SCRIPTS}/challenges_two_players.sh $<TARGET_FILE:hoop>)
set_tests_properties(script.challenges_two_players PROPERTIES TIMEOUT 120)

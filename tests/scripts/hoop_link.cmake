# The hoop link against the in-process simulated hoop.
hoop_script_test(hoop_link_connect hoop_link_connect.hoop)
hoop_script_test(hoop_link_shot hoop_link_shot.hoop)
hoop_script_test(hoop_link_off hoop_link_off.hoop)
hoop_script_test(hoop_link_back hoop_link_back.hoop)

# The same link through the socket backend and hoop-sim as its own process.
add_test(NAME script.hoop_socket
  COMMAND ${SCRIPTS}/hoop_socket.sh $<TARGET_FILE:hoop> $<TARGET_FILE:hoop-sim> ${SCRIPTS}/hoop_socket.hoop)
set_tests_properties(script.hoop_socket PROPERTIES TIMEOUT 60)

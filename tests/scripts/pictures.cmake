# Profile pictures: picking, turning and uploading against the in-process web
# server. Run in this folder, so the script names its photo as data/....
add_test(NAME script.pictures_register
  COMMAND sh -c "d=$(mktemp -d) && $<TARGET_FILE:hoop> --headless --seed 1 --data-dir $d --script ${SCRIPTS}/pictures_register.hoop; r=$?; rm -rf $d; exit $r"
  WORKING_DIRECTORY ${SCRIPTS})
set_tests_properties(script.pictures_register PROPERTIES TIMEOUT 60)

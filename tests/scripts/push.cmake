hoop_script_test(push_ids push_ids.hoop)

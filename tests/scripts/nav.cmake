# Main loop and navigation, as a new user's session would see them.
hoop_script_test(hoop_status hoop_status.hoop)
hoop_script_test(hoop_lost_panel hoop_lost_panel.hoop)
hoop_script_test(navigation navigation.hoop)

# The single-player games, the pause controls and the sound player, played
# on the in-process simulated hoop by a freshly registered player.
hoop_script_test(modes_arcade modes_arcade.hoop)
hoop_script_test(modes_single_ball modes_single_ball.hoop)
hoop_script_test(modes_training modes_training.hoop)
hoop_script_test(modes_pause_sound modes_pause_sound.hoop)
hoop_script_test(modes_feedback modes_feedback.hoop)

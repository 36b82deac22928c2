# Tips, announcements and the shop against the web server the app runs
# in-process: publishing, red spots, the lists, seen markers across logons.
hoop_script_test(tips_news tips_news.hoop)

// The named fields of vn_core as tables: type, name, start value. Each table
// is expanded into the field declarations, the inspector registration and,
// where the account state is reset, the reset. Tables are split where
// Reset_Value keeps some fields of a group and resets the rest.
#pragma once

// ---- class-level -------------------------------------------------------

// Navigation and mode: the screen codes stay across a reset.
#define VN_CORE_NAV_KEPT(X)                                                                                  \
    X(std::string, g_str_Menu_Cur, "0")                                                                      \
    X(std::string, g_str_Menu_Pre, "")
// These rows return to their third column when the account state is reset, because this table is
// listed in VN_CORE_STATIC_RESET as well as VN_CORE_STATIC_FIELDS. That column is both the value
// at start and the value after a reset, so changing it changes both. g_n_GameMode goes to -1, not
// 0, so a reset that merely zeroed the fields would leave a different mode. Update copies the mode
// into the roster each frame while there is a roster, so the roster sees -1 on the next Update. A
// field belongs to one table only, since a second row would declare it twice.
#define VN_CORE_NAV_RESET(X)                                                                                 \
    X(int, g_n_GameMode, -1)                                                                                 \
    X(int, g_n_LogonType, 0)                                                                                 \
    X(int, g_n_ChallengeMode, 0)                                                                             \
    X(int, g_n_sv_sel, 0)                                                                                    \
    X(int, g_n_tipsannounce_type, 0)

// Identity and account. g_str_Key comes from the configuration.
#define VN_CORE_IDENTITY_KEPT(X)                                                                             \
    X(std::string, g_str_Key, "")                                                                            \
    X(std::string, g_str_OnlineRoom_Header, "VornetLockTime")
// Clearing g_str_GID does more than forget a name: the frame code takes its length as the sign
// that an account is logged on. At length 0 Period_Update returns before it adds to its timers,
// and the notice requests, the hoop-lost panel and the logout post, which need more than 3 units,
// stay off. A GID of exactly 3 units passes Period_Update but not those others.
// g_n_ShowHardwareNeed starts at 1, so this group can't be reset by clearing to zero either; the
// third column has to be used. g_str_Key sits in the table above because an empty start value
// would wipe the configured one.
#define VN_CORE_IDENTITY_RESET(X)                                                                            \
    X(std::string, g_str_GID, "")                                                                            \
    X(std::string, g_str_Username, "")                                                                       \
    X(std::string, g_str_UsernameLogin, "")                                                                  \
    X(std::string, g_str_Password, "")                                                                       \
    X(std::string, g_str_Email, "")                                                                          \
    X(std::string, g_str_Country, "")                                                                        \
    X(std::string, g_str_Region, "")                                                                         \
    X(std::string, g_str_Gender, "")                                                                         \
    X(std::string, g_str_Birthday, "")                                                                       \
    X(int, g_n_ImagePicker_SelectDone, 0)                                                                    \
    X(int, g_n_Tips_Sec, 0)                                                                                  \
    X(int, g_n_Ann_Sec, 0)                                                                                   \
    X(int, g_n_ShowHardwareNeed, 1)

// Settings (saved).
#define VN_CORE_SETTINGS(X)                                                                                  \
    X(int, g_n_SoundPlayAllow, 1)                                                                            \
    X(int, g_n_MusicPlayAllow, 1)

// Scores and ranks.
#define VN_CORE_SCORES_RESET(X)                                                                              \
    X(int, g_n_Score_Cur, 0)                                                                                 \
    X(int, g_n_Score_Last, 0)                                                                                \
    X(int, g_n_Score_Highest, 0)                                                                             \
    X(int, g_n_Score_Last_A, 0)                                                                              \
    X(int, g_n_Score_Highest_A, 0)                                                                           \
    X(int, g_n_Score_Challenge_Highest, 0)                                                                   \
    X(int, g_n_Score_Challenge_Last, 0)                                                                      \
    X(int, g_n_WorldRank, 0)                                                                                 \
    X(int, g_n_WorldRank_SB, 0)                                                                              \
    X(int, g_n_Combo_Shot, 0)                                                                                \
    X(int, g_n_AI_Score, 0)                                                                                  \
    X(int, g_n_Multi_Other_High_Score, 0)
// The ladder scores are the account's: reset with it (a new account on the
// device would otherwise inherit the last player's ladder state).
#define VN_CORE_LADDER_RESET(X)                                                                              \
    X(int, g_nLDAC_Score, 0)                                                                                 \
    X(int, g_nLDSB_Score, 0)
// Declared through VN_CORE_STATIC_FIELDS but absent from VN_CORE_STATIC_RESET, so both values
// outlive a reset. The names are close to those of the ladder table while the behaviour is the
// opposite: with g_n_LD_Score and g_nLDAC_Score both at 40, the reset list leaves the first at 40
// and puts the second at 0. Code that starts a new round or account must therefore set these two
// itself if it needs 0. To make one of them reset, move its row into a table of the reset list;
// copying the row would declare the field twice.
#define VN_CORE_SCORES_KEPT(X)                                                                               \
    X(int, g_n_LD_Score, 0)                                                                                  \
    X(int, g_n_Score_Cur_vPlayer, 0)

// Game timing shared with the play modes.
#define VN_CORE_TIMING_RESET(X)                                                                              \
    X(int, g_nCountDownStage, -1)                                                                            \
    X(float, g_f_Time, 0.0f)                                                                                 \
    X(int, g_nBattleTimeLastSec, -1)                                                                         \
    X(int, g_n_BlinkingCount, 0)                                                                             \
    X(float, g_f_TimeEndCount, 0.0f)                                                                         \
    X(int, g_n_ArcadeStage, 1)                                                                               \
    X(float, g_fTime_Arcade, 60.0f)                                                                          \
    X(bool, g_b_Last15sec, false)                                                                            \
    X(int, g_nScoreMultiple, 1)                                                                              \
    X(int, g_n_RunningCount, 0)                                                                              \
    X(float, g_f_Time2ThrowCPU, 0.0f)                                                                        \
    X(float, g_fTimeAvoid, 0.0f)                                                                             \
    X(float, g_f_TimeVibra, 0.0f)                                                                            \
    X(int, g_nCoachMissCount, 0)                                                                             \
    X(int, g_n_TrainingLevel, 0)
// The start values here apply once, at program start, because the reset list leaves this table
// out. Code using g_f_3sec_Countdown or g_f_Time_LDSB can't count on 0 after an account change and
// has to set the value before it starts counting. The table above differs: there g_fTime_Arcade
// goes back to 60 and g_nCountDownStage to -1 on each reset. When adding a row, end every line but
// the last with a backslash, and put no line comment inside the table: lines are joined before
// comments are removed, so it would swallow all the rows after it.
#define VN_CORE_TIMING_KEPT(X)                                                                               \
    X(float, g_f_Time_LDSB, 0.0f)                                                                            \
    X(float, g_f_3sec_Countdown, 0.0f)                                                                       \
    X(int, g_n_3sec_emptyshotPlayVoice, 0)                                                                   \
    X(int, g_n_Voice_SingleBallFlag, 0)                                                                      \
    X(bool, g_b_FirstSlumDrunk, false)

// Announcer state.
#define VN_CORE_ANNOUNCER(X)                                                                                 \
    X(int, g_n_Voice_Score_Per10, 0)                                                                         \
    X(int, g_n_Voice_Score_Per50, 0)                                                                         \
    X(int, g_n_5sec_combo_shot, 0)                                                                           \
    X(int, g_n_5sec_combo_Snd, 0)                                                                            \
    X(float, g_f_5sec_combo_time, 0.0f)                                                                      \
    X(int, g_n_Multi_Beyond_Snd, 0)                                                                          \
    X(int, g_n_LastPlayMusicID, 0)

// Achievement counters and state.
#define VN_CORE_ACHIEVEMENTS(X)                                                                              \
    X(int, g_ACH_Arcade_nPlayCount, 0)                                                                       \
    X(int, g_ACH_SingleBall_nPlayCount, 0)                                                                   \
    X(int, g_ACH_Multi_nWinCount, 0)                                                                         \
    X(int, g_ACH_Multi_nPlayCount, 0)                                                                        \
    X(int, g_ACH_Challenge_nWinCount, 0)                                                                     \
    X(int, g_ACH_Challenge_nPlayCount, 0)                                                                    \
    X(int, g_ACH_Offline_nWinCount, 0)                                                                       \
    X(float, g_ACH_f_onlineTime_sec, 0.0f)                                                                   \
    X(float, g_ACH_f_onlineTime_hour, 0.0f)                                                                  \
    X(int, g_ACH_nLoginDayCount, 0)                                                                          \
    X(int, g_ACH_nLoginDayLastDay, 0)                                                                        \
    X(int, g_ACH_nTotalScore, 0)                                                                             \
    X(int, g_n_GetAchieveDone, 0)                                                                            \
    X(float, g_f_ach_acarde_5s, 0.0f)                                                                        \
    X(int, g_n_ach_acarde_5s_Score, 0)                                                                       \
    X(float, g_f_ach_acarde_10s, 0.0f)                                                                       \
    X(int, g_n_ach_acarde_10s_Score, 0)                                                                      \
    X(int, g_n_ach_single_10shot, 0)                                                                         \
    X(bool, g_b_singleball_vibra, false)

// Server time and periodic work.
#define VN_CORE_SERVER_TIME_RESET(X)                                                                         \
    X(int64_t, g_l_Time2ServerDelta, 0)                                                                      \
    X(int64_t, g_l_sec_DeltaInDay, 0)                                                                        \
    X(float, g_f_Time2PeriodUpdate, 10.0f)
// LateUpdate writes both values, and the next Update reads deltaTime for its timers.
// m_totalAccumulatedTime is the part of the time since startTime that has already been handed out,
// so it is only valid together with startTime, which has no row here. That is why the pair stays
// out of the reset list: zeroing the total alone, 120 seconds after startTime, would make the next
// deltaTime about 120 instead of about 0.016, and the connection check would pass its limit of 30
// in one step. To restart the clock, set startTime to now in the same place, as LateUpdate does.
#define VN_CORE_FRAME_CLOCK(X)                                                                               \
    X(float, deltaTime, 0.0f)                                                                                \
    X(float, m_totalAccumulatedTime, 0.0f)

// Challenge opponent and replays (the opponent's picture is kept apart).
#define VN_CORE_OPPONENT_RESET(X)                                                                            \
    X(std::string, g_str_OfflineChallenge_B_Name, "")                                                        \
    X(std::string, g_str_OfflineChallenge_B_GID, "")                                                         \
    X(std::string, g_str_OfflineChallenge_B_Info, "")                                                        \
    X(std::string, g_str_OfflineChallenge_B_Score, "")                                                       \
    X(std::string, g_str_OfflineChallenge_A_Info, "")                                                        \
    X(std::string, g_str_BestACProcess, "")
// A table of its own for a single row, because keeping or resetting is decided per table and not
// per field. After a reset g_str_BestACProcess is empty while g_str_LadderChallengeProcess still
// holds its last text, so a reader must not take a filled string here as belonging to the account
// now logged on. The row shares the line of the define and has no continuation; a second row needs
// a backslash at the end of this line, or it falls outside the macro and is compiled as ordinary
// code wherever the header is included.
#define VN_CORE_OPPONENT_KEPT(X) X(std::string, g_str_LadderChallengeProcess, "")

// Multiplayer and virtual players.
#define VN_CORE_MULTI_RESET(X)                                                                               \
    X(std::string, g_str_MultiRoomSel_FullName, "")                                                          \
    X(int, g_n_Multi_Room_No, 0)
// A reset clears the selected room's name and number above but leaves all of this as it was:
// g_b_AI_RUN stays true if it was true, with g_n_AI_Stage where it stood, so the code that ends a
// run has to set them back. Several rows start away from zero: 4 for g_n_VRoomAllow, 6 for
// g_n_AI_Level, 5.0f for g_f_vplayer_target_time. Those numbers hold only until something writes
// the field. TempKeyInput, for one, sets g_n_VRoomAllow to 15 or 5, and that value then lasts
// across account resets until the program ends or another write changes it.
#define VN_CORE_MULTI_KEPT(X)                                                                                \
    X(int, g_n_VRoomAllow, 4)                                                                                \
    X(bool, g_b_AI_RUN, false)                                                                               \
    X(int, g_n_AI_Stage, 0)                                                                                  \
    X(int, g_n_AI_Level, 6)                                                                                  \
    X(int, g_n_Sel_MultiRoomType, 0)                                                                         \
    X(bool, g_b_MP_Room_Locked, false)                                                                       \
    X(int, g_n_vplayer_sel, 0)                                                                               \
    X(int, g_n_vplayer_stage, 0)                                                                             \
    X(int, g_n_vplayer_AI_Level, 0)                                                                          \
    X(int, g_n_vplayer_target_score, 0)                                                                      \
    X(float, g_f_vplayer_wait_time, 0.0f)                                                                    \
    X(float, g_f_vplayer_target_time, 5.0f)                                                                  \
    X(float, g_f_vplayer_throw_time, 0.0f)

// Calls X once for each class-level field, in the order of the tables, so an expander sees every
// field exactly once. A new table must be added here or its fields are never declared, and also to
// VN_CORE_STATIC_RESET if they are to be reset; listed only there, the names would not compile.
// The suffixes don't tell the whole story: VN_CORE_SETTINGS and VN_CORE_FRAME_CLOCK are kept,
// while VN_CORE_ANNOUNCER and VN_CORE_ACHIEVEMENTS are reset. Of the 18 tables here, 10 are in the
// reset list. A type with a comma, such as std::map<int, int>, needs an alias first, since X would
// take it as two arguments.
#define VN_CORE_STATIC_FIELDS(X)                                                                             \
    VN_CORE_NAV_KEPT(X)                                                                                      \
    VN_CORE_NAV_RESET(X)                                                                                     \
    VN_CORE_IDENTITY_KEPT(X)                                                                                 \
    VN_CORE_IDENTITY_RESET(X)                                                                                \
    VN_CORE_SETTINGS(X)                                                                                      \
    VN_CORE_SCORES_RESET(X)                                                                                  \
    VN_CORE_LADDER_RESET(X)                                                                                  \
    VN_CORE_SCORES_KEPT(X)                                                                                   \
    VN_CORE_TIMING_RESET(X)                                                                                  \
    VN_CORE_TIMING_KEPT(X)                                                                                   \
    VN_CORE_ANNOUNCER(X)                                                                                     \
    VN_CORE_ACHIEVEMENTS(X)                                                                                  \
    VN_CORE_SERVER_TIME_RESET(X)                                                                             \
    VN_CORE_FRAME_CLOCK(X)                                                                                   \
    VN_CORE_OPPONENT_RESET(X)                                                                                \
    VN_CORE_OPPONENT_KEPT(X)                                                                                 \
    VN_CORE_MULTI_RESET(X)                                                                                   \
    VN_CORE_MULTI_KEPT(X)

// The class-level fields Reset_Value sets back to their start values.
#define VN_CORE_STATIC_RESET(X)                                                                              \
    VN_CORE_NAV_RESET(X)                                                                                     \
    VN_CORE_IDENTITY_RESET(X)                                                                                \
    VN_CORE_SCORES_RESET(X)                                                                                  \
    VN_CORE_LADDER_RESET(X)                                                                                  \
    VN_CORE_TIMING_RESET(X)                                                                                  \
    VN_CORE_ANNOUNCER(X)                                                                                     \
    VN_CORE_ACHIEVEMENTS(X)                                                                                  \
    VN_CORE_SERVER_TIME_RESET(X)                                                                             \
    VN_CORE_OPPONENT_RESET(X)                                                                                \
    VN_CORE_MULTI_RESET(X)

// ---- per instance --------------------------------------------------------

#define VN_CORE_INSTANCE_KEPT(X)                                                                             \
    X(std::string, g_str_Ver, "1.3.7")                                                                       \
    X(std::string, g_str_workmode, "Prod")                                                                   \
    X(bool, g_b_AI_Allow, false)                                                                             \
    X(int, g_n_Rank_ShowQty, 20)                                                                             \
    X(std::string, g_str_AI_ID, "")                                                                          \
    X(float, g_f_AI_Time, 0.0f)                                                                              \
    X(float, g_f_AI_Time2, 0.0f)                                                                             \
    X(float, g_f_AI_InRoomWaitTimeOut, 30.0f)                                                                \
    X(std::string, g_str_OSPID, "none")                                                                      \
    X(bool, g_b_ReqGetNotice, false)                                                                         \
    X(float, g_f_Time2RoomInPlayingPeriodUpdate, 10.0f)                                                      \
    X(float, g_fTime2ChkBLE, 0.0f)
// g_n_NetStatus and g_f_Time2ReceiveUpdate have to go back together. Monitor_Connect_Status turns
// the status from 0 to 1 only while the timer is under 30, so with the status at 0 and the timer
// left at 31 the connection would stay marked as off. Clearing the three g_b_Req flags drops
// requests raised for the old account that Update has not yet started; a request already running
// as a coroutine is not stopped by this. g_fTime_Training returns to 10.0f rather than 0.
// Per-instance fields need an object, so this table can't be joined to VN_CORE_STATIC_RESET, which
// is for class-level fields.
#define VN_CORE_INSTANCE_RESET(X)                                                                            \
    X(int, g_nYDay, 0)                                                                                       \
    X(int, g_n_LastOnlineDate, 0)                                                                            \
    X(int, g_n_Acc_OnlineDay, 0)                                                                             \
    X(float, g_f_Time2ReceiveUpdate, 0.0f)                                                                   \
    X(int, g_n_NetStatus, 0)                                                                                 \
    X(int, g_n_UserInfoType, 0)                                                                              \
    X(bool, g_b_Req_Registering, false)                                                                      \
    X(bool, g_b_Req_Reg_Update, false)                                                                       \
    X(bool, g_b_Req_sFactr_Info_Update, false)                                                               \
    X(int, g_n_RankSelType, 0)                                                                               \
    X(int, g_n_OfflineWin_To, 0)                                                                             \
    X(int64_t, g_l_sec_TimeInServerFrom2016, 0)                                                              \
    X(float, g_fTime_Training, 10.0f)
// Mobile-number verification state, cleared by Reset_Value too.
#define VN_CORE_SFACTR(X)                                                                                    \
    X(bool, g_b_sfactr_NewUser, false)                                                                       \
    X(std::string, g_str_sfactr_SessionID, "")                                                               \
    X(std::string, g_str_sfactr_UserSideRefNo, "")                                                           \
    X(std::string, g_str_sfactr_Whatsapplink, "")                                                            \
    X(std::string, g_str_sfactr_MSISDN, "")                                                                  \
    X(float, g_float_sfactr_countdown, 0.0f)

// The per-instance counterpart of VN_CORE_STATIC_FIELDS, with rows of the same shape. No combined
// reset list exists on this side, so a reset has to expand VN_CORE_INSTANCE_RESET and
// VN_CORE_SFACTR separately, and a new resettable table has to be added to that code as well as
// here. Start values can matter for timing: g_f_Time2RoomInPlayingPeriodUpdate begins at 10,
// already past the 2 that Period_Update waits for, so the first pass with an account does that
// work at once. g_float_sfactr_countdown begins at 0 because LateUpdate counts it up to 60 and
// shows the difference.
#define VN_CORE_INSTANCE_FIELDS(X)                                                                           \
    VN_CORE_INSTANCE_KEPT(X)                                                                                 \
    VN_CORE_INSTANCE_RESET(X)                                                                                \
    VN_CORE_SFACTR(X)

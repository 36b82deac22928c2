// The server's state in SQLite: accounts with their presence, scores and
// best games, training texts and achievements, and the seeded tips,
// announcements and virtual rooms. One connection; every method takes the
// store's lock, so the HTTP threads may call it at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "peers/webserver/database.h"

namespace webserver {

// Game kinds of the score table: single ball, arcade, offline challenge.
inline constexpr std::string_view kScoreSingleBall = "SB";
inline constexpr std::string_view kScoreArcade = "AC";
inline constexpr std::string_view kScoreChallenge = "CH";

inline constexpr std::string_view kPresenceOut = "Out";
inline constexpr std::string_view kPresenceIn = "In";

// A player session ends after this long without a request from it.
inline constexpr std::int64_t kSessionIdleSeconds = 24 * 3600;

// What a new account starts with: the first training level open.
inline constexpr std::string_view kDefaultTraining = "1_0_0_0_0_0_0_0_0_0_";

struct ScorePair {
    std::int64_t last = 0;
    std::int64_t high = 0;
};

struct Account {
    std::int64_t id = 0;
    std::string gid;
    std::string username;
    std::string passwordHash;
    std::string email, country, region, gender, birthday;
    std::int64_t imagePicked = 0;
    std::int64_t tipsSec = 0, annSec = 0, hardwareNotice = 0;
    std::int64_t lastHeartbeat = 0;
    std::string presence;
    std::string training;
    ScorePair singleBall, arcade, challenge;
};

// The editable part of an account, as the registration and update forms send it.
struct Profile {
    std::string username;
    std::string passwordHash;
    std::string email, country, region, gender, birthday;
    std::int64_t imagePicked = 0;
};

struct Heartbeat {
    std::string achData;
    std::int64_t aiRunning = 0;
    std::string aiId;
    std::int64_t roomServer = 0;
    std::string roomId;
    std::string roomStatus;
};

struct AchievementRow {
    std::int64_t type0 = 0, type1 = 0, pass = 0;
    std::int64_t earned = 0, updated = 0;
};

struct TimedText {
    std::int64_t time = 0;
    std::string text;
};

enum class StoreResult { Ok, NotFound, Conflict, Error };

// Challenges and the ladder (store_challenges.cpp).
struct OpponentRow {
    std::string gid, fbId, ttId;
    std::int64_t imagePicked = 0;
    std::int64_t bestArcade = 0;
    std::string record; // the best arcade game's shot record, "" for none
    std::string username;
    std::int64_t lastHeartbeat = 0;
};

struct ChallengeOpen {
    std::string challengerGid, targetGid;
    std::int64_t scoreA = 0;
    std::string nameA, nameB, infoA, infoB, regionA, record;
};

struct ChallengeRow {
    std::int64_t id = 0;
    bool sent = false; // the asking player is the challenger
    std::string otherGid, status;
    std::int64_t scoreA = 0, scoreB = 0;
    std::string nameA, nameB, infoA, infoB, record;
    std::int64_t opened = 0, answered = 0;
};

inline constexpr int kOpponentsListed = 100; // the most recently seen players
inline constexpr int kChallengesListed = 100;
inline constexpr std::size_t kMaxFriendIds = 500;

class Store {
public:
    static std::unique_ptr<Store> open(const std::string& path, std::string* error);

    // Lookups. Null with `error` set on a database failure, null alone when absent.
    std::optional<Account> accountByName(std::string_view username, bool* error = nullptr);
    std::optional<Account> accountByGid(std::string_view gid, bool* error = nullptr);

    // Creates the account with the given id, its session open (a registration
    // logs the player on) under `tokenHash` when one is given. Conflict when
    // the user name (or the id) is taken.
    StoreResult createAccount(std::string_view gid, const Profile& profile, std::int64_t now,
                              std::string_view tokenHash = {});
    // Conflict when another account has the new user name.
    StoreResult updateProfile(std::string_view gid, const Profile& profile);

    // Presence follows the player's session: a logon (or the registration)
    // opens it, a logout closes it and marks the account "Out". A heartbeat
    // marks the account "In" and stores its values only while the session is
    // open; one that arrives after the logout (it was sent before) is
    // answered but changes nothing.
    //
    // Each logon also stores the hash of the session token it hands out; the
    // requests for the account prove with it that they come from that logon.
    // Sessions unused for kSessionIdleSeconds are removed as new ones open.
    StoreResult openSession(std::string_view gid, std::string_view tokenHash, std::int64_t now);
    // Ok when `tokenHash` is an open session of `gid` used within
    // kSessionIdleSeconds (and marks it used now); NotFound otherwise.
    StoreResult useSession(std::string_view gid, std::string_view tokenHash, std::int64_t now);
    StoreResult recordHeartbeat(std::string_view gid, const Heartbeat& beat, std::int64_t now);
    // Marks the account "Out" and ends the session `tokenHash` (none when empty).
    StoreResult logout(std::string_view gid, std::string_view tokenHash = {});
    StoreResult setPushId(std::string_view gid, std::string_view pushId);

    // Stores the last score and keeps the higher of the stored and sent best.
    StoreResult postScore(std::string_view gid, std::string_view kind, std::int64_t last, std::int64_t high,
                          std::int64_t now);
    // The arcade game's record and score: the score becomes the last arcade
    // score; the record replaces the stored best game when it scores more (or
    // none is stored). `replaced` tells which happened.
    StoreResult postBestArcade(std::string_view gid, std::string_view record, std::int64_t score,
                               std::int64_t now, bool* replaced);
    std::optional<std::string> bestArcadeRecord(std::string_view gid);
    // 1 + the number of accounts ahead: a higher best of that kind, or the same
    // best reached earlier.
    std::optional<std::int64_t> worldRank(std::int64_t accountId, std::string_view kind);

    StoreResult setTraining(std::string_view gid, std::string_view training);

    // Earned once: a second post of the same pair keeps the first unless `update`.
    StoreResult postAchievement(std::string_view gid, std::int64_t type0, std::int64_t type1,
                                std::int64_t pass, bool update, std::int64_t now);
    // All rows of the player, or of one family when `family` is above 0, in
    // the order they were earned. Null on a database failure.
    std::optional<std::vector<AchievementRow>> achievements(std::string_view gid, std::int64_t family);
    std::optional<std::string> achievementValues(std::string_view gid);

    // Seeded content, replaced whole by each seed load.
    bool replaceSeedContent(const std::vector<TimedText>& tips, const std::vector<TimedText>& announcements,
                            const std::vector<std::string>& virtualRooms);
    std::vector<TimedText> tips();
    std::vector<TimedText> announcements();
    std::vector<std::string> virtualRooms();
    bool markAi(std::string_view gid);

    // ---- challenges and the ladder ----
    // Other players, most recently seen first (index accounts_heartbeat). With
    // `platform` "FB" or "TT" only the accounts linked to one of `friendIds`
    // on that platform.
    std::optional<std::vector<OpponentRow>> opponents(std::string_view gid, std::string_view platform,
                                                      const std::vector<std::string>& friendIds);
    // NotFound: an unknown challenger or target; Conflict: a challenge to oneself.
    StoreResult openChallenge(const ChallengeOpen& c, std::int64_t now, std::int64_t* id = nullptr);
    // Only the challenged player answers, once: NotFound for a challenge that
    // is not theirs (or does not exist), Conflict for one already answered.
    StoreResult answerChallenge(std::string_view gid, std::int64_t challengeId, std::int64_t scoreB,
                                std::string_view regionB, std::int64_t now);
    std::optional<std::vector<ChallengeRow>> challengesOf(std::string_view gid);
    // Answered challenges the player won as the challenged side.
    std::optional<std::int64_t> challengesWon(std::string_view gid);
    // The player's ladder entry of `kind` ("AC" or "SB"); `rank` is its place after.
    StoreResult postLadderEntry(std::string_view gid, std::string_view kind, std::int64_t score,
                                std::string_view record, std::int64_t now, std::int64_t* rank);
    // A won ladder challenge against `targetGid`: NotFound unless the target
    // has a ladder entry of `kind`. The challenger's entry takes the score and
    // record when it has none or a lower one; the result is kept.
    StoreResult postLadderChallenge(std::string_view gid, std::string_view kind, std::int64_t score,
                                    std::string_view record, std::string_view targetGid, std::int64_t now);
    // Arcade and single-ball ladder scores, 0 for a ladder not entered.
    std::optional<std::pair<std::int64_t, std::int64_t>> ladderScores(std::string_view gid);
    // Links an account to a social id ("FB" or "TT"), for the friends lists.
    StoreResult linkSocial(std::string_view gid, std::string_view platform, std::string_view socialId);

private:
    bool createChallengeSchema();
    explicit Store(std::unique_ptr<Database> db) : db_(std::move(db)) {}
    bool createSchema();
    std::optional<Account> loadAccount(const char* sql, std::string_view key, bool* error);
    std::optional<std::int64_t> accountId(std::string_view gid, bool* error);
    bool addSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t now);
    std::vector<TimedText> timedTexts(const char* sql);

    std::mutex mutex_;
    std::unique_ptr<Database> db_;
};

} // namespace webserver

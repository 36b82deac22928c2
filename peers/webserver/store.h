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
#include "peers/webserver/friends_filter.h"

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

// One row of a score ranking.
struct RankEntry {
    std::string gid, username, region;
    std::int64_t imagePicked = 0, high = 0, highTime = 0, lastHeartbeat = 0;
};

// The players a ranking covers: every player with a best of the kind, those
// of one region, or those whose linked social id of the filter's platform is
// listed. The ids are bound as one parameter, never part of the SQL.
struct RankScope {
    enum class Kind { World, Region, Friends } kind = Kind::World;
    std::string region;    // Region
    FriendsFilter friends; // Friends
};

// One entry of a ladder's standings.
struct LadderEntry {
    std::string gid, username, record;
    std::int64_t imagePicked = 0, score = 0, time = 0;
};

// The two streams of published texts (tips are called notices on the wire).
enum class NoticeKind { Tip, Announcement };

// An item posted by the people who run the server (`hoop-webserver publish`).
struct PublishedNotice {
    std::int64_t id = 0;
    NoticeKind kind = NoticeKind::Tip;
    std::int64_t time = 0;
    std::string text;
};

// A player message kept for its receiver until the push delivery hands it on.
struct StoredMessage {
    std::int64_t id = 0;
    std::string senderGid, receiverGid;
    std::string text;
    std::int64_t time = 0;
    bool senderCopy = false; // the text for the sender, kept for the sender
};

// An undelivered message whose receiver has reported a push id (store_deliveries.cpp).
struct PendingDelivery {
    std::int64_t id = 0;
    std::string receiverGid;
    std::string pushId; // the receiver's last reported one
    std::string text;
};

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
    // Accounts bound to a verified mobile number (no password; one account
    // per number). The creation opens the session `tokenHash`; Conflict when
    // the user name, the id or the number is taken.
    std::optional<Account> accountByMobile(std::string_view msisdn, bool* error = nullptr);
    StoreResult createMobileAccount(std::string_view gid, std::string_view msisdn, std::string_view username,
                                    std::int64_t now, std::string_view tokenHash);
    // The profile of a number's account without password and e-mail;
    // NotFound for an account that is not bound to a number, Conflict when
    // another account has the new user name.
    StoreResult updateMobileProfile(std::string_view gid, const Profile& profile);
    // ---- accounts bound to a social account (store_social.cpp) ----
    // The account linked to `socialId` on `network` ("TT" or "FB").
    std::optional<Account> accountBySocialId(std::string_view network, std::string_view socialId,
                                             bool* error = nullptr);
    // A new account without a password, linked to `socialId` on `network`,
    // its session `tokenHash` open. Conflict when the user name, the id or
    // the social id is taken.
    StoreResult createSocialAccount(std::string_view gid, std::string_view network, std::string_view socialId,
                                    const Profile& profile, std::int64_t now, std::string_view tokenHash);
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
    // best reached earlier; 0 (no rank, as a new account starts in the app)
    // without a best above 0.
    std::optional<std::int64_t> worldRank(std::int64_t accountId, std::string_view kind);

    // The best players of the kind within the scope (a best above 0), best
    // first; ties: the best reached earlier first, then the older account.
    std::optional<std::vector<RankEntry>> ranking(std::string_view kind, const RankScope& scope,
                                                  std::int64_t limit);
    // The player's place in that order within the scope: 1 + the players
    // ahead. A player without a stored score is placed by `value` behind
    // everyone with the same best.
    std::optional<std::int64_t> rankInScope(std::string_view gid, std::string_view kind, std::int64_t value,
                                            const RankScope& scope);
    // Links a social account id of a platform ("TT", "FB") to the player,
    // as the Twitter logon does (friends lists and ranks).
    StoreResult linkSocialId(std::string_view gid, std::string_view platform, std::string_view socialId);

    // The ladder of a kind ("AC", "SB"): highest score first, ties by the
    // earlier entry, then the older account.
    std::optional<std::vector<LadderEntry>> ladderStandings(std::string_view kind, std::int64_t limit);
    // Enters the player into the ladder (or replaces the entry's score and record).
    StoreResult enterLadder(std::string_view gid, std::string_view kind, std::int64_t score,
                            std::string_view record, std::int64_t now);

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

    // ---- notices and player messages (store_notices.cpp) ----
    // Seeded and published items of one kind, oldest first.
    std::optional<std::vector<TimedText>> notices(NoticeKind kind);
    // Adds an item at `now`, or one second after the newest item of its kind
    // when that is not earlier, so that every later item tells itself apart
    // from what a player has seen. The new id, or null on a database failure.
    std::optional<std::int64_t> publishNotice(NoticeKind kind, std::string_view text, std::int64_t now);
    std::optional<std::vector<PublishedNotice>> publishedNotices();
    // NotFound when no published item has the id.
    StoreResult removeNotice(std::int64_t id);
    StoreResult removeAllNotices();
    // The player's seen markers, returned at logon.
    StoreResult setSeenMarker(std::string_view gid, NoticeKind kind, std::int64_t value);
    // Stores `text` for the receiver and `senderText` for the sender, both
    // undelivered. NotFound (nothing stored) when either player is unknown.
    StoreResult storeMessage(std::string_view senderGid, std::string_view receiverGid, std::string_view text,
                             std::string_view senderText, std::int64_t now);
    // The undelivered messages of every player, oldest first, for the push delivery.
    std::optional<std::vector<StoredMessage>> undeliveredMessages();
    // Marks the message delivered at `now`; NotFound when it is unknown or
    // was delivered already.
    StoreResult markMessageDelivered(std::int64_t id, std::int64_t now);

    // ---- the push delivery (store_deliveries.cpp) ----
    // Up to `max` undelivered messages with ids above `afterId`, oldest
    // first, whose receiver's push id is known (not "none", not refused) and
    // whose text is not empty (an empty text has nothing to show and is never
    // sent), leaving out the messages the service refused.
    std::optional<std::vector<PendingDelivery>> pendingDeliveries(std::int64_t afterId, std::size_t max);
    // The service does not know this push id of the player: their messages
    // wait until they report another.
    StoreResult refusePushId(std::string_view gid, std::string_view pushId);
    // The service refused the message itself: it stays undelivered, never sent again.
    StoreResult refuseMessage(std::int64_t id, std::string_view reason);
    // A random tag drawn once for this database (kept in it), so that the
    // deliveries of two databases never share an idempotency key. Empty on failure.
    std::string deliveryTag();

    // Profile pictures: a PNG file under its name, kept for the player `gid`
    // names, whose picture flag it sets. NotFound for an unknown player.
    StoreResult putPicture(std::string_view gid, std::string_view name, std::string_view png,
                           std::int64_t now);
    // A stored picture file; null when absent (`error` set on a database failure).
    std::optional<std::string> picture(std::string_view name, bool* error = nullptr);

    // ---- challenges and the ladder ----
    // Other players, most recently seen first (index accounts_heartbeat).
    // With a filter only the accounts linked to one of its ids on its platform.
    std::optional<std::vector<OpponentRow>> opponents(std::string_view gid,
                                                      const FriendsFilter* friends = nullptr);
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

private:
    bool createChallengeSchema();
    bool createDeliverySchema();
    explicit Store(std::unique_ptr<Database> db) : db_(std::move(db)) {}
    bool createSchema();
    // The notice and message tables; a new database also gets the default tips.
    bool createNoticeSchema(bool newDatabase);
    std::optional<Account> loadAccount(const char* sql, std::string_view key, bool* error);
    std::optional<std::int64_t> accountId(std::string_view gid, bool* error);
    bool addSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t now);
    std::vector<TimedText> timedTexts(const char* sql);

    std::mutex mutex_;
    std::unique_ptr<Database> db_;
};

} // namespace webserver

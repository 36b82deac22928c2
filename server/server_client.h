// ServerClient: vn_core's client of the web server. It holds the HTTP client
// and the requests (Post_... and Get_...), the dispatcher of vn_core's
// 25-slot request queue and the server-time helpers; the values the requests
// send and the replies write are vn_core's shared fields. Defined in
// server/vn_core_server.cpp (plumbing, dispatcher, time), vn_core_account.cpp
// (account endpoints) and vn_core_records.cpp (scores, training, achievements).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"

namespace engine {
class Commands;
} // namespace engine

namespace platform::http {
class HttpClient;
struct Field;
} // namespace platform::http

class vn_core;
namespace server {
class ReplyRecord;
}

class ServerClient {
public:
    explicit ServerClient(vn_core& core) : core_(core) {}
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    // ---- account requests ----
    engine::Routine Post_Login();
    engine::Routine Post_Logout();
    engine::Routine Post_Register();
    engine::Routine Post_Register_Update();
    engine::Routine Post_OSPID();
    engine::Routine Post_UpdateTime();
    engine::Routine Post_TT();

    // ---- scores, training and achievements ----
    engine::Routine Post_Score(std::string stype, int nLast, int nHigh);
    engine::Routine Post_BestAC();
    engine::Routine Post_Training();
    engine::Routine Get_Training();
    engine::Routine Post_Achieve(int nType0, int nType1, int nPass);
    engine::Routine Post_Achieve_Update(int nType0, int nType1, int nPass);
    engine::Routine Get_Achieve(bool bOnlyData, int nSelType, std::string sID);

    // ---- rankings (server/vn_core_rankings.cpp) ----
    engine::Routine Get_Rank(std::string selType, std::string selTypeTime, std::string strRegion);
    engine::Routine Get_Player_Rank(std::string selType, int nValue, std::string selTypeTime);
    engine::Routine Get_Player_Rank_Country(std::string selType, int nValue, std::string szRegion,
                                            std::string selTypeTime);
    engine::Routine Get_Player_Rank_Friends(std::string selType, int nValue, std::string szSocialData,
                                            std::string selTypeTime);
    engine::Routine Get_Rank_Ladder(std::string selType);
    // The friends filter a friends region ("FBSel" Facebook, "TTSel"
    // Twitter) sends, as that platform's glue builds it: friends only, or the
    // friends and the player (`withMe`); the filter that names nobody without
    // the glue. The ranking and opponent requests send its Base64.
    std::string FriendsFilterOf(const std::string& region, bool withMe);

    // ---- helpers ----
    // Lower-case hex SHA-256 of the text's ASCII bytes (the request hash).
    static std::string Md5Sum(const std::string& input);
    static std::string Convert_String2base64(const std::string& szIn);
    static std::string Convert_base642String(const std::string& szIn);
    // Local seconds since local midnight.
    int64_t TimeInSecond_Now() const;
    // Server seconds since 2016 as "5 Jan 2021".
    std::string serverTime2Local(int64_t n) const;
    // Server seconds since 2016 as "7:05 5-Jan-2021".
    std::string serverTime2Local_Hours(int64_t n) const;
    // Server day number as "5-Jan-2021".
    std::string serverTime2Local_Date(int d) const;
    // "Online" or "Last online: N days|hours|mins" for a server time.
    std::string Cal_Other_LastOnlineTime(int t) const;
    // Starts every pending request of the 25-slot queue.
    void Send2Server();

    // The player's own picture from the server's picture folder (file name);
    // the download is vn_core's pictures().
    engine::Routine IE_DownloadTexture(std::string sFile);

    // ---- plumbing of the requests ----
    // The address of a script: on the base the work mode picks ("Dev" exactly
    // selects development), or always on production.
    std::string ServerUrl(std::string_view script, bool productionOnly = false) const;
    // The same address written into a buffer the caller keeps.
    void ServerUrlInto(std::string& out, std::string_view script, bool productionOnly = false) const;
    // Buffers a request builds its address, body and hash in before it is
    // handed to the HTTP client (which copies what it keeps), that is before
    // the request's first wait: one set serves every request in turn, and
    // once they are large enough building a request allocates nothing.
    struct RequestBuffers {
        std::string url;
        std::string body;
        std::string hash;
        std::string hashText; // the hashed text's ASCII form
        std::string value;    // one field's value built on the way
    };
    RequestBuffers& buffers() { return buffers_; }
    // Production root address (pictures, upload).
    const std::string& ProductionBase() const;
    // The HTTP client of the app, made and registered with the engine on first use.
    platform::http::HttpClient& Http();
    // Local wall time in whole seconds since 1 January 0001.
    int64_t LocalSecondsSinceYear1() const;
    // True while a logout of the player is queued or on its way: a heartbeat
    // sent then could reach the server after the logout.
    bool LogoutUnderway(const std::string& gid) const;
    // The account record of a logon (by name and password, or by a verified
    // number): the values the app keeps, and the server clock's offset.
    void TakeAccountRecord(const server::ReplyRecord& r);

    // The session token of the logon or registration (memory only, never saved;
    // cleared at logout). Every request for the player's own account carries it.
    std::string sessionToken;

    // Script and console operations ("call vn_core.Post_UpdateTime") for the
    // requests without arguments: registered under vn_core's name.
    void RegisterServerOperations(engine::Commands& commands);

    vn_core& core() const { return core_; }

private:
    // Reply work shared by registration and update: region, picture upload,
    // account form closed, rank bar text.
    void AccountSaved(const std::string& region);
    // The picture-and-rank bar: the user name and "World Ranking: " with g_n_WorldRank.
    void SetRankLine();
    // The two achievement posts differ only in their script.
    engine::Routine PostAchieveEvent(std::string script, int nType0, int nType1, int nPass);

    // Starts the picture of every row of the shared ranking list.
    void StartRankPictures();
    // The two region and friends own-rank requests differ only in their form.
    engine::Routine OwnRankOf(std::string script, std::vector<platform::http::Field> form);

    vn_core& core_;
    // Player ids whose logout post is on its way (one entry per post). Shared
    // with the posts themselves, which remove their entry when they end.
    std::shared_ptr<std::vector<std::string>> loggingOut_ = std::make_shared<std::vector<std::string>>();
    // The client behind Http(); shared so that its type stays out of this header.
    std::shared_ptr<platform::http::HttpClient> http_;
    RequestBuffers buffers_;
};

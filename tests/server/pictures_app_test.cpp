// Profile pictures end to end: a picked photo uploaded after registration,
// the own picture downloaded after logon, and the list rows' pictures, with
// the stand-in web server (and a scripted server for social pictures) on
// loopback.
#include <gtest/gtest.h>

#include "app/account/account_screens.h"
#include "app/image_picker_core.h"
#include "platform/image/image_codec.h"
#include "server/picture_transfers.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

using platform::image::Texture;

// Makes a test picture that can be recognised after scaling: red is 220 in the left half and 20 in
// the right, and green grows from top to bottom. Four bytes a pixel, fully opaque.
Texture photo(int w, int h) {
    Texture t;
    t.width = w;
    t.height = h;
    t.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &t.rgba[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x < w / 2 ? 220 : 20);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = 90;
            p[3] = 255;
        }
    return t;
}

// Fetches a picture the way an app would, over HTTP. A failed connection, any status but 200 and a
// body that cannot be decoded all give an empty result, so "not stored" is one simple check.
std::optional<Texture> stored(webserver::WebServer& web, const std::string& name) {
    httplib::Client client("127.0.0.1", web.port());
    auto res = client.Get(("/app_db/vornet/userphoto/" + name).c_str());
    if (!res || res->status != 200) return std::nullopt;
    return platform::image::decodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size()), nullptr);
}

// Registers through the app's own request. A failed ASSERT leaves only this helper and not the
// test that called it. The password is the name plus "-pw", which the later logon as "painter"
// relies on.
void registerAs(ServerApp& t, const std::string& name) {
    auto& c = t.core();
    c.g_str_Username = name;
    c.g_str_Password = name + "-pw";
    c.g_str_Email = name + "@example.com";
    c.g_str_Country = "Singapore";
    c.g_str_Gender = "Male";
    c.g_str_Birthday = "1-1-1990";
    ASSERT_TRUE(t.run(c.server().Post_Register()));
    ASSERT_GT(c.g_str_GID.size(), 3u) << t.logText();
}

// Runs frames, letting real time pass for the exchanges, until `done`.
template <class F> bool until(ServerApp& t, F done, int maxFrames = 300) {
    // The condition is tested before each turn, so one that already holds costs no frame, and once
    // more after the last turn. A false result lets the caller print the app's log.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        t.eng().waitForIo(0.02);
        t.frames(1);
    }
    return done();
}

ImagePickerCore& picker(ServerApp& t) { return *t.eng().component<ImagePickerCore>(); }

// The three steps of a player's choice, in order: open the picker, receive the picture, confirm.
// Without the last step the picture counts as not chosen, as the cancel test shows.
void pickAndConfirm(ServerApp& t, const Texture& tex) {
    picker(t).onClick_UploadImg();
    picker(t).OnImageLoad("photo.png", tex, 0);
    picker(t).oClick_Gal_DoneSel();
}

// Counts the log entries about uploads, whatever their result. Moving on by one after each hit
// keeps the search from finding the same entry again.
int uploadsLogged(ServerApp& t) {
    const std::string log = t.logText();
    int n = 0;
    for (std::size_t at = 0; (at = log.find("uploadpic ", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

} // namespace

TEST(PicturesApp, PickedPhotoIsUploadedInTwoSizesAndComesBackAfterLogon) {
    auto web = startWebServer();
    // Declared outside the block because the first app is gone when the id is needed again.
    std::string gid;
    {
        TempDir dir;
        ServerApp t(dir.path(), web->root());
        // The photo is picked before there is an account. Its file name needs the player id, so
        // the upload has to wait until registration has brought one, and then starts by itself.
        pickAndConfirm(t, photo(640, 480));
        ASSERT_EQ(t.core().g_n_ImagePicker_SelectDone, 1);
        registerAs(t, "painter");
        gid = t.core().g_str_GID;
        // One picture makes two uploads: the full one, named by the id, and the small one with
        // "ss" added.
        ASSERT_TRUE(until(t, [&] { return uploadsLogged(t) == 2; })) << t.logText();
        EXPECT_NE(t.logText().find("uploadpic " + gid + ".png: stored"), std::string::npos) << t.logText();

        // Logout resets the own picture to the default.
        t.core().account().Logout();
        // The picker holds the own picture for all the screens, so a texture left here would show
        // the old player's face to the next one.
        EXPECT_FALSE(picker(t).texture);
        ASSERT_TRUE(picker(t).vnSprite);
        EXPECT_EQ(picker(t).vnSprite->name, "pic/top_userphoto_default");
        EXPECT_FALSE(t.widget<engine::Image>("plpicrank_img_pic")->texture);
    }
    const auto full = stored(*web, gid + ".png");
    const auto small = stored(*web, gid + "ss.png");
    ASSERT_TRUE(full);
    ASSERT_TRUE(small);
    // 640 by 480 is stretched to a square, not cropped. The first pixel lies well inside the
    // evenly red half, so scaling leaves its 220 unchanged.
    EXPECT_EQ(full->width, 256);
    EXPECT_EQ(full->height, 256);
    EXPECT_EQ(small->width, 64);
    EXPECT_EQ(small->height, 64);
    EXPECT_EQ(full->rgba[0], 220); // the stretched photo, left half red

    // A fresh logon learns the picture flag and downloads the own picture.
    TempDir dir2;
    ServerApp t(dir2.path(), web->root());
    auto& c = t.core();
    c.g_str_Username = "painter";
    c.g_str_Password = "painter-pw";
    ASSERT_TRUE(t.run(c.server().Post_Login()));
    EXPECT_EQ(c.g_n_ImagePicker_SelectDone, 1);
    ASSERT_TRUE(until(t, [&] { return picker(t).texture != nullptr; })) << t.logText();
    EXPECT_EQ(picker(t).texture->width, 256);
    // Compares the texture pointers: the four places share the one picture the picker holds and do
    // not each load a copy.
    for (const char* place :
         {"plpicrank_img_pic", "plmode_img_userpic", "pgAcc_img_Photo", "pgGal_img_Photo"})
        EXPECT_EQ(t.widget<engine::Image>(place)->texture, picker(t).vnSprite) << place;
}

TEST(PicturesApp, CancelAfterPickingUploadsNothing) {
    auto web = startWebServer();
    TempDir dir;
    ServerApp t(dir.path(), web->root());
    picker(t).onClick_UploadImg();
    picker(t).OnImageLoad("photo.png", photo(64, 48), 0);
    picker(t).onClick_Gal_Cancel();
    // Registration looks at this flag to decide about an upload, so cancelling has to set it back
    // to 0.
    EXPECT_EQ(t.core().g_n_ImagePicker_SelectDone, 0);
    registerAs(t, "shy");
    // An upload would start only after the registration, so a few frames are needed before its
    // absence means anything.
    t.frames(10);
    EXPECT_EQ(uploadsLogged(t), 0) << t.logText();
    EXPECT_FALSE(stored(*web, t.core().g_str_GID + ".png"));
}

TEST(PicturesApp, RowPicturesFollowTheRulesAndDownloadSideBySide) {
    auto web = startWebServer();
    std::string withPicture;
    {
        // The first app only serves to put a real picture on the server. It is closed before the
        // rows are tested.
        TempDir dir;
        ServerApp t(dir.path(), web->root());
        pickAndConfirm(t, photo(300, 300));
        registerAs(t, "framed");
        withPicture = t.core().g_str_GID;
        ASSERT_TRUE(until(t, [&] { return uploadsLogged(t) == 2; })) << t.logText();
    }

    TempDir dir;
    ServerApp t(dir.path(), web->root());
    t.core().g_str_Username = "viewer";
    auto& pics = t.core().pictures();
    auto& rank = t.core().g_lis_DatRank;
    // A hundred rows of the same player, with a few changed below, so the rules are tested among
    // many downloads running at once.
    rank.resize(100);
    for (std::size_t i = 0; i < rank.size(); ++i) {
        rank[i].sID = withPicture;
        rank[i].nImagePicked = 1;
    }
    rank[1].sID = "0000000000000000"; // flag set, no picture stored: no texture (transport fine, no image)
    rank[2].nImagePicked = 0;         // the default texture, stage 0
    rank[3].sFBID = "abc";            // 3 units: no picture at all
    auto& persons = t.core().g_lis_DatPerson_World;
    persons.resize(3);
    persons[0].sID = "0000000000000000";
    persons[0].nImagePicked = 1;     // the 404 page: default picture
    persons[1].sFBID = "1234567890"; // opponent rule: default, no download
    persons[2].sID = withPicture;
    persons[2].nImagePicked = 1;
    // All rules are applied before the next frame runs, so the downloads are under way together
    // and not one after another.
    for (std::size_t i = 0; i < rank.size(); ++i)
        pics.ApplyRankingRowRule(rank, i);
    pics.ApplyOpponentRowRule(persons, 0);
    pics.ApplyOpponentRowRule(persons, 1);
    pics.ApplyOpponentRowRule(persons, 2);

    // The default picture goes into tex_pic and is there at once. spr_pic is the place for a
    // downloaded picture and stays empty.
    EXPECT_EQ(rank[2].tex_pic, pics.DefaultPicture());
    EXPECT_FALSE(rank[2].spr_pic);
    EXPECT_TRUE(rank[3].sImgURL.empty());
    EXPECT_FALSE(rank[3].tex_pic);
    EXPECT_EQ(persons[1].tex_pic, pics.DefaultPicture());
    EXPECT_TRUE(persons[1].sImgURL.empty());
    // These rows end in different ways. Rows with a picture reach stage 1, but the opponent
    // without one stays at stage 0, so for that row the wait is for its default picture.
    ASSERT_TRUE(until(t, [&] {
        return rank.back().nLoadImageStage == 1 && persons[2].nLoadImageStage == 1 && persons[0].spr_pic;
    })) << t.logText();
    for (std::size_t i : {std::size_t{0}, std::size_t{4}, std::size_t{99}}) {
        EXPECT_EQ(rank[i].nLoadImageStage, 1) << i;
        ASSERT_TRUE(rank[i].spr_pic) << i;
        // Rows use the small picture, which is why the address below ends in "ss.png".
        EXPECT_EQ(rank[i].spr_pic->width, 64) << i;
    }
    EXPECT_EQ(rank[0].sImgURL, web->root() + "app_db/vornet/userphoto/" + withPicture + "ss.png");
    // The two lists treat a missing picture differently: a ranking row is left empty, while an
    // opponent row gets the default. Neither reaches stage 1, which marks a real download.
    EXPECT_EQ(rank[1].nLoadImageStage, 0);
    EXPECT_FALSE(rank[1].spr_pic);
    EXPECT_EQ(persons[0].spr_pic, pics.DefaultPicture());
    EXPECT_EQ(persons[0].nLoadImageStage, 0);
    EXPECT_EQ(persons[2].spr_pic->width, 64);
}

TEST(PicturesApp, SocialRowPicturesAndTheGifFirstFrame) {
    // A social picture host whose Facebook picture is a GIF of two frames:
    // the first red, the second blue.
    ScriptedServer social;
    // The length is given because the data holds zero bytes: without it the string would end at
    // the first one.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00;",
                          50);
    social.reply("picture?type=square", gif);
    social.reply("picture", gif);
    auto web = startWebServer();
    TempDir dir;
    // The callback changes the settings before the app starts, so neither picture address leads
    // out to the real service.
    ServerApp t(dir.path(), web->root(), "Prod", [&](HoopAppOptions& o) {
        AppConfig& c = o.config;
        c.facebookPictureBase = social.root() + "fb/";
        c.twitterPictureBase = social.root() + "tw/";
    });
    auto& rows = t.core().g_lis_DatRank;
    rows.resize(3);
    // Four characters are enough for a Facebook picture. "12" is too short, so the second row
    // falls through to its Twitter id.
    rows[0].sFBID = "4321";
    rows[1].sFBID = "12";
    rows[1].sTTID = "abcd";
    rows[1].sName = "tweety";
    rows[2].sFBID = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // 3 UTF-16 units, 9 bytes: no picture
    for (std::size_t i = 0; i < rows.size(); ++i)
        t.core().pictures().ApplyRankingRowRule(rows, i);
    EXPECT_EQ(rows[0].sImgURL, social.root() + "fb/4321/picture?type=square");
    // The address is built from the name; the Twitter id only decides that this kind of picture is
    // used.
    EXPECT_EQ(rows[1].sImgURL, social.root() + "tw/tweety/profile_image?size=normal");
    EXPECT_TRUE(rows[2].sImgURL.empty());
    ASSERT_TRUE(until(t, [&] { return rows[0].nLoadImageStage == 1; })) << t.logText();
    ASSERT_EQ(rows[0].spr_pic->width, 1);
    // Full red and no blue: the first frame was taken, not the second, and the two were not mixed.
    EXPECT_EQ(rows[0].spr_pic->rgba[0], 255);
    EXPECT_EQ(rows[0].spr_pic->rgba[2], 0);
    // The Twitter address answers "404 Not Found" here: a ranking row keeps no picture.
    t.frames(5);
    EXPECT_EQ(rows[1].nLoadImageStage, 0);
    EXPECT_FALSE(rows[1].spr_pic);
}

TEST(PicturesApp, TwitterOwnPictureAndAReplacedListAreHandled) {
    ScriptedServer social;
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\xff\x00\x00\x00\xff"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);
    social.reply("me.gif", gif);
    // The script answers with the address of the picture as plain text, so two requests follow
    // each other: one for the address, one for the image.
    social.reply("tt_get_usr_profile_image.php", social.root() + "pics/me.gif");
    TempDir dir;
    ServerApp t(dir.path(), social.root());
    auto* tt = t.eng().component<qel_tt_work>();
    tt->g_str_AccTokenKey = "tok";
    tt->g_str_AccTokenSecKey = "sec";
    tt->g_str_User_Name = "tweety";
    ASSERT_TRUE(t.run(t.core().pictures().Post_Get_TT_Profile_Image()));
    // The address is kept in the Twitter holder, while the image itself goes to the picker and
    // from there to the screens.
    EXPECT_EQ(tt->g_str_User_Profile, social.root() + "pics/me.gif");
    const auto posted = social.posted("tt_get_usr_profile_image.php");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], "acc_key=tok&acc_seckey=sec&screenName=tweety");
    ASSERT_TRUE(picker(t).texture);
    EXPECT_EQ(picker(t).texture->width, 1);
    EXPECT_EQ(picker(t).texture->rgba[1], 255); // the GIF's green
    EXPECT_EQ(t.widget<engine::Image>("plpicrank_img_pic")->texture, picker(t).vnSprite);

    // Rows replaced while their pictures travel: nothing is filled, nothing breaks.
    auto& rows = t.core().g_lis_DatPerson_World;
    rows.resize(10);
    for (auto& r : rows) {
        r.sID = "gone";
        r.nImagePicked = 1;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        t.core().pictures().ApplyOpponentRowRule(rows, i);
    // The three new rows take the places 0 to 2 again. A finished download that went by its index
    // alone would write into a row that never asked for it, and one for index 9 would write past
    // the end.
    rows.clear();
    rows.resize(3);
    t.frames(1);
    // Long enough for all ten, six at a time, to come back.
    for (int i = 0; i < 60; ++i) {
        t.eng().waitForIo(0.01);
        t.frames(1);
    }
    // Adding the comparison counts the matches. All ten rows ask for the same address, and ten
    // requests arrive: equal addresses are not merged, and replacing the rows does not withdraw
    // those still waiting.
    int asked = 0;
    for (const auto& r : social.seen())
        asked += r.path == "/app_db/vornet/userphoto/goness.png";
    EXPECT_EQ(asked, 10);
    for (const auto& r : rows)
        EXPECT_FALSE(r.tex_pic);
}

/*
 * Moves profile pictures between the server, the picture decoder and the places that show them. A
 * download goes from the HTTP reply through the shared decoder to the image picker or to a list
 * row. For a row, a rule first chooses the address, which is stored in the row before its routine
 * starts, and the routine finds the row again before it writes. Uploads go the other way, from a
 * texture through PNG bytes to a multipart post. The routines run over many frames and use this
 * object throughout, so it must outlive them.
 */
#include "server/picture_transfers.h"

#include "app/image_picker_core.h"
#include "app/picture/picture_decoder.h"
#include "app/picture/picture_sprite.h"
#include "app/picture/row_picture_rules.h"
#include "app/vn_core.h"
#include "engine/commands.h"
#include "engine/engine.h"
#include "platform/http/http_client.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"

namespace {

using picture::spriteOf;

constexpr std::string_view kPictureFolder = "app_db/vornet/userphoto/";
constexpr std::string_view kUploadScript = "app_db/vornet/uploadpic.php";
constexpr std::string_view kTwitterPictureScript = "api_extra/tt/tt_get_usr_profile_image.php";

std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

} // namespace

PictureTransfers::PictureTransfers(vn_core& core) : core_(core) {}
PictureTransfers::~PictureTransfers() = default;

// Creates the decoder on first use and registers it with the engine in the same step, so that
// happens once. The engine gets a plain pointer while decoder_ keeps the ownership.
picture::PictureDecoder& PictureTransfers::Decoder() {
    if (!decoder_) {
        decoder_ = std::make_shared<picture::PictureDecoder>();
        core_.engine().addIoSource(decoder_.get());
    }
    return *decoder_;
}

// An empty Facebook or Twitter picture base falls back to the common social base, so a
// configuration may set just that one.
picture::PictureAddresses PictureTransfers::Addresses() const {
    const AppConfig& c = core_.config();
    return {core_.server().ProductionBase(),
            c.facebookPictureBase.empty() ? c.socialBase : c.facebookPictureBase,
            c.twitterPictureBase.empty() ? c.socialBase : c.twitterPictureBase};
}

Picture PictureTransfers::DefaultPicture() const {
    return core_.engine().resources().sprite(ImagePickerCore::kDefaultPicture);
}

// ---- the own picture ----

engine::Routine PictureTransfers::DownloadOwnPicture(std::string url, std::string name, bool checkWidth) {
    auto reply = co_await core_.server().Http().get(url);
    if (!reply.ok) {
        core_.log("picture " + name + " failed: " + reply.error);
        co_return;
    }
    // Must be asked before the next line, which moves the body into the decoder and leaves nothing
    // dependable to inspect.
    const bool gif = picture::isGifBody(reply.body);
    auto job = co_await Decoder().decode(std::move(reply.body), picture::downloadLimits());
    // A missing texture ends the download in either mode. Width 0 matters only with checkWidth,
    // and a GIF is exempt from that test.
    if (!job->texture || (checkWidth && !gif && job->texture->width == 0)) {
        core_.log("picture " + name + " not used: " + (job->error.empty() ? "no picture" : job->error));
        co_return;
    }
    // The serial makes each sprite name new: the same file loaded twice gives, for example,
    // "userphoto/7.png#1" and then "userphoto/7.png#2". Without a picker the decoded picture is
    // dropped and the serial does not advance.
    if (auto* picker = core_.engine().component<ImagePickerCore>())
        picker->SetOwnPicture(std::move(*job->texture),
                              "userphoto/" + name + "#" + std::to_string(++serial_));
}

engine::Routine PictureTransfers::IE_DownloadTexture(std::string sFile) {
    // The file name comes from a server reply: escaped so that it stays one
    // name inside the picture folder.
    return DownloadOwnPicture(core_.server().ProductionBase() + std::string(kPictureFolder) +
                                  platform::http::percentEncode(sFile),
                              sFile, true);
}

engine::Routine PictureTransfers::IE_DownloadFBPicture(std::string sImgURL) {
    return DownloadOwnPicture(sImgURL, "social", false);
}

// Works in two requests: the server's script answers with the picture's address as plain text, and
// that address is then loaded like any other own picture.
engine::Routine PictureTransfers::Post_Get_TT_Profile_Image() {
    auto* tt = core_.engine().component<qel_tt_work>();
    if (!tt) co_return;
    const platform::http::Form form{{"acc_key", tt->g_str_AccTokenKey},
                                    {"acc_seckey", tt->g_str_AccTokenSecKey},
                                    {"screenName", tt->g_str_User_Name}};
    auto reply = co_await core_.server().Http().post(
        core_.server().ProductionBase() + std::string(kTwitterPictureScript), form);
    if (!reply.ok) {
        core_.log("server tt_get_usr_profile_image.php failed: " + reply.error);
        co_return;
    }
    // Only a web address is the picture's; a refusal is a short error text.
    const bool web = reply.body.rfind("http://", 0) == 0 || reply.body.rfind("https://", 0) == 0;
    // The whole body must be the address. An otherwise fitting text with a blank or line break in
    // it is refused, and so is one of more than 2048 bytes.
    if (reply.status != 200 || !web || reply.body.size() > 2048 ||
        reply.body.find_first_of(" \r\n\t") != std::string::npos) {
        core_.log("server tt_get_usr_profile_image.php: no picture address (" + std::to_string(reply.status) +
                  ")");
        co_return;
    }
    // Stored before the download starts, so the address stays known even if the picture itself
    // cannot be loaded.
    tt->g_str_User_Profile = reply.body;
    co_await IE_DownloadFBPicture(reply.body);
}

// ---- uploads ----

engine::Routine PictureTransfers::UploadToPublicServer(std::string sfilename, std::string data) {
    platform::http::FilePart part;
    part.fieldName = "file";
    part.fileName = sfilename;
    part.contentType = "image/png";
    part.bytes = std::move(data);
    auto reply = co_await core_.server().Http().postMultipart(
        core_.server().ProductionBase() + std::string(kUploadScript), {}, std::move(part));
    // The outcome goes only to the log, with at most 80 bytes of the reply; the awaiting routine
    // is not told of a failure.
    core_.log("uploadpic " + sfilename + ": " + (reply.ok ? reply.body.substr(0, 80) : reply.error));
}

// This overload is not a coroutine itself: the picker's texture is fetched at the moment of the
// call, so a picture picked later does not change this upload.
engine::Routine PictureTransfers::UploadProfilePic(std::string sName) {
    auto* picker = core_.engine().component<ImagePickerCore>();
    return UploadProfilePic(std::move(sName), picker ? picker->OwnTexture() : platform::image::Texture{});
}

engine::Routine PictureTransfers::UploadProfilePic(std::string sName, platform::image::Texture Tex2DPic) {
    const auto png = platform::image::encodePng(Tex2DPic);
    // An empty result means there was nothing to encode, and no request is sent.
    if (png.empty()) {
        core_.log("uploadpic " + sName + ": no picture to upload");
        co_return;
    }
    co_await UploadToPublicServer(std::move(sName), bytesOf(png));
}

// Starts the two uploads as separate routines, so neither waits for the other and one may fail
// alone. The selection flag is read here but not cleared.
void PictureTransfers::UploadPickedPicture() {
    if (core_.g_n_ImagePicker_SelectDone != 1) return;
    auto* picker = core_.engine().component<ImagePickerCore>();
    if (!picker || !picker->texture) {
        core_.log("profile picture upload skipped: no picked picture held");
        return;
    }
    const platform::image::Texture own = picker->OwnTexture();
    core_.engine().StartCoroutine(UploadProfilePic(core_.g_str_GID + ".png"));
    core_.engine().StartCoroutine(UploadProfilePic(
        core_.g_str_GID + "ss.png", ImagePickerCore::Resize(own, ImagePickerCore::kSmallSide)));
}

// ---- list rows ----

template <class Row>
void PictureTransfers::StartRowDownload(std::vector<Row>& rows, std::size_t i, std::string url) {
    // Called by the row rules, possibly again while a download for the same address is still
    // running; that case returns without a second request. A finished routine or a changed address
    // starts a new one.
    Row& row = rows[i];
    // One download per row at a time.
    if (row.downloadRoutine != 0 && row.sImgURL == url &&
        core_.engine().routines().running(row.downloadRoutine))
        return;
    // Set before the routine starts because DownloadRow takes its address from the row. It also
    // retires an older download of this row: that one no longer finds its own address and leaves
    // the row alone.
    row.sImgURL = std::move(url);
    row.downloadRoutine = core_.engine().StartCoroutine(IE_DownloadTexture(rows, i));
}

// Kinds other than Download and Default leave the row as it is. An index past the end throws at
// the first access, before anything is changed.
void PictureTransfers::ApplyRankingRowRule(std::vector<clsDat_Rank>& rows, std::size_t i) {
    const clsDat_Rank& r = rows.at(i);
    const auto p = picture::rankingRowPicture(r.sFBID, r.sTTID, r.nImagePicked, r.sID, r.sName, Addresses());
    if (p.kind == picture::RowPictureKind::Download) StartRowDownload(rows, i, p.url);
    if (p.kind == picture::RowPictureKind::Default) rows[i].tex_pic = DefaultPicture();
}

void PictureTransfers::ApplyRankingRowRule(std::vector<clsDat_Person>& rows, std::size_t i) {
    const clsDat_Person& r = rows.at(i);
    const auto p = picture::rankingRowPicture(r.sFBID, r.sTTID, r.nImagePicked, r.sID, r.sName, Addresses());
    if (p.kind == picture::RowPictureKind::Download) StartRowDownload(rows, i, p.url);
    if (p.kind == picture::RowPictureKind::Default) rows[i].tex_pic = DefaultPicture();
}

// Follows the same steps as the ranking rule, but the opponent rule decides without the player's
// name.
void PictureTransfers::ApplyOpponentRowRule(std::vector<clsDat_Person>& rows, std::size_t i) {
    const clsDat_Person& r = rows.at(i);
    const auto p = picture::opponentRowPicture(r.sFBID, r.sTTID, r.nImagePicked, r.sID, Addresses());
    if (p.kind == picture::RowPictureKind::Download) StartRowDownload(rows, i, p.url);
    if (p.kind == picture::RowPictureKind::Default) rows[i].tex_pic = DefaultPicture();
}

template <class Row>
engine::Routine PictureTransfers::DownloadRow(std::vector<Row>& rows, std::size_t i, bool notFoundPage) {
    // Copies, not references: the row's strings may be gone after any of the waits below. The
    // vector object itself must stay alive, since the routine holds it by reference.
    const std::string url = rows[i].sImgURL;
    const std::string id = rows[i].sID;
    // The list may be replaced while the picture travels: the row is found
    // again by its place, id and address, and left alone when it is gone.
    const auto row = [&]() -> Row* {
        // The index is checked first because the new list may be shorter. A player who moved to
        // another place is not searched for: if row 3 now holds another id, the result is null and
        // the picture is dropped.
        return i < rows.size() && rows[i].sID == id && rows[i].sImgURL == url ? &rows[i] : nullptr;
    };
    co_await engine::WaitUntil{&PictureTransfers::RowSlotFree, this};
    // Taken directly after the wait, with no suspension in between. With six slots, the seventh
    // download waits until one of the first six ends.
    --rowSlotsFree_;
    // Gives the slot back on every way out, including the early returns below. Without it, each
    // failed download would cost a slot for good and the rows would in time stop loading. The slot
    // is held through decoding too.
    struct Slot {
        int& free;
        ~Slot() { ++free; }
    } slot{rowSlotsFree_};
    auto reply = co_await core_.server().Http().get(url);
    if (!reply.ok) co_return; // the row keeps no picture
    // An error page can arrive as a successful request, so its text is searched for. This is done
    // for clsDat_Person rows only, and it replaces the picture with the default one.
    if (notFoundPage && reply.body.find("404 Not Found") != std::string::npos) {
        if (Row* r = row()) {
            r->tex_pic = DefaultPicture();
            r->spr_pic = r->tex_pic;
        }
        co_return;
    }
    const bool gif = picture::isGifBody(reply.body);
    auto job = co_await Decoder().decode(std::move(reply.body), picture::downloadLimits());
    if (!job->texture || (!gif && job->texture->width == 0)) co_return;
    // Looked up only now, after the last wait: a pointer taken earlier could dangle once the list
    // was replaced.
    Row* r = row();
    if (!r) co_return;
    r->tex_pic = spriteOf(std::move(*job->texture), url);
    r->spr_pic = r->tex_pic; // a sprite of the whole texture shares its pixels
    // Set last, and only for a downloaded picture; the default picture leaves the stage unchanged.
    r->nLoadImageStage = 1;
}

// Static with an untyped argument because the wait takes a plain function and a pointer to pass to
// it.
bool PictureTransfers::RowSlotFree(void* self) {
    return static_cast<PictureTransfers*>(self)->rowSlotsFree_ > 0;
}

engine::Routine PictureTransfers::IE_DownloadTexture(std::vector<clsDat_Rank>& rows, std::size_t i) {
    return DownloadRow(rows, i, false);
}

engine::Routine PictureTransfers::IE_DownloadTexture(std::vector<clsDat_Person>& rows, std::size_t i) {
    return DownloadRow(rows, i, true);
}

void PictureTransfers::RegisterOperations(engine::Commands& commands) {
    commands.addOperation("vn_core.Post_Get_TT_Profile_Image",
                          [this] { core_.engine().StartCoroutine(Post_Get_TT_Profile_Image()); });
}

// PictureTransfers: vn_core's profile-picture traffic: the own picture's
// download (the app's server, or the Twitter picture), the list rows'
// picture rules and downloads, and the uploads of a picked picture after a
// registration or account update. Every download is a request of the HTTP
// client polled per frame; many rows download side by side, and bodies are
// decoded on the picture decoder's worker thread, so the main thread only
// hands textures over. Picture addresses use the production base.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/records.h"
#include "engine/routine.h"
#include "platform/image/image_codec.h"

namespace engine {
class Commands;
}
namespace picture {
class PictureDecoder;
struct PictureAddresses;
} // namespace picture

class vn_core;

class PictureTransfers {
public:
    explicit PictureTransfers(vn_core& core);
    ~PictureTransfers();
    PictureTransfers(const PictureTransfers&) = delete;
    PictureTransfers& operator=(const PictureTransfers&) = delete;

    // ---- the own picture ----
    // From the server's picture folder (the logon replies: id + ".png").
    engine::Routine IE_DownloadTexture(std::string sFile);
    // Asks the server for the Twitter user's picture address, then loads it.
    engine::Routine Post_Get_TT_Profile_Image();
    engine::Routine IE_DownloadFBPicture(std::string sImgURL);

    // ---- uploads ----
    // The PNG of the own picture's texture as sName.
    engine::Routine UploadProfilePic(std::string sName);
    engine::Routine UploadProfilePic(std::string sName, platform::image::Texture Tex2DPic);
    // One multipart part named "file" to "app_db/vornet/uploadpic.php".
    engine::Routine UploadToPublicServer(std::string sfilename, std::string data);
    // After a successful registration or account update: with a picked
    // picture (g_n_ImagePicker_SelectDone 1) the own picture as id + ".png"
    // and its 64 x 64 copy as id + "ss.png"; nothing otherwise.
    void UploadPickedPicture();

    // ---- list rows ----
    // The ranking-row rule (ranking, ladder and own-challenge rows) and the
    // opponent-row rule on row i: a download started, the default texture,
    // or nothing. A download fills the row only if it is still there (same
    // id and address) when the picture arrives.
    void ApplyRankingRowRule(std::vector<clsDat_Rank>& rows, std::size_t i);
    void ApplyRankingRowRule(std::vector<clsDat_Person>& rows, std::size_t i);
    void ApplyOpponentRowRule(std::vector<clsDat_Person>& rows, std::size_t i);
    // The rows' downloads of their sImgURL.
    engine::Routine IE_DownloadTexture(std::vector<clsDat_Rank>& rows, std::size_t i);
    engine::Routine IE_DownloadTexture(std::vector<clsDat_Person>& rows, std::size_t i);

    // The built-in default picture ("pic/top_userphoto_default").
    Picture DefaultPicture() const;
    picture::PictureAddresses Addresses() const;
    picture::PictureDecoder& Decoder();

    // "call vn_core.Post_Get_TT_Profile_Image".
    void RegisterOperations(engine::Commands& commands);

private:
    // The decoded body as a sprite; null when it is not used (decoding
    // failed, or a non-GIF picture of width 0 when `checkWidth`).
    struct Decoded;
    template <class Row>
    engine::Routine DownloadRow(std::vector<Row>& rows, std::size_t i, bool notFoundPage);
    template <class Row> void StartRowDownload(std::vector<Row>& rows, std::size_t i, std::string url);
    engine::Routine DownloadOwnPicture(std::string url, std::string name, bool checkWidth);

    // Row downloads at the same time: the rest wait for a free slot, so a
    // list of a hundred rows opens no more connections than a browser would
    // to one host (and stays within the server's per-client limit).
    static constexpr int kRowDownloadsAtOnce = 6;
    static bool RowSlotFree(void* self);

    vn_core& core_;
    int rowSlotsFree_ = kRowDownloadsAtOnce;
    std::shared_ptr<picture::PictureDecoder> decoder_;
    int serial_ = 0;
};

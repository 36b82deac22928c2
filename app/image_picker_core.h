// ImagePickerCore: the profile picture: the gallery pop-up over the account
// form, picking a photo through the platform's photo picker, stretching it to
// 256 x 256, quarter turns, and the own picture (`texture` and `vnSprite`)
// that every screen showing the player's picture uses. The pixel arithmetic
// is app/picture/picture_pixels.h; the uploads and downloads are
// server/picture_transfers.h.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/records.h"
#include "engine/component.h"
#include "platform/image/image_codec.h"

namespace engine {
class Button;
class Image;
class Panel;
class Text;
} // namespace engine

namespace platform::picker {
class PhotoPicker;
class ScriptedPicker;
} // namespace platform::picker

class vn_core;

// Class-level state: the own picture survives a scene reload.
struct ImagePickerCore_static {
    Picture texture;           // the current picture, 256 x 256 once a photo was loaded
    Picture vnSprite;          // the picture shown everywhere (a sprite of the whole texture)
    bool g_b_Get_Done = false; // a loaded photo waits to be shown again
    bool g_b_Error = false;    // the picker was cancelled
};

class ImagePickerCore : public engine::Component, public ImagePickerCore_static {
public:
    static constexpr int kPictureSide = 256;
    static constexpr int kSmallSide = 64;
    static constexpr const char* kDefaultPicture = "pic/top_userphoto_default";

    ImagePickerCore();
    ~ImagePickerCore() override;
    std::string_view typeName() const override { return "ImagePickerCore"; }
    void Bind(engine::SceneBinder& b) override;
    void RegisterHandlers(engine::Handlers& h) override;
    void RegisterFields(engine::Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override;

    // The photo picker behind the pick button: the scripted one of headless
    // runs unless the window gives its own (before Start).
    void setPicker(std::unique_ptr<platform::picker::PhotoPicker> picker);
    platform::picker::PhotoPicker& picker() const { return *picker_; }
    // The desktop's picker: the pictures of `folder` (empty: the user's
    // Pictures folder) as thumbnails in the gallery.
    void UseFolderPicker(const std::filesystem::path& folder);

    // ---- handlers ----
    void onClick_UploadImg();
    void onClick_Gal_SelFromDisk();
    void Browse_Image();
    void onClick_Rot_L();
    void onClick_Rot_R();
    void oClick_Gal_DoneSel();
    void onClick_Gal_Cancel();
    // The thumbnails of a picker that shows its photos (the desktop's folder).
    void onClick_Gal_Thumb(int index);
    void onClick_Gal_More();

    // ---- picker events ----
    void OnImageSelect(const std::string& path, int orientation);
    void OnImageLoad(const std::string& path, platform::image::Texture loaded, int orientation);
    void OnPickFailed(const std::string& message);
    void OnPickCancel();

    // A downloaded or picked picture as the own picture: `texture`, a sprite
    // of it as `vnSprite`, shown in the bars, the account form and the gallery.
    void SetOwnPicture(platform::image::Texture picture, std::string name);
    // The own picture back to the default (logout).
    void ResetPictures();
    // `texture` as pixels (empty when no photo is held).
    platform::image::Texture OwnTexture() const;
    // The same stretch scaled to side x side (vn_core's Resize).
    static platform::image::Texture Resize(const platform::image::Texture& source, int side);

    // Widgets.
    engine::Panel* gobj_panel_gallery = nullptr;
    engine::Panel* gobj_panel_create_account = nullptr;
    engine::Panel* gobj_panel_sel_gallery_camerashot = nullptr;
    engine::Image* pgGal_img_Photo = nullptr;
    engine::Button* pgGal_btn_Sel = nullptr;
    engine::Button* pgGal_btn_Done = nullptr;
    engine::Button* pgGal_btn_Rot_L = nullptr;
    engine::Button* pgGal_btn_Rot_R = nullptr;
    engine::Button* pgGal_btn_Cancel = nullptr;
    engine::Text* pgGal_tex_error = nullptr;
    engine::Button* pgAcc_btn_ImgPicker = nullptr;
    engine::Image* pgAcc_img_Photo = nullptr;
    engine::Image* plpicrank_img_pic = nullptr;
    engine::Image* plmode_img_userpic = nullptr;
    static constexpr int kThumbnails = 6;
    engine::Button* pgGal_btn_Thumb[kThumbnails] = {};
    engine::Button* pgGal_btn_More = nullptr;

private:
    vn_core& core() const;
    // Steps 2 and 3 of a loaded photo: a sprite of `texture`, shown on the
    // gallery photo, the done and turn buttons offered, no message.
    void ShowLoaded();
    void Turn(double degrees);
    void ShowEverywhere();
    void ApplyEvents();
    // The picker's thumbnails on the thumbnail buttons, or all hidden.
    void ShowThumbnails();
    bool started_ = false;
    int pictureSerial_ = 0; // names the sprites, so drawing caches see a new picture

    std::unique_ptr<platform::picker::PhotoPicker> picker_;
    platform::picker::ScriptedPicker* scripted_ = nullptr; // picker_ when it is the scripted one
};

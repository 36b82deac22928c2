/*
 * Lets the player pick a photo, turn it and accept it for the account form. The photo picker
 * answers through events: a loaded picture becomes a square sprite held in texture, and vnSprite
 * points to the same sprite for the widgets to show. Turning replaces both with a new sprite. Done
 * and cancel close the gallery and leave 1 or 0 in core's g_n_ImagePicker_SelectDone. Events are
 * attached in Start, and again when the picker is exchanged later, and they are detached at quit.
 */
#include "app/image_picker_core.h"

#include "app/picture/picture_pixels.h"
#include "app/picture/picture_sprite.h"
#include "app/vn_core.h"
#include "engine/commands.h"
#include "engine/engine.h"
#include "engine/handlers.h"
#include "engine/inspector.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/picker/folder_picker.h"
#include "platform/picker/scripted_picker.h"

namespace {

using picture::spriteOf;

// Takes null, so a widget that is not bound is simply passed over.
void show(engine::Widget* w, bool on) {
    if (w) w->SetActive(on);
}

} // namespace

// scripted_ is a plain pointer to the picker that picker_ owns, taken before the move because the
// local pointer is null afterwards.
ImagePickerCore::ImagePickerCore() {
    auto scripted = std::make_unique<platform::picker::ScriptedPicker>();
    scripted_ = scripted.get();
    picker_ = std::move(scripted);
}

ImagePickerCore::~ImagePickerCore() = default;

// Null is refused, so picker_ stays usable without checks. The old picker loses its events before
// it is destroyed. For a picker of another kind scripted_ becomes null, which makes the "pick"
// command refuse. Before Start nothing is attached here, as Start does it.
void ImagePickerCore::setPicker(std::unique_ptr<platform::picker::PhotoPicker> picker) {
    if (!picker) return;
    picker_->setEvents({});
    picker_ = std::move(picker);
    scripted_ = dynamic_cast<platform::picker::ScriptedPicker*>(picker_.get());
    if (started_) ApplyEvents();
}

void ImagePickerCore::UseFolderPicker(const std::filesystem::path& folder) {
    setPicker(std::make_unique<platform::picker::FolderPicker>(
        folder.empty() ? platform::picker::defaultPicturesFolder() : folder));
}

// Needs a vn_core among the engine's components; HoopApp adds it before this one.
vn_core& ImagePickerCore::core() const { return *engine().component<vn_core>(); }

void ImagePickerCore::Bind(engine::SceneBinder& b) {
#define BIND(w) b.bind(w, #w)
    BIND(gobj_panel_gallery);
    BIND(gobj_panel_create_account);
    BIND(gobj_panel_sel_gallery_camerashot);
    BIND(pgGal_img_Photo);
    BIND(pgGal_btn_Sel);
    BIND(pgGal_btn_Done);
    BIND(pgGal_btn_Rot_L);
    BIND(pgGal_btn_Rot_R);
    BIND(pgGal_btn_Cancel);
    BIND(pgGal_tex_error);
    BIND(pgAcc_btn_ImgPicker);
    BIND(pgAcc_img_Photo);
    BIND(plpicrank_img_pic);
    BIND(plmode_img_userpic);
    BIND(pgGal_btn_More);
    // Thumbnail widgets are bound by number, starting with pgGal_btn_Thumb0, so the scene needs
    // one name for each index below kThumbnails.
    for (int i = 0; i < kThumbnails; ++i)
        b.bind(pgGal_btn_Thumb[i], "pgGal_btn_Thumb" + std::to_string(i));
#undef BIND
}

void ImagePickerCore::RegisterHandlers(engine::Handlers& h) {
    h.add("onClick_UploadImg", [this](const engine::Event&) { onClick_UploadImg(); });
    h.add("onClick_Gal_SelFromDisk", [this](const engine::Event&) { onClick_Gal_SelFromDisk(); });
    h.add("onClick_Rot_L", [this](const engine::Event&) { onClick_Rot_L(); });
    h.add("onClick_Rot_R", [this](const engine::Event&) { onClick_Rot_R(); });
    // This name has no "n" after the first letter, unlike its neighbours. It is the text the
    // handler is found by, so correcting it here alone would cut the button off.
    h.add("oClick_Gal_DoneSel", [this](const engine::Event&) { oClick_Gal_DoneSel(); });
    h.add("onClick_Gal_Cancel", [this](const engine::Event&) { onClick_Gal_Cancel(); });
    h.add("onClick_Gal_Thumb", [this](const engine::Event& e) { onClick_Gal_Thumb(e.arg); });
    h.add("onClick_Gal_More", [this](const engine::Event&) { onClick_Gal_More(); });

    // "pick PATH" and "pick cancel": the player's choice in the phone's picker.
    engine().commands().add("pick", [this](engine::CommandContext& ctx) {
        if (ctx.args.empty()) {
            ctx.err << "pick: expected a file path or \"cancel\"\n";
            return 2;
        }
        if (!scripted_) {
            ctx.err << "pick: the photo picker of this run is the window's\n";
            return 2;
        }
        // Only a lone "cancel" cancels; with more words after it the whole text is taken as a
        // path.
        const bool cancel = ctx.args.size() == 1 && ctx.args[0] == "cancel";
        // The path comes from the raw rest of the line, so spaces inside it survive: "  my
        // photo.png" gives "my photo.png". A non-space character is sure to be found, because
        // empty arguments were refused above.
        const std::string path(ctx.rest.substr(ctx.rest.find_first_not_of(' ')));
        if (!(cancel ? scripted_->cancel() : scripted_->pick(path))) {
            ctx.err << "pick: the photo picker is not open (press pgGal_btn_Sel first)\n";
            return 2;
        }
        return 0;
    });
}

namespace {
// "WxH" of a picture set at run time, or "default" when the image shows its
// scene picture.
std::string pictureShown(const engine::Image& img) {
    const auto* sprite = static_cast<const engine::Sprite*>(img.texture.get());
    if (!sprite) return "default";
    return std::to_string(sprite->width) + "x" + std::to_string(sprite->height);
}
} // namespace

void ImagePickerCore::RegisterFields(engine::Inspector& in) {
    // "expect-picture NAME WxH|default": what an image widget shows.
    engine().commands().add("expect-picture", [this](engine::CommandContext& ctx) {
        if (ctx.args.size() != 2) {
            ctx.err << "expect-picture: expected NAME WxH|default\n";
            return 2;
        }
        auto* img = engine().hasScene() ? engine().scene().findAs<engine::Image>(ctx.args[0]) : nullptr;
        if (!img) {
            ctx.err << "expect-picture: no image " << ctx.args[0] << "\n";
            return 2;
        }
        const std::string shown = pictureShown(*img);
        // The texts are compared, so the size must be written exactly as shown, such as 64x64. A
        // mismatch returns 1, while wrong usage or an unknown image returns 2.
        if (shown == ctx.args[1]) return 0;
        ctx.err << "expect-picture " << ctx.args[0] << ": shows " << shown << ", expected " << ctx.args[1]
                << "\n";
        return 1;
    });
    in.add("ImagePickerCore.g_b_Get_Done", &g_b_Get_Done);
    in.add("ImagePickerCore.g_b_Error", &g_b_Error);
}

void ImagePickerCore::Start() {
    // A picture set before Start is kept; the default only fills an empty place.
    if (!vnSprite) vnSprite = engine().resources().sprite(kDefaultPicture);
    started_ = true;
    ApplyEvents();
    ShowThumbnails();
}

// The callbacks hold this object's address, so they must be taken off the picker before the object
// goes away. The picker is given its events before it is asked for permissions.
void ImagePickerCore::ApplyEvents() {
    platform::picker::PickerEvents events;
    events.selected = [this](const std::string& path, int o) { OnImageSelect(path, o); };
    events.loaded = [this](const std::string& path, platform::image::Texture t, int o) {
        OnImageLoad(path, std::move(t), o);
    };
    events.failed = [this](const std::string& message) { OnPickFailed(message); };
    events.cancelled = [this] { OnPickCancel(); };
    picker_->setEvents(std::move(events));
    picker_->requestPermissions();
}

// An empty set of events replaces the callbacks, so the picker no longer calls into this object
// after quit.
void ImagePickerCore::OnApplicationQuit() { picker_->setEvents({}); }

void ImagePickerCore::FixedUpdate() {
    // While the gallery is hidden both flags stay as they are. A picture that loads then is shown
    // again at the first step after the gallery opens, which brings back the buttons
    // onClick_UploadImg has hidden.
    if (!gobj_panel_gallery || !gobj_panel_gallery->shown()) return;
    if (g_b_Get_Done) {
        g_b_Get_Done = false;
        ShowLoaded();
    }
    if (g_b_Error) g_b_Error = false;
}

void ImagePickerCore::onClick_UploadImg() {
    show(gobj_panel_create_account, false);
    show(gobj_panel_gallery, true);
    // Done and the turn buttons stay hidden until ShowLoaded runs, so they are offered only once a
    // picture has loaded.
    show(pgGal_btn_Done, false);
    show(pgGal_btn_Rot_L, false);
    show(pgGal_btn_Rot_R, false);
    if (pgGal_tex_error) pgGal_tex_error->text.clear();
}

void ImagePickerCore::onClick_Gal_SelFromDisk() { Browse_Image(); }

void ImagePickerCore::Browse_Image() {
    picker_->open();
    // Drawn after open, because ShowThumbnails reads the picker's present state. The other actions
    // that may change that state refresh in the same way.
    ShowThumbnails();
}

void ImagePickerCore::onClick_Gal_Thumb(int index) {
    // A negative index would turn into a huge number in the cast below.
    if (index < 0) return;
    picker_->choose(static_cast<std::size_t>(index));
    ShowThumbnails();
}

void ImagePickerCore::onClick_Gal_More() {
    picker_->nextPage();
    ShowThumbnails();
}

// Redraws the whole thumbnail area from the picker. A closed picker counts as an empty page, which
// hides the thumbnails and the More button and brings the photo back.
void ImagePickerCore::ShowThumbnails() {
    const auto thumbs =
        picker_->isOpen() ? picker_->thumbnails() : std::vector<platform::picker::PhotoPicker::Thumbnail>{};
    for (int i = 0; i < kThumbnails; ++i) {
        engine::Button* b = pgGal_btn_Thumb[i];
        if (!b) continue;
        // With 4 thumbnails, buttons 0 to 3 are shown. The rest are hidden and give up their
        // textures, so they do not keep an earlier page's pictures alive.
        const bool on = static_cast<std::size_t>(i) < thumbs.size();
        b->SetActive(on);
        if (!on) {
            b->texture.reset();
            continue;
        }
        const auto& t = thumbs[static_cast<std::size_t>(i)];
        // "/photos/a.png" gives "a.png". Without a slash the search returns npos, adding 1 wraps
        // it to 0, and the whole path is kept.
        const std::string file = t.path.substr(t.path.find_last_of('/') + 1);
        if (t.picture.valid()) {
            // The button holds the thumbnail itself, so a page's pictures go
            // with the page instead of piling up among the named resources.
            b->texture = spriteOf(t.picture, "picker/thumb/" + std::to_string(i));
            b->sprite.clear();
            b->label.clear();
        } else {
            // A file without a usable thumbnail still gets a button, with the default picture and
            // its file name, so the player can tell which one it is.
            b->texture.reset();
            b->sprite = kDefaultPicture;
            b->label = "? " + file;
        }
    }
    show(pgGal_btn_More, !thumbs.empty() && picker_->hasMorePages());
    // The thumbnails take the photo's place while they are offered.
    show(pgGal_img_Photo, thumbs.empty());
}

void ImagePickerCore::onClick_Rot_L() { Turn(90); }
void ImagePickerCore::onClick_Rot_R() { Turn(-90); }

void ImagePickerCore::oClick_Gal_DoneSel() {
    show(gobj_panel_create_account, true);
    show(gobj_panel_gallery, false);
    // This is the number that ChallengeScreens::OwnIdentity passes on as the player's picture
    // choice.
    core().g_n_ImagePicker_SelectDone = 1;
    if (pgGal_img_Photo) pgGal_img_Photo->texture = vnSprite;
    // A button face is a named picture only: the photo shows on the form's preview.
    if (pgAcc_img_Photo) pgAcc_img_Photo->texture = vnSprite;
}

void ImagePickerCore::onClick_Gal_Cancel() {
    // Closed before the refresh below, so the thumbnails go and the photo takes its place again.
    // texture and vnSprite keep the last loaded picture; only the choice in core goes back to 0.
    if (picker_->isOpen()) picker_->close();
    ShowThumbnails();
    core().g_n_ImagePicker_SelectDone = 0;
    show(gobj_panel_create_account, true);
    show(gobj_panel_sel_gallery_camerashot, false);
    // The gallery is a pop-up over the form: cancel closes it as done does.
    show(gobj_panel_gallery, false);
}

void ImagePickerCore::OnImageSelect(const std::string& path, int) {
    ShowThumbnails();
    // Stands until the picture has loaded and ShowLoaded clears it, or until a failure message
    // replaces it.
    if (pgGal_tex_error) pgGal_tex_error->text = "onimageselect " + path;
}

void ImagePickerCore::OnImageLoad(const std::string& path, platform::image::Texture loaded, int) {
    (void)path;
    // The serial is raised before use and shared with Turn, so each new sprite gets a name of its
    // own: a first pick is "picked/1" and turning it gives "picked/2".
    texture = spriteOf(picture::stretch(loaded, kPictureSide, kPictureSide),
                       "picked/" + std::to_string(++pictureSerial_));
    g_b_Get_Done = true;
    // Shown at once rather than at the next fixed step; the flag set above makes FixedUpdate
    // repeat it while the gallery is open.
    ShowLoaded();
}

void ImagePickerCore::OnPickFailed(const std::string& message) {
    // The previous picture stays; the player learns why the file was not taken.
    if (pgGal_tex_error) pgGal_tex_error->text = message;
    engine().log().line("photo picker: " + message);
}

// Cancelling inside the picker leaves the picture alone. The flag can be read through the
// inspector until FixedUpdate drops it.
void ImagePickerCore::OnPickCancel() { g_b_Error = true; }

void ImagePickerCore::ShowLoaded() {
    if (!texture) return;
    // The sprite covers the whole texture (pivot in the middle, 100 pixels a
    // unit): the same pixels, so it shares them.
    vnSprite = texture;
    if (pgGal_img_Photo) pgGal_img_Photo->texture = vnSprite;
    show(pgGal_btn_Done, true);
    show(pgGal_btn_Rot_L, true);
    show(pgGal_btn_Rot_R, true);
    if (pgGal_tex_error) pgGal_tex_error->text.clear();
}

// Works on the current result, not on the photo as loaded, so turns add up: two left turns make
// 180 degrees. The default picture lives only in vnSprite, so without a loaded picture nothing is
// turned.
void ImagePickerCore::Turn(double degrees) {
    if (!texture) return;
    texture = spriteOf(picture::rotate(OwnTexture(), degrees), "picked/" + std::to_string(++pictureSerial_));
    vnSprite = texture;
    if (pgGal_img_Photo) pgGal_img_Photo->texture = vnSprite;
}

// Copies the pixels out instead of moving them, because the widgets may still be showing this
// sprite. With no picture the result is an empty texture.
platform::image::Texture ImagePickerCore::OwnTexture() const {
    platform::image::Texture t;
    if (!texture) return t;
    t.width = texture->width;
    t.height = texture->height;
    t.rgba = texture->rgba;
    return t;
}

platform::image::Texture ImagePickerCore::Resize(const platform::image::Texture& source, int side) {
    return picture::stretch(source, side, side);
}

// Puts a picture in place without the gallery: the caller supplies the sprite's name, and neither
// the loaded flag nor the choice in core changes.
void ImagePickerCore::SetOwnPicture(platform::image::Texture picture, std::string name) {
    texture = spriteOf(std::move(picture), std::move(name));
    vnSprite = texture;
    ShowEverywhere();
}

void ImagePickerCore::ShowEverywhere() {
    // The widgets share one sprite, and those that are not bound are skipped.
    for (engine::Image* img : {plpicrank_img_pic, plmode_img_userpic, pgAcc_img_Photo, pgGal_img_Photo})
        if (img) img->texture = vnSprite;
}

void ImagePickerCore::ResetPictures() {
    // With texture empty, Turn and ShowLoaded do nothing until another picture arrives.
    texture.reset();
    vnSprite = engine().resources().sprite(kDefaultPicture);
    for (engine::Image* img : {plpicrank_img_pic, plmode_img_userpic, pgGal_img_Photo})
        if (img) img->texture.reset();
    g_b_Get_Done = false;
}

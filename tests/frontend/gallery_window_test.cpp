// The gallery under Xvfb with the desktop's photo picker: the pictures of a
// folder as thumbnails, a click on one picks it, a file dropped onto the
// window is picked too, and the own picture shows in the account form and
// the bars. Screenshots go to screens/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/hoop_app.h"
#include "app/image_picker_core.h"
#include "app/vn_core.h"
#include "frontend/desktop/desktop_window.h"
#include "frontend/desktop/synthetic_input.h"
#include "frontend/desktop/view_layout.h"
#include "platform/image/image_codec.h"
#include "tests/app/app_fixture.h"
#include "tests/frontend/window_fixture.h"
#include "tests/support/solid_texture.h"

namespace {

using hoop_test::solid;

void writePng(const std::filesystem::path& p, const platform::image::Texture& t) {
    const auto png = platform::image::encodePng(t);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class GalleryWindowTest : public WindowFixture {
protected:
    TempDir pictures;

    void SetUp() override {
        writePng(pictures.path() / "a_red.png", solid(640, 480, 230, 30, 30));
        writePng(pictures.path() / "b_green.png", solid(300, 500, 30, 200, 60));
        writePng(pictures.path() / "c_blue.png", solid(64, 64, 40, 60, 220));
        std::ofstream(pictures.path() / "d_broken.png") << "not a picture";
        std::ofstream(pictures.path() / "notes.txt") << "not listed";
        ASSERT_NO_FATAL_FAILURE(
            openWindow([&](HoopAppOptions& o) { o.config.picturesDir = pictures.path(); }));
        step(3);
    }
    void clickOn(const std::string& name) {
        ASSERT_TRUE(widget(name).shown()) << name;
        auto [x, y] = pixelOf(name);
        desktop::synthetic::click(x, y);
        step(2);
    }
    // The colour in the middle of a widget as drawn.
    std::array<int, 3> colourOf(const std::string& name) {
        int w = 0, h = 0;
        const auto px = win->readPixels(&w, &h);
        const auto [x, y] = pixelOf(name);
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    ImagePickerCore& picker() { return *t->eng().component<ImagePickerCore>(); }
};

} // namespace

TEST_F(GalleryWindowTest, ThumbnailsOfTheFolderAreOfferedAndPicked) {
    t->go("2");
    step(2);
    clickOn("pgAcc_btn_ImgPicker");
    ASSERT_TRUE(widget("gobj_panel_gallery").shown());
    clickOn("pgGal_btn_Sel");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(widget("pgGal_btn_Thumb" + std::to_string(i)).shown()) << i;
    EXPECT_FALSE(widget("pgGal_btn_Thumb4").shown());
    EXPECT_FALSE(widget("pgGal_btn_More").shown());
    EXPECT_EQ(static_cast<engine::Button&>(widget("pgGal_btn_Thumb3")).label, "? d_broken.png");
    const auto red = colourOf("pgGal_btn_Thumb0");
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);
    saveScreenshot("gallery_thumbnails.png");

    clickOn("pgGal_btn_Thumb0");
    EXPECT_FALSE(widget("pgGal_btn_Thumb0").shown());
    ASSERT_TRUE(picker().texture);
    EXPECT_EQ(picker().texture->width, 256);
    EXPECT_TRUE(widget("pgGal_btn_Done").shown());
    const auto photo = colourOf("pgGal_img_Photo");
    EXPECT_GT(photo[0], 200);
    saveScreenshot("gallery_picked.png");

    // A dropped file replaces it.
    desktop::synthetic::dropFile((pictures.path() / "c_blue.png").string());
    step(2);
    EXPECT_GT(colourOf("pgGal_img_Photo")[2], 200);

    clickOn("pgGal_btn_Done");
    EXPECT_EQ(t->core().g_n_ImagePicker_SelectDone, 1);
    EXPECT_GT(colourOf("pgAcc_img_Photo")[2], 200);
    saveScreenshot("account_form_own_picture.png");

    // The bars show the own picture once it is the player's (as after the download).
    picker().SetOwnPicture(solid(256, 256, 40, 60, 220), "own");
    t->go("3");
    step(2);
    EXPECT_GT(colourOf("plpicrank_img_pic")[2], 200);
    saveScreenshot("main_menu_own_picture.png");
}

// Paging on lets the previous page's thumbnails go: the buttons hold them,
// so nothing of an earlier page stays alive behind the new one.
TEST_F(GalleryWindowTest, ThumbnailsOfAnEarlierPageAreReleased) {
    for (int i = 0; i < 4; ++i)
        writePng(pictures.path() / ("e_more" + std::to_string(i) + ".png"), solid(32, 32, 240, 240, 20));
    t->go("2");
    step(2);
    clickOn("pgAcc_btn_ImgPicker");
    clickOn("pgGal_btn_Sel");
    auto& first = static_cast<engine::Button&>(widget("pgGal_btn_Thumb0"));
    ASSERT_TRUE(first.texture);
    std::weak_ptr<const void> firstPage = first.texture;
    EXPECT_GT(colourOf("pgGal_btn_Thumb0")[0], 200);
    clickOn("pgGal_btn_More");
    EXPECT_TRUE(firstPage.expired());
    EXPECT_GT(colourOf("pgGal_btn_Thumb0")[1], 200) << "the second page's first picture is drawn";
}

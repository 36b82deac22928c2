// The gallery pop-up: picking through the scripted photo picker, the caps on
// picked files, turning, done and cancel.
#include <fstream>
#include <sstream>

#include "app/image_picker_core.h"
#include "engine/commands.h"
#include "platform/image/image_codec.h"
#include "screens_fixture.h"
#include "tests/support/solid_texture.h"

namespace {

using platform::image::Texture;

using hoop_test::solid;

// Drives the gallery pop-up from button press to account photo, feeding it files through the
// scripted `pick` command. A test opens the gallery, presses Select so that the picker shows, and
// then picks; a good file becomes a new 256 x 256 texture shared by the picker and the gallery
// image, while a bad one leaves the old texture and puts a message on the screen. Textures are
// compared by pointer to tell a replaced picture from a kept one. The helpers at the top make the
// files, including a PNG with a false size in its header.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // One round per bit. `0u - (c & 1u)` is all ones when the low bit is set and zero
        // otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    // The final inversion belongs to the CRC that PNG stores; without it the patched header would
    // fail its checksum.
    return ~c;
}

// A small PNG whose header claims w x h (the IHDR's CRC made to match).
std::vector<std::uint8_t> pngClaiming(std::uint32_t w, std::uint32_t h) {
    auto png = platform::image::encodePng(solid(2, 2, 1, 2, 3));
    // PNG numbers are big-endian, so the highest byte goes first: 30000 is 0x7530 and is stored as
    // 00 00 75 30.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    // The CRC comes last because it covers the new sizes: 17 bytes from offset 12, which are the
    // 4-byte chunk type and the 13 bytes of header data.
    put(29, crc32(&png[12], 17));
    return png;
}

void write(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // caller hands its path on.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PickerTest : public ScreensTest {
protected:
    ImagePickerCore& picker() { return *t.eng().component<ImagePickerCore>(); }
    // Runs a script command the way the runner does; its exit code.
    int command(const std::string& line, std::string* err = nullptr) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        // Arguments are split at white space, so a path containing a space would arrive as several
        // arguments.
        std::vector<std::string> args;
        for (std::string a; in >> a;)
            args.push_back(a);
        std::ostringstream out, errs;
        // Keeps the text after the name, leading space included; this relies on the line starting
        // with the command name.
        std::string rest = line.substr(name.size());
        engine::CommandContext ctx{out, errs, args, rest};
        // The result of `find` is dereferenced unchecked, so the name must be a registered
        // command.
        const int rc = (*t.eng().commands().find(name))(ctx);
        if (err) *err = errs.str();
        return rc;
    }
    // Leaves the picker showing, ready for one `pick`.
    void openGallery() {
        t.go("2");
        t.press("pgAcc_btn_ImgPicker");
        t.press("pgGal_btn_Sel");
    }
    std::filesystem::path photo(const std::string& name, const Texture& tex) {
        auto p = dir.path() / name;
        write(p, platform::image::encodePng(tex));
        return p;
    }
};

} // namespace

TEST_F(PickerTest, PickedPhotoIsStretchedShownAndDoneOffered) {
    t.go("2");
    t.press("pgAcc_btn_ImgPicker");
    EXPECT_FALSE(t.w("gobj_panel_create_account")->shown());
    EXPECT_TRUE(t.w("gobj_panel_gallery")->shown());
    EXPECT_FALSE(t.w("pgGal_btn_Done")->shown());
    EXPECT_FALSE(t.w("pgGal_btn_Rot_L")->shown());
    // The picker takes a file only while it shows.
    std::string err;
    // The refused call still has a use: `photo` writes a.png here, and the accepted pick below
    // reads the same file.
    EXPECT_EQ(command("pick " + photo("a.png", solid(640, 480, 200, 0, 0)).string(), &err), 2);
    EXPECT_NE(err.find("not open"), std::string::npos);

    t.press("pgGal_btn_Sel");
    ASSERT_EQ(command("pick " + (dir.path() / "a.png").string()), 0);
    ASSERT_TRUE(picker().texture);
    // 640 x 480 becomes a square, so the picture is stretched and its proportions are not kept.
    EXPECT_EQ(picker().texture->width, 256);
    EXPECT_EQ(picker().texture->height, 256);
    EXPECT_EQ(picker().texture->rgba[0], 200);
    EXPECT_EQ(picker().vnSprite, picker().texture);
    EXPECT_EQ(t.w<engine::Image>("pgGal_img_Photo")->texture, picker().vnSprite);
    EXPECT_TRUE(t.w("pgGal_btn_Done")->shown());
    EXPECT_TRUE(t.w("pgGal_btn_Rot_R")->shown());
    EXPECT_EQ(t.text("pgGal_tex_error"), "");
    // The fixed step shows it once more and clears the flag.
    EXPECT_TRUE(picker().g_b_Get_Done);
    t.frames(2);
    EXPECT_FALSE(picker().g_b_Get_Done);

    t.press("pgGal_btn_Done");
    EXPECT_EQ(c.g_n_ImagePicker_SelectDone, 1);
    EXPECT_TRUE(t.w("gobj_panel_create_account")->shown());
    EXPECT_FALSE(t.w("gobj_panel_gallery")->shown());
    // Done hands the same texture object to the account form, not a second decoding of the file.
    EXPECT_EQ(t.w<engine::Image>("pgAcc_img_Photo")->texture, picker().vnSprite);
}

TEST_F(PickerTest, TurnsReplaceThePictureAndFourComeBack) {
    // The loop sets just the red byte of the left half, which leaves it red plus blue beside a
    // plain blue right half. The red byte alone therefore tells the halves apart.
    Texture left = solid(640, 480, 0, 0, 255);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x)
            left.rgba[static_cast<std::size_t>((y * 640 + x) * 4)] = 255;
    openGallery();
    ASSERT_EQ(command("pick " + photo("half.png", left).string()), 0);
    const auto first = picker().texture;
    t.press("pgGal_btn_Rot_L");
    ASSERT_NE(picker().texture, first);
    EXPECT_EQ(t.w<engine::Image>("pgGal_img_Photo")->texture, picker().vnSprite);
    // Turned left, the red left half is now the bottom half.
    const auto turned = picker().texture;
    // The index is (row * 256 + column) * 4, so this reads red near the bottom of the middle
    // column and the next line reads it near the top.
    EXPECT_EQ(turned->rgba[(250 * 256 + 128) * 4], 255);
    EXPECT_EQ(turned->rgba[(5 * 256 + 128) * 4], 0);
    for (int i = 0; i < 3; ++i)
        t.press("pgGal_btn_Rot_L");
    int differ = 0;
    for (std::size_t i = 0; i < first->rgba.size(); ++i)
        differ += picker().texture->rgba[i] != first->rgba[i];
    // Counted in bytes: 8192 of the 262144 in the picture, as much as eight full rows.
    EXPECT_LT(differ, 256 * 4 * 8); // a few shifted lines and edges
}

TEST_F(PickerTest, BadFilesGiveAMessageAndKeepThePicture) {
    openGallery();
    ASSERT_EQ(command("pick " + photo("good.png", solid(64, 64, 9, 9, 9)).string()), 0);
    const auto kept = picker().texture;

    std::vector<std::uint8_t> truncated = platform::image::encodePng(solid(300, 300, 1, 1, 1));
    truncated.resize(truncated.size() / 2);
    const auto big = dir.path() / "big.jpg";
    { std::ofstream(big, std::ios::binary) << "x"; }
    // Grows the one-byte file to 20971521 bytes, one past the cap. Its content is no image either,
    // so the size message expected below shows that the size is what gets reported.
    std::filesystem::resize_file(big, (20u << 20) + 1);
    struct Case {
        std::string file;
        std::vector<std::uint8_t> bytes;
        std::string says;
    } cases[] = {
        {"notes.png", {'h', 'e', 'l', 'l', 'o'}, "not a PNG, JPEG or GIF"},
        {"cut.png", truncated, "not a PNG, JPEG or GIF"},
        {"bomb.png", pngClaiming(30000, 30000), "larger than 8192 pixels"},
        {"wide.png", platform::image::encodePng(solid(8193, 1, 1, 1, 1)), "larger than 8192 pixels"},
        {"big.jpg", {}, "larger than 20 MB"},
        {"missing.png", {}, "Cannot open"},
    };
    // Empty `bytes` means that nothing is written: big.jpg already exists, and missing.png must
    // not. Every case needs its own press of Select, since the picker takes a file only while it
    // shows.
    for (const auto& k : cases) {
        if (!k.bytes.empty()) write(dir.path() / k.file, k.bytes);
        t.press("pgGal_btn_Sel");
        // The exit code is 0 even for a bad file, because it says that the pick was delivered; the
        // failure itself appears as text in the gallery.
        ASSERT_EQ(command("pick " + (dir.path() / k.file).string()), 0) << k.file;
        EXPECT_NE(t.text("pgGal_tex_error").find(k.says), std::string::npos)
            << k.file << ": " << t.text("pgGal_tex_error");
        EXPECT_EQ(picker().texture, kept) << k.file;
    }
    // The widest picture the cap allows is taken.
    t.press("pgGal_btn_Sel");
    ASSERT_EQ(command("pick " + photo("edge.png", solid(8192, 2, 1, 1, 1)).string()), 0);
    EXPECT_NE(picker().texture, kept);
}

TEST_F(PickerTest, CancelClearsTheFlagAndClosesTheGallery) {
    // Stands for an earlier finished pick, so the test can tell which of the two cancels resets
    // it.
    c.g_n_ImagePicker_SelectDone = 1;
    openGallery();
    ASSERT_EQ(command("pick cancel"), 0);
    EXPECT_TRUE(picker().g_b_Error);
    t.frames(2);
    EXPECT_FALSE(picker().g_b_Error);
    EXPECT_EQ(c.g_n_ImagePicker_SelectDone, 1); // the picker's cancel changes nothing else
    t.press("pgGal_btn_Cancel");
    EXPECT_EQ(c.g_n_ImagePicker_SelectDone, 0);
    EXPECT_TRUE(t.w("gobj_panel_create_account")->shown());
    EXPECT_FALSE(t.w("gobj_panel_gallery")->shown());
}

// Resources by name (missing ones are null, names never leave the root) and
// audio sources that report playing for their clip's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/resources.h"
#include "engine_fixture.h"

namespace {

using namespace engine;

struct ResourceFixture : testing::Test {
    enginetest::TempDir dir;
    // Declared after dir because its root is built from it. The root folder does not exist yet at
    // this point; SetUp writes the files afterwards.
    Resources res{dir.path() / "res"};
    std::vector<std::string> errors;
    void SetUp() override {
        dir.write("res/xml/dat_countries.xml", "<countries/>");
        dir.write("res/mode/top_result.json", "{}");
        dir.write("res/pic/bluetooth1.png", "not really a png");
        // Real files next to the root, one for texts and one for pictures, so a name that escaped
        // would find something and the test would notice.
        dir.write("secret.xml", "outside the root");
        dir.write("secret.png", "outside the root");
        res.onError = [this](const std::string& line) { errors.push_back(line); };
    }
};

TEST_F(ResourceFixture, TextsAreFoundByNameAndMissingOnesAreNull) {
    // Names carry no extension: this one finds an .xml file, and "mode/top_result" below finds a
    // .json file.
    const std::string* countries = res.text("xml/dat_countries");
    ASSERT_TRUE(countries);
    EXPECT_EQ(*countries, "<countries/>");
    EXPECT_EQ(res.text("xml/dat_countries"), countries); // read once
    ASSERT_TRUE(res.text("mode/top_result"));
    // A missing text is an ordinary answer and not an error, as the empty error list at the end
    // shows.
    EXPECT_EQ(res.text("xml/missing"), nullptr);
    EXPECT_EQ(res.text(""), nullptr);
    EXPECT_EQ(res.text("xml"), nullptr); // a folder is not a resource

    res.putText("gen/list", "made in memory");
    ASSERT_TRUE(res.text("gen/list"));
    EXPECT_EQ(*res.text("gen/list"), "made in memory");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourceFixture, NamesNeverReachOutsideTheRoot) {
    // An absolute path without its extension. Joining an absolute path to a root with
    // std::filesystem drops the root, so such names have to be refused as well as those with "..".
    const std::string outside = (dir.path() / "secret").string();
    for (const std::string& name :
         {std::string("../secret"), std::string("xml/../../secret"), std::string("./../secret"),
          std::string(".."), outside, std::string("//") + outside.substr(1)}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(res.text(name), nullptr);
        EXPECT_EQ(res.sprite(name), nullptr);
        EXPECT_FALSE(res.hasSprite(name));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourceFixture, PicturesAreDecodedOnceOrNullWhenTheyCannotBe) {
    // Asking whether a picture exists does not decode it, so this is true without a decoder and
    // reports nothing.
    EXPECT_TRUE(res.hasSprite("pic/bluetooth1"));
    EXPECT_FALSE(res.hasSprite("pic/missing"));
    EXPECT_EQ(res.sprite("pic/missing"), nullptr);

    // No decoder: the picture exists but cannot be read.
    EXPECT_EQ(res.sprite("pic/bluetooth1"), nullptr);
    // Only the failed decode is reported; the missing picture before it added no line.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("pic/bluetooth1"), std::string::npos);

    // A new object, so nothing remembered from the failed attempt can affect the decoder test.
    Resources fresh(dir.path() / "res");
    int decodes = 0;
    // Does not decode anything. It uses the byte count as the width, so the width of 16 checked
    // below proves that the file's 16 bytes reached the decoder.
    fresh.setDecoder([&](const std::vector<uint8_t>& bytes, Sprite& out, std::string*) {
        ++decodes;
        out.width = static_cast<int>(bytes.size());
        out.height = 1;
        return true;
    });
    auto a = fresh.sprite("pic/bluetooth1");
    ASSERT_TRUE(a);
    // The decoder left the name alone; Resources fills it in.
    EXPECT_EQ(a->name, "pic/bluetooth1");
    EXPECT_EQ(a->width, 16);
    EXPECT_EQ(fresh.sprite("pic/bluetooth1"), a);
    EXPECT_EQ(decodes, 1);

    // Has neither a file nor a decoder behind it: a picture put in by hand is returned as the same
    // object.
    auto made = std::make_shared<Sprite>();
    fresh.putSprite("pic/photo", made);
    EXPECT_EQ(fresh.sprite("pic/photo"), made);
    EXPECT_TRUE(fresh.hasSprite("pic/photo"));
}

// Reports a fixed length for one clip and nothing for the others.
struct LengthBackend : AudioBackend {
    std::vector<std::string> events;
    float play(int channel, const std::string& clip, float, bool loop) override {
        events.push_back("play " + std::to_string(channel) + " " + clip + (loop ? " loop" : ""));
        // A negative length means the backend does not know, and Audio then uses the length given
        // to setClipLength.
        return clip == "told" ? 2.0f : -1;
    }
    void stop(int channel) override { events.push_back("stop " + std::to_string(channel)); }
};

TEST(Audio, SourcesPlayForTheClipLengthOrUntilStopped) {
    auto backend = std::make_unique<LengthBackend>();
    // Taken before the pointer is moved into Audio, which owns the backend from then on. The
    // reference is valid while audio lives.
    LengthBackend& be = *backend;
    Audio audio(std::move(backend));
    audio.setClipLength("swish", 0.5f);
    audio.setClipLength("told", 0.1f); // the backend knows better
    AudioSource& a = audio.createSource();
    AudioSource& b = audio.createSource();
    EXPECT_NE(a.channel(), b.channel());

    a.clip = "swish";
    a.Play();
    EXPECT_TRUE(a.isPlaying());
    audio.update(0.25f);
    EXPECT_TRUE(a.isPlaying());
    // The two updates add up to exactly 0.5 s, and a source whose time equals the clip length has
    // finished.
    audio.update(0.25f);
    EXPECT_FALSE(a.isPlaying());

    a.clip = "told";
    a.Play();
    // Past the 0.1 s set by hand but short of the backend's 2 s, so still playing means the
    // backend's length was used.
    audio.update(1.5f);
    EXPECT_TRUE(a.isPlaying());
    a.Stop();
    EXPECT_FALSE(a.isPlaying());

    // No length is known from either side, but a looping source plays until it is stopped, even
    // after 100 s.
    b.clip = "unknown";
    b.loop = true;
    b.Play();
    audio.update(100);
    EXPECT_TRUE(b.isPlaying());
    b.Stop();
    EXPECT_FALSE(b.isPlaying());

    b.clip.clear();
    b.loop = false;
    b.Play(); // nothing to play
    EXPECT_FALSE(b.isPlaying());
    EXPECT_EQ(audio.history(), (std::vector<std::string>{"swish", "told", "unknown"}));
    // Three plays and two stops. "swish" ended by itself without a stop call, and the empty clip
    // never reached the backend.
    EXPECT_EQ(be.events.size(), 5u);
}

// A component starts a clip during a frame; between frames it reads as
// playing until the clip's length of real time has passed since then.
struct Player : Component {
    std::string_view typeName() const override { return "Player"; }
    AudioSource* source = nullptr;
    void Start() override {
        source = &engine().audio().createSource();
        source->clip = "clip";
    }
    void Update() override {
        // Plays once, in the first frame, so the test can count real time from there.
        if (engine().time().frameCount == 1) source->Play();
    }
};

TEST(Audio, ClipLengthsFromTheSceneCountRealTimeFromPlay) {
    for (float length : {0.1f, 0.3f, 0.5f, 0.7f, 1.0f, 2.5f}) {
        SCOPED_TRACE(length);
        enginetest::TestEngine t;
        auto& player = t.eng.addComponent<Player>();
        ASSERT_TRUE(
            t.eng.startWithScene(enginetest::sceneOf(R"({"audio": {"sfx": [{"name": "clip", "length": )" +
                                                     std::to_string(length) + R"(}]}, "widgets": []})"),
                                 nullptr));
        t.eng.time().timeScale = 0.5f; // scaled time does not matter
        // Rounding keeps float error in length * 30 from costing a frame. A length of 0.1 gives 3
        // frames.
        const int framesOfClip = static_cast<int>(std::lround(length * 30));
        // For 0.1 s the source reads as playing after frames 1 to 3 and as finished after 4. The
        // two extra frames check that it ends on time and stays ended.
        for (int k = 1; k <= framesOfClip + 2; ++k) {
            t.frames(1);
            // After frame k, (k - 1) / 30 s have passed since Play.
            EXPECT_EQ(player.source->isPlaying(), k - 1 < framesOfClip) << "after frame " << k;
        }
    }
}

} // namespace

/*
 * Runs whole cycles of start, save and start again on a temporary folder and checks what comes
 * back from gamedat.es3 and gamedat.key. saveWith stores a state with an app that is gone before
 * the next one starts, so the values can travel only through the files. The damage tests alter the
 * files between the two runs, then check the values, the log and that a later save reads back.
 * Losing the key file costs only the password; losing the save file costs the settings and the
 * login as well.
 */
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "engine/engine.h"
#include "platform/store/kv_store.h"
#include "tests/support/fifo_watchdog.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty text, not an
// error.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A failed ASSERT_TRUE leaves only this helper, so the calling test goes on. The app is destroyed
// on return, before the caller touches the folder.
void saveWith(const std::filesystem::path& dir, int sound, int music, const std::string& user,
              const std::string& pass) {
    TestApp t(dir);
    ASSERT_TRUE(t.start());
    t.core().g_n_SoundPlayAllow = sound;
    t.core().g_n_MusicPlayAllow = music;
    t.core().g_str_UsernameLogin = user;
    t.core().g_str_Password = pass;
    t.core().Game_Save();
}

TEST(SaveFile, RoundTripsTheFourValuesAndNeverStoresThePasswordInClear) {
    TempDir dir;
    // The password mixes non-ASCII letters, a line break and quotes to strain the file format. Its
    // start is plain ASCII, so the search for "Tr1cky" below would find it even if the later
    // characters were stored escaped.
    const std::string pass = "Tr1cky pässwörd\n\"with\" quotes";
    saveWith(dir.path(), 0, 0, "Alice Ng", pass);

    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        auto content = readAll(e.path());
        EXPECT_EQ(content.find("Tr1cky"), std::string::npos) << e.path();
    }
    auto keyMode = std::filesystem::status(dir.path() / "gamedat.key").permissions();
    // The mask drops special bits such as set-uid; what is left has to be exactly read and write
    // for the owner.
    EXPECT_EQ(keyMode & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    EXPECT_EQ(t.core().g_n_SoundPlayAllow, 0);
    EXPECT_EQ(t.core().g_n_MusicPlayAllow, 0);
    EXPECT_EQ(t.core().g_str_UsernameLogin, "Alice Ng");
    EXPECT_EQ(t.core().g_str_Password, pass);
    // Start-up also copies the stored login into the input fields, so both places are checked.
    EXPECT_EQ(t.core().infield_logon_uname->text, "Alice Ng");
    EXPECT_EQ(t.core().infield_logon_pass->text, pass);
}

TEST(SaveFile, ResetThenSaveWritesTheLogonEmpty) {
    TempDir dir;
    saveWith(dir.path(), 1, 1, "bob", "pw");
    {
        TestApp t(dir.path());
        ASSERT_TRUE(t.start());
        // The reset empties the login in memory only. The save has to write those empty texts over
        // "bob" and "pw", not skip them.
        t.core().Reset_Value();
        t.core().Game_Save();
    }
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    EXPECT_EQ(t.core().g_str_UsernameLogin, "");
    EXPECT_EQ(t.core().g_str_Password, "");
}

// Damage of every kind: start-up completes, what can be read is read, the
// rest comes up as defaults, and a log line says what happened.
TEST(SaveFile, DamageGivesDefaultsForWhatCannotBeRead) {
    // Each case is saved with sound 0, so an expected sound of 1 means the default came up because
    // the save file was unreadable. A 0 means that file was still read and only the password was
    // lost.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
        int sound;
        const char* user;
        const char* pass;
        const char* logPart;
    };
    std::vector<Case> cases = {
        {"garbage file",
         [](auto& d) {
             std::ofstream(d / "gamedat.es3", std::ios::binary | std::ios::trunc) << "\x01\xff garbage";
         },
         1, "", "", "save file is damaged"},
        {"cut short",
         [](auto& d) {
             auto s = readAll(d / "gamedat.es3");
             std::ofstream(d / "gamedat.es3", std::ios::binary | std::ios::trunc)
                 << s.substr(0, s.size() / 2);
         },
         1, "", "", "save file is damaged"},
        {"key file removed", [](auto& d) { std::filesystem::remove(d / "gamedat.key"); }, 0, "carol", "",
         "password cannot be opened"},
        {"key file damaged", [](auto& d) { std::ofstream(d / "gamedat.key", std::ios::trunc) << "short"; }, 0,
         "carol", "", "password cannot be opened"},
        {"key file of another install",
         [](auto& d) {
             // This key file can be read but holds another key, so the stored password does not
             // open with it, while the name still loads.
             std::string k(32, 'k');
             std::ofstream(d / "gamedat.key", std::ios::binary | std::ios::trunc) << k;
         },
         0, "carol", "", "password cannot be opened"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        saveWith(dir.path(), 0, 0, "carol", "hunter2");
        c.damage(dir.path());
        TestApp t(dir.path());
        ASSERT_TRUE(t.start());
        EXPECT_EQ(t.core().g_n_SoundPlayAllow, c.sound);
        EXPECT_EQ(t.core().g_str_UsernameLogin, c.user);
        EXPECT_EQ(t.core().g_str_Password, c.pass);
        EXPECT_NE(t.logText().find(c.logPart), std::string::npos) << t.logText();
        // The next save works again and reads back whole.
        t.core().g_str_Password = "again";
        // The app t is still running when u starts, so the save has to be complete on disk by the
        // time Game_Save returns.
        t.core().Game_Save();
        TestApp u(dir.path());
        ASSERT_TRUE(u.start());
        EXPECT_EQ(u.core().g_str_Password, "again");
    }
}

// A FIFO in place of either file: start-up neither waits for a writer nor
// reads it, logs the damage like any other, and the next save replaces it.
TEST(SaveFile, AFifoInPlaceOfTheSaveOrKeyFileNeitherHangsNorStopsTheStart) {
    struct Case {
        const char* file;
        int sound;
        const char* user;
        const char* logPart;
    } cases[] = {
        {"gamedat.es3", 1, "", "save file is damaged ("},
        {"gamedat.key", 0, "frank", "password cannot be opened (key file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        saveWith(dir.path(), 0, 0, "frank", "pw");
        // The path has to be free before a FIFO can be made there.
        std::filesystem::remove(dir.path() / c.file);
        hoop_test::FifoWatchdog watchdog;
        ASSERT_TRUE(watchdog.make(dir.path() / c.file));
        // Opening a FIFO for reading normally blocks until a writer comes, so the watchdog starts
        // before the app and is asked afterwards whether it fired.
        watchdog.start();
        {
            TestApp t(dir.path());
            ASSERT_TRUE(t.start());
            EXPECT_FALSE(watchdog.fired()) << "start-up waited on the FIFO";
            EXPECT_EQ(t.core().g_n_SoundPlayAllow, c.sound);
            EXPECT_EQ(t.core().g_str_UsernameLogin, c.user);
            EXPECT_EQ(t.core().g_str_Password, "");
            EXPECT_NE(t.logText().find(c.logPart), std::string::npos) << t.logText();
            // Both files have to give this same reason, besides the part of the message that
            // differs by case.
            EXPECT_NE(t.logText().find("is not a regular file"), std::string::npos) << t.logText();
            t.core().g_str_Password = "again";
            t.core().Game_Save();
        }
        TestApp u(dir.path());
        ASSERT_TRUE(u.start());
        EXPECT_EQ(u.core().g_str_Password, "again");
    }
}

TEST(SaveFile, TemporaryFilesOfKilledSavesAreGoneAfterTheNextStart) {
    TempDir dir;
    saveWith(dir.path(), 0, 1, "gina", "pw");
    // What saves killed between writing and renaming leave behind.
    for (int i = 0; i < 5; ++i) {
        // The child ends at once and is reaped, so the pid in the file names belonged to a real
        // process that is now gone. _exit keeps the child from running the test program's exit
        // handlers or flushing its buffers.
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(0);
        ::waitpid(pid, nullptr, 0);
        // Two names in each of five rounds make the 10 files that the log line has to count.
        for (const char* name : {"gamedat.es3", "gamedat.key"})
            std::ofstream(dir.path() / (std::string(name) + ".tmp-" + std::to_string(pid) + "-0-42-0"))
                << "half";
    }
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    EXPECT_EQ(t.core().g_str_UsernameLogin, "gina");
    EXPECT_NE(t.logText().find("removed 10 temporary files"), std::string::npos) << t.logText();
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    // The password still opens, so the clean-up left the real key file and save file in place.
    EXPECT_EQ(t.core().g_str_Password, "pw");
}

TEST(SaveFile, MissingKeysKeepTheirDefaultsAndOtherKeysSurviveASave) {
    TempDir dir;
    saveWith(dir.path(), 0, 0, "dave", "");
    // Rewrite the file without v7 and with an extra key of someone else's.
    {
        TestApp t(dir.path());
        ASSERT_TRUE(t.start());
    }
    auto path = dir.path() / "gamedat.es3";
    auto loaded = platform::store::KvStore::load(path);
    ASSERT_EQ(loaded.status, platform::store::LoadStatus::Loaded);
    // The checks below show that v7 holds the music setting: with it gone, music returns to 1
    // although 0 was saved, while sound stays 0.
    loaded.store.erase("v7");
    loaded.store.set("other", std::string("kept"));
    ASSERT_TRUE(loaded.store.save(path, nullptr));

    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    EXPECT_EQ(t.core().g_n_SoundPlayAllow, 0);
    EXPECT_EQ(t.core().g_n_MusicPlayAllow, 1) << "the missing key keeps its default";
    t.core().Game_Save();
    auto again = platform::store::KvStore::load(path);
    // A save has to carry over keys the app does not use and write the missing v7 again, so it
    // cannot start from an empty store.
    EXPECT_EQ(again.store.get<std::string>("other"), "kept");
    EXPECT_EQ(again.store.get<int32_t>("v7"), 1);
}

TEST(SaveFile, AFailedWriteIsLoggedAndTheAppGoesOn) {
    TempDir dir;
    // No file can be created below a path that is itself a regular file, and unlike permission
    // bits this also holds for root.
    auto blocked = dir.path() / "not-a-folder";
    std::ofstream(blocked) << "a file where the data folder should be";
    TestApp t(blocked);
    ASSERT_TRUE(t.start());
    t.core().g_str_UsernameLogin = "erin";
    t.core().Game_Save();
    // Running frames after the failed save shows that the app did not stop on it.
    t.frames(2);
    EXPECT_NE(t.logText().find("save file: write failed"), std::string::npos) << t.logText();
}

} // namespace

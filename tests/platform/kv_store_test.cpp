/*
 * Checks the key-value store in memory and through real files in a temporary folder. A store
 * becomes a header line, one "type key value" line per entry in key order, and a closing sha256
 * line. Reading answers on two levels: a wrong header, size or checksum makes the whole text
 * Damaged with an empty store, while a bad line under a good checksum is dropped and listed in
 * skipped. Saving writes a temporary file and renames it, so several tests count leftovers as well
 * as compare contents.
 */
#include "platform/store/kv_store.h"

#include "platform/crypto/sha256.h"
#include "platform/store/atomic_file.h"
#include "temp_dir.h"
#include "tests/support/fifo_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::store::KvStore;
using platform::store::LoadStatus;
using platform::store::Value;
using platform::testing::readBytes;
using platform::testing::TempDir;
using platform::testing::writeBytes;

// A file text with a correct checksum line after `body`.
std::string withChecksum(const std::string& body) {
    // The hash covers the body with its last line end but not the checksum line itself. `body` has
    // to end in "\n", or the checksum would be glued to the last entry instead of standing on its
    // own line.
    return body + "sha256 " + platform::crypto::sha256Hex(body) + "\n";
}

// The four values of the app's save file, with awkward texts.
KvStore saveFileValues() {
    KvStore s;
    // The braces pick the stored type: get() later answers for std::int32_t and for no other
    // integer width.
    s.set("v4", std::int32_t{1});
    s.set("v5", std::string("J\xC3\xBCrgen \xF0\x9F\x8F\x80"));
    s.set("v6", std::string("v1:c2VjcmV0"));
    s.set("v7", std::int32_t{0});
    return s;
}

// Compares the loaded store with the saved one as a whole, so a lost, changed or retyped entry
// fails it.
TEST(KvStore, EveryTypeAndAwkwardTextRoundTripsThroughTheFile) {
    KvStore s;
    // Aimed at the line format: line ends, tabs and backslashes would break or blur a line if
    // written raw, and a text that already looks like an escape must not turn into one.
    const std::string texts[] = {
        "",
        " leading and trailing ",
        "line\nbreak\r\nand\ttab",
        "back\\slash \\n not an escape",
        "\x01\x1f\x7f control bytes",
        std::string("nul\0inside", 10),
        "\xF0\x9F\x8F\x80 \xE6\x97\xA5\xE6\x9C\xAC",
        "\xFF\xFE not UTF-8 at all",
        "ends with a backslash\\",
    };
    // Keys go through the same texts as values, since a space or line end in a key would otherwise
    // end it early. The number stored under each is its index in the array.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        s.set("text" + std::to_string(i), texts[i]);
        s.set(texts[i].empty() ? std::string("(empty key)") : "key " + texts[i],
              std::int32_t(i)); // texts as keys too
    }
    // The truly empty key. The loop above stores its entry for the empty text under the words
    // "(empty key)", so the two do not collide.
    s.set("", std::string("empty key"));
    s.set("i32min", std::numeric_limits<std::int32_t>::min());
    s.set("i32max", std::numeric_limits<std::int32_t>::max());
    s.set("i64min", std::numeric_limits<std::int64_t>::min());
    s.set("i64max", std::numeric_limits<std::int64_t>::max());
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
    s.set("f.tenth", 0.1f);
    s.set("f.negzero", -0.f);
    s.set("f.max", std::numeric_limits<float>::max());
    s.set("f.denorm", std::numeric_limits<float>::denorm_min());
    s.set("f.inf", -std::numeric_limits<float>::infinity());
    s.set("yes", true);
    s.set("no", false);

    TempDir dir;
    std::string error;
    // A fatal check, since loading after a failed save would only report a second, misleading
    // failure.
    ASSERT_TRUE(s.save(dir / "gamedat.es3", &error)) << error;
    const auto loaded = KvStore::load(dir / "gamedat.es3");
    ASSERT_EQ(loaded.status, LoadStatus::Loaded) << loaded.reason;
    EXPECT_TRUE(loaded.skipped.empty());
    EXPECT_EQ(loaded.store, s);
    // -0 and 0 compare equal as floats, so the store comparison above cannot notice a lost sign.
    EXPECT_TRUE(std::signbit(*loaded.store.get<float>("f.negzero")));
}

// Kept apart from the round trip test because NaN is unequal to itself, so comparing whole stores
// would fail even when nothing was lost. It goes through serialize() and parse() without touching
// the disk.
TEST(KvStore, NanSurvivesTheFile) {
    KvStore s;
    s.set("f", std::numeric_limits<float>::quiet_NaN());
    const auto loaded = KvStore::parse(s.serialize());
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_TRUE(std::isnan(*loaded.store.get<float>("f")));
}

// A value is never converted on reading: the int32 1 under "v4" is neither an int64 1 nor true.
// Asking for another type and asking for an absent key give the same nullopt.
TEST(KvStore, TypedGetAnswersOnlyForThePresentType) {
    KvStore s = saveFileValues();
    EXPECT_EQ(s.get<std::int32_t>("v4"), 1);
    EXPECT_EQ(s.get<std::int64_t>("v4"), std::nullopt);
    EXPECT_EQ(s.get<bool>("v4"), std::nullopt);
    EXPECT_EQ(s.get<std::string>("v4"), std::nullopt);
    EXPECT_EQ(s.get<std::int32_t>("v8"), std::nullopt);
    // Setting an existing key replaces value and type together, so the old int32 is gone and the
    // key is still listed once.
    s.set("v4", std::string("now a text"));
    EXPECT_EQ(s.get<std::int32_t>("v4"), std::nullopt);
    EXPECT_EQ(s.get<std::string>("v4"), "now a text");
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"v4", "v5", "v6", "v7"}));
    EXPECT_TRUE(s.erase("v6"));
    // The result tells whether something was removed, so a second erase of the same key is false
    // and the size stays at three.
    EXPECT_FALSE(s.erase("v6"));
    EXPECT_EQ(s.size(), 3u);
}

// A first start has no file yet. That must stay distinct from Damaged, so the status differs and
// the reason is empty.
TEST(KvStore, MissingFileGivesNoValuesAndNoComplaint) {
    TempDir dir;
    const auto r = KvStore::load(dir / "gamedat.es3");
    EXPECT_EQ(r.status, LoadStatus::Missing);
    EXPECT_TRUE(r.reason.empty());
    EXPECT_TRUE(r.store.empty());
}

// Runs from the empty text up to the text short of just its final line end. None of these may
// yield a partial store, not even those that still hold complete entry lines.
TEST(KvStore, EveryTruncationOfAFileIsDamagedAndGivesNoValues) {
    const std::string text = saveFileValues().serialize();
    for (std::size_t size = 0; size < text.size(); ++size) {
        const auto r = KvStore::parse(std::string_view(text).substr(0, size));
        EXPECT_EQ(r.status, LoadStatus::Damaged) << size;
        EXPECT_FALSE(r.reason.empty());
        EXPECT_TRUE(r.store.empty()) << size;
    }
}

// Flipping the lowest bit changes the byte for certain and often leaves a well-formed line: '1'
// (0x31) becomes '0' (0x30), so "i32 v4 1" reads "i32 v4 0". Only the checksum can tell. The loop
// also covers the header and the checksum line.
TEST(KvStore, AnyAlteredByteMakesTheWholeFileDamaged) {
    const std::string text = saveFileValues().serialize();
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string altered = text;
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        const auto r = KvStore::parse(altered);
        EXPECT_EQ(r.status, LoadStatus::Damaged) << i;
        EXPECT_TRUE(r.store.empty()) << i;
    }
}

TEST(KvStore, OtherDamageIsReportedWithAReason) {
    const std::string good = saveFileValues().serialize();
    std::string crlf;
    for (char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Each pair is a file text and a piece that its reason must contain. The wrong version and the
    // foreign header carry correct checksums, so that the header check is what refuses them and
    // not the checksum.
    const std::pair<std::string, const char*> cases[] = {
        {"", "empty"},
        {good + "i32 extra 1\n", "checksum line"},      // something appended after the checksum
        {good.substr(0, good.size() - 1), "cut short"}, // final line end lost
        {crlf, "checksum"},                             // line ends converted
        {withChecksum("HOOPKV 2\ni32 v4 1\n"), "version '2'"},
        {withChecksum("GAMEDAT\ni32 v4 1\n"), "not a save file"},
        {std::string(KvStore::kMaxFileSize + 1, 'x'), "larger than"},
    };
    for (const auto& [text, reason] : cases) {
        const auto r = KvStore::parse(text);
        EXPECT_EQ(r.status, LoadStatus::Damaged) << reason;
        EXPECT_NE(r.reason.find(reason), std::string::npos) << r.reason;
        EXPECT_TRUE(r.store.empty());
    }
}

// With a matching checksum the lines are what the writer meant, so a line this reader cannot use
// costs that one entry and not the file.
TEST(KvStore, BadLinesInAnIntactFileAreSkippedAndTheRestIsKept) {
    const std::string body = "HOOPKV 1\n"
                             "i32 v4 0\n"
                             "i16 short 1\n"        // unknown type
                             "i32 big 2147483648\n" // out of range
                             "i32 plus +1\n"
                             "bool flag yes\n"
                             "f32 f 1,5\n"
                             "str bad\\q escape\n"
                             "str raw\tbyte x\n"
                             "str novalue\n" // no separator before the value
                             "\n"
                             "str v5 alice\n"
                             "i32 v4 1\n"; // given twice: the last one wins
    const auto r = KvStore::parse(withChecksum(body));
    ASSERT_EQ(r.status, LoadStatus::Loaded) << r.reason;
    EXPECT_EQ(r.store.keys(), (std::vector<std::string>{"v4", "v5"}));
    EXPECT_EQ(r.store.get<std::int32_t>("v4"), 1);
    EXPECT_EQ(r.store.get<std::string>("v5"), "alice");
    ASSERT_EQ(r.skipped.size(), 10u);
    EXPECT_NE(r.skipped[0].find("line 3: unknown type 'i16'"), std::string::npos) << r.skipped[0];
    EXPECT_NE(r.skipped[1].find("line 4"), std::string::npos) << r.skipped[1];
    EXPECT_NE(r.skipped[9].find("given again"), std::string::npos) << r.skipped[9];
}

// Saves once over foreign content and once over its own output, with a changed value in between so
// that a second save that did nothing would show.
TEST(KvStore, SaveReplacesTheFileWholeWithOwnerOnlyAccessAndNoLeftovers) {
    TempDir dir;
    const auto file = dir / "gamedat.es3";
    writeBytes(file, "an older file of any content");
    KvStore s = saveFileValues();
    std::string error;
    ASSERT_TRUE(s.save(file, &error)) << error;
    s.set("v7", std::int32_t{1});
    ASSERT_TRUE(s.save(file, &error)) << error;

    EXPECT_EQ(readBytes(file), s.serialize());
    EXPECT_EQ(KvStore::load(file).store, s);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.entryCount(), 1u); // no temporary file left behind
}

TEST(KvStore, FailedSaveReportsWhyAndLeavesTheTargetAlone) {
    TempDir dir;
    const KvStore s = saveFileValues();
    std::string error;

    // save() does not create missing parent folders, and the error names the path.
    EXPECT_FALSE(s.save(dir / "no-such-folder" / "gamedat.es3", &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;

    // A folder in the way of the file: the rename fails after the temporary
    // file was written, which must be cleaned up.
    const auto blocked = dir / "gamedat.es3";
    // The inner folder makes the obstacle non-empty, and its survival below shows that the save
    // removed nothing to make room.
    std::filesystem::create_directories(blocked / "inside");
    error.clear();
    EXPECT_FALSE(s.save(blocked, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    EXPECT_EQ(dir.entryCount(), 1u);

    // Something exists at the path, so this is Damaged and not Missing.
    const auto r = KvStore::load(blocked);
    EXPECT_EQ(r.status, LoadStatus::Damaged);
    EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, which would hang
// the app at start. The watchdog has to run before load() so that a blocked open shows up as a
// failed check.
TEST(KvStore, AFifoIsRefusedAsDamagedWithoutWaitingForAWriter) {
    TempDir dir;
    const auto file = dir / "gamedat.es3";
    hoop_test::FifoWatchdog watchdog;
    ASSERT_TRUE(watchdog.make(file));
    watchdog.start();
    const auto r = KvStore::load(file);
    EXPECT_FALSE(watchdog.fired()) << "load waited for a writer on the FIFO";
    EXPECT_EQ(r.status, LoadStatus::Damaged);
    EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
    EXPECT_TRUE(r.store.empty());

    // A save replaces it with an ordinary file.
    std::string error;
    ASSERT_TRUE(saveFileValues().save(file, &error)) << error;
    EXPECT_EQ(KvStore::load(file).status, LoadStatus::Loaded);
}

// A pid that no process has: that of a child that has ended.
pid_t endedPid() {
    // Until the parent has waited for it, an ended child remains as a zombie and its pid still
    // counts as in use, so the wait comes before the return.
    const pid_t pid = ::fork();
    // _exit() skips exit handlers and the flushing of buffers, which the child shares with the
    // test program and must not run twice.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// The number after ".tmp-" is the pid of the writer. Leftovers of an ended process go at once,
// those of this process once they are old enough.
TEST(KvStore, TemporaryFilesOfKilledSavesAreRemovedAndLiveOnesKept) {
    using platform::store::removeStaleTemporaries;
    TempDir dir;
    const auto file = dir / "gamedat.es3";
    const std::string dead = std::to_string(endedPid());
    const std::string mine = std::to_string(::getpid());
    const auto put = [&](const std::string& name) { writeBytes(dir / name, "half a save"); };
    put("gamedat.es3.tmp-" + dead + "-0-123-0");
    put("gamedat.es3.tmp-" + dead + "-7-456-2");
    put("gamedat.es3.tmp-" + mine + "-0-1-0");   // a write of this process may be going on
    put("gamedat.es3.tmp-" + mine + "-1-1-0");   // ... but not for a minute
    put("gamedat.es3.tmp-notes");                // not a name the writer gives
    put("gamedat.key.tmp-" + dead + "-0-123-0"); // another file's
    writeBytes(file, saveFileValues().serialize());
    // Well past the minute named above, so the file counts as abandoned although its process is
    // alive.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::filesystem::last_write_time(dir / ("gamedat.es3.tmp-" + mine + "-1-1-0"), old);

    // Two of the ended process and the aged one of this process. Seven entries minus these three
    // leave the four counted below, the save file itself among them.
    EXPECT_EQ(removeStaleTemporaries(file), 3u);
    EXPECT_TRUE(std::filesystem::exists(dir / ("gamedat.es3.tmp-" + mine + "-0-1-0")));
    EXPECT_TRUE(std::filesystem::exists(dir / "gamedat.es3.tmp-notes"));
    EXPECT_TRUE(std::filesystem::exists(dir / ("gamedat.key.tmp-" + dead + "-0-123-0")));
    EXPECT_EQ(KvStore::load(file).store, saveFileValues());
    EXPECT_EQ(dir.entryCount(), 4u);
    // A missing folder simply has nothing to remove and is no error.
    EXPECT_EQ(removeStaleTemporaries(dir / "no-such-folder" / "gamedat.es3"), 0u);

    // A failed save clears what killed saves left, too.
    writeBytes(dir / ("gamedat.es3.tmp-" + dead + "-9-9-0"), "half a save");
    // The save file has to go first, as a folder cannot be created under a name that is taken.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "inside"); // the rename will fail
    std::string error;
    EXPECT_FALSE(saveFileValues().save(file, &error));
    EXPECT_FALSE(std::filesystem::exists(dir / ("gamedat.es3.tmp-" + dead + "-9-9-0")));
}

TEST(KvStore, SizeLimitHoldsOnBothSides) {
    TempDir dir;
    KvStore s;
    // The value alone fills the limit, so the header, the key and the checksum line push the text
    // over it.
    s.set("huge", std::string(KvStore::kMaxFileSize, 'x'));
    std::string error;
    EXPECT_FALSE(s.save(dir / "gamedat.es3", &error));
    EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
    // The size is refused before anything reaches the folder, so there is not even a temporary
    // file.
    EXPECT_EQ(dir.entryCount(), 0u);

    // A file over the limit is refused even when it is otherwise intact.
    const std::string big =
        withChecksum("HOOPKV 1\nstr huge " + std::string(KvStore::kMaxFileSize, 'x') + "\n");
    writeBytes(dir / "big.es3", big);
    const auto r = KvStore::load(dir / "big.es3");
    EXPECT_EQ(r.status, LoadStatus::Damaged);
    EXPECT_TRUE(r.store.empty());
}

// Fixes the exact text, so a change of format that still round-trips fails here. Keys are set as
// b, a, c and written as a, b, c. The space inside "b key" becomes \s because a plain space ends
// the key, while the value runs to the line end and keeps its space.
TEST(KvStore, FileTextIsReadableAndSortedByKey) {
    KvStore s;
    s.set("b key", std::string("two words"));
    s.set("a", 2.5f);
    s.set("c", true);
    const std::string text = s.serialize();
    const std::string body = "HOOPKV 1\nf32 a 2.5\nstr b\\skey two words\nbool c true\n";
    EXPECT_EQ(text, withChecksum(body));
}

} // namespace

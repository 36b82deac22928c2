// The typed key-value save file.
//
// File layout (UTF-8 text, "\n" line ends):
//
//     HOOPKV 1
//     i32 v4 1
//     str v5 alice
//     sha256 <64 lower-case hex digits>
//
// The first line names the format and its version. Each value line is
// "<type> <key> <value>", with type one of i32, i64, f32, bool, str. Keys and
// string values are escaped: "\\" for a backslash, "\n", "\r", "\t", "\s" for
// a space (keys only; in values a space is written as it is) and "\xHH" for
// any other control byte; all other bytes, UTF-8 included, are written as
// they are, so any byte string round-trips. Numbers are in the invariant form;
// floats with the shortest digits that read back to the same value. Lines are
// sorted by key. The last line is the SHA-256 of every byte before it.
//
// Damage: a file that is over 1 MiB, lacks the checksum line, fails the
// checksum or has an unknown first line is damaged as a whole and yields no
// values at all (the caller's defaults apply), never half-read ones. Inside a
// file whose checksum passes, a line with an unknown type or an unreadable key
// or value is skipped and the reason listed; a key given twice keeps its last
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform::store {

using Value = std::variant<std::int32_t, std::int64_t, float, bool, std::string>;

template <class T>
concept StoredType = std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>;

struct LoadResult;

class KvStore {
public:
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;

    // Reads the file at `path`. Never throws; see LoadResult for the outcome.
    static LoadResult load(const std::filesystem::path& path);

    // Writes every value to `path` in one step (temporary file, flush, rename,
    // mode 0600). On failure returns false with the reason in `*error` (when
    // not null) and leaves any old file as it was. Refuses to write more than
    // kMaxFileSize bytes, since such a file would not load.
    bool save(const std::filesystem::path& path, std::string* error) const;

    // The whole file text as save would write it.
    std::string serialize() const;
    // Reads a file text; what load does after reading the file.
    static LoadResult parse(std::string_view text);

    // Sets or replaces the value of `key` (its type may change). Spell the
    // type out for numbers: set("v4", std::int32_t{1}), set("t", 2.5f).
    void set(std::string_view key, Value value);

    // The value of `key` if it is present and holds a T, else nullopt.
    template <StoredType T> std::optional<T> get(std::string_view key) const {
        const Value* v = find(key);
        if (!v) return std::nullopt;
        if (const T* p = std::get_if<T>(v)) return *p;
        return std::nullopt;
    }

    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    bool erase(std::string_view key);
    std::vector<std::string> keys() const; // sorted
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }

    friend bool operator==(const KvStore&, const KvStore&) = default;

private:
    std::map<std::string, Value, std::less<>> values_;
};

enum class LoadStatus {
    Missing, // no file: defaults apply, nothing to report
    Loaded,  // read; `skipped` may still list lines that were left out
    Damaged, // unreadable or failed its checks: no values, `reason` says why
};

struct LoadResult {
    LoadStatus status = LoadStatus::Missing;
    std::string reason;               // why the file is damaged; empty otherwise
    std::vector<std::string> skipped; // one text per line left out of a loaded file
    KvStore store;                    // the values read (empty unless Loaded)
};

} // namespace platform::store

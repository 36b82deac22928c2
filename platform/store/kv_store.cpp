/*
 * Keeps typed values under text keys and moves them to and from a line-based save file: a header,
 * one line per entry and a SHA-256 line over everything before it. save serializes and hands the
 * text to the atomic writer; load reads a regular file into memory and hands it to parse. Size,
 * checksum and header are checked before any entry, and a failure there condemns the whole file,
 * while a bad entry line is only skipped with a note. Writer and reader share the type names and
 * escape rules, so both sides must change together.
 */
#include "platform/store/kv_store.h"

#include "platform/crypto/sha256.h"
#include "platform/store/atomic_file.h"
#include "platform/store/regular_file.h"
#include "platform/text/hex.h"
#include "platform/text/invariant_number.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <unistd.h>

namespace platform::store {
namespace {

constexpr std::string_view kHeader = "HOOPKV 1";
// Must stay the beginning of kHeader, since parse uses it to tell another format version from a
// foreign file.
constexpr std::string_view kHeaderWord = "HOOPKV ";
constexpr std::string_view kChecksumWord = "sha256 ";
// SHA-256 gives 32 bytes, written as two hex digits each.
constexpr std::size_t kChecksumHexSize = 64;

// Type tags, in the order of the Value alternatives.
constexpr std::array<std::string_view, 5> kTypeNames = {"i32", "i64", "f32", "bool", "str"};

// Keeps every entry on one line and every key free of spaces, because the first two spaces of a
// line divide it. The key "best score" becomes "best\sscore", while in a value the space stays as
// it is.
std::string escape(std::string_view raw, bool isKey) {
    std::string out;
    out.reserve(raw.size());
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case ' ': out += isKey ? "\\s" : " "; break;
        default:
            // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the file.
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                text::appendHexByte(out, c, text::HexCase::Upper);
            } else {
                out += ch;
            }
        }
    }
    return out;
}

// The inverse of escape; nullopt for an unknown escape or a raw control byte,
// neither of which escape ever writes.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if (ch != '\\') {
            out += ch;
            continue;
        }
        // A backslash as the last character has nothing to escape and makes the text unreadable.
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        case 'x': {
            // i stands on the 'x', so both digits exist only if i + 2 is a valid index. In "\x1F"
            // i is 1 and the size 4, so index 3 is still inside.
            if (i + 2 >= text.size()) return std::nullopt;
            const int byte = text::hexByteValue(text[i + 1], text[i + 2]);
            if (byte < 0) return std::nullopt;
            out += static_cast<char>(byte);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// The text does not carry its type; parseValue can read it back only with the type name that
// serialize writes in front.
std::string formatValue(const Value& value) {
    struct Visitor {
        std::string operator()(std::int32_t v) const { return text::formatInt(v); }
        std::string operator()(std::int64_t v) const { return text::formatInt(v); }
        std::string operator()(float v) const {
            // Shortest text that reads back to the same float; no locale involved.
            std::array<char, 32> buf{};
            // The shortest form of any float fits easily in 32 characters, so the error code needs
            // no look.
            const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
            return std::string(buf.data(), res.ptr);
        }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return escape(v, false); }
    };
    return std::visit(Visitor{}, value);
}

std::optional<float> parseStoredFloat(std::string_view text) {
    // The writer's own output: shortest digits, or "inf", "-inf", "nan".
    if (text.empty() || text.front() == '+') return std::nullopt;
    float v = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, v, std::chars_format::general);
    // Requiring ptr to reach the end refuses "1.5x", although 1.5 was read; "1e99" is out of range
    // for a float and fails through ec.
    if (ec != std::errc{} || ptr != last) return std::nullopt;
    return v;
}

// Reads the value text of a line of type `typeIndex`.
std::optional<Value> parseValue(std::size_t typeIndex, std::string_view text) {
    // The case numbers are positions in kTypeNames. parse has already turned away unknown names,
    // so the default case is "str".
    switch (typeIndex) {
    case 0:
        if (auto v = text::parseIntStrict(text)) return Value(*v);
        return std::nullopt;
    case 1:
        if (auto v = text::parseInt64Strict(text)) return Value(*v);
        return std::nullopt;
    case 2:
        if (auto v = parseStoredFloat(text)) return Value(*v);
        return std::nullopt;
    case 3:
        if (text == "true") return Value(true);
        if (text == "false") return Value(false);
        return std::nullopt;
    default:
        if (auto v = unescape(text)) return Value(std::move(*v));
        return std::nullopt;
    }
}

bool isLowerHex(std::string_view s) {
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// No entries are added to the result, so nothing from a damaged file reaches the caller as a
// value.
LoadResult damaged(std::string reason) {
    LoadResult r;
    r.status = LoadStatus::Damaged;
    r.reason = std::move(reason);
    return r;
}

} // namespace

// The lookup works on the view, so a key string is made only for a new entry. An existing key
// takes the new value even when its type differs.
void KvStore::set(std::string_view key, Value value) {
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

// The pointer leads to the stored value itself: setting the same key changes what it shows, and
// erasing that key leaves it dangling.
const Value* KvStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool KvStore::erase(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

// The keys are copies, so a caller may erase entries while walking the list.
std::vector<std::string> KvStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_)
        out.push_back(key);
    return out;
}

std::string KvStore::serialize() const {
    std::string body(kHeader);
    body += '\n';
    for (const auto& [key, value] : values_) {
        body += kTypeNames[value.index()];
        body += ' ';
        body += escape(key, true);
        body += ' ';
        body += formatValue(value);
        body += '\n';
    }
    // Taken after the last entry's line break and before the checksum line is added, which is
    // exactly the part that parse cuts out as body.
    const std::string checksum = crypto::sha256Hex(body);
    body += kChecksumWord;
    body += checksum;
    body += '\n';
    return body;
}

LoadResult KvStore::parse(std::string_view text) {
    if (text.size() > kMaxFileSize)
        return damaged("file is larger than " + std::to_string(kMaxFileSize) + " bytes");
    if (text.empty()) return damaged("file is empty");
    if (text.back() != '\n') return damaged("file is cut short (no line end after the checksum)");

    // The checksum line is the last line; it covers every byte before it.
    const std::string_view withoutEnd = text.substr(0, text.size() - 1);
    // For an empty store the text is "HOOPKV 1", a line break and the checksum line: lastBreak is
    // 8, checksumStart is 9 and body is the first nine bytes.
    const std::size_t lastBreak = withoutEnd.rfind('\n');
    const std::size_t checksumStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    const std::string_view checksumLine = withoutEnd.substr(checksumStart);
    const std::string_view body = text.substr(0, checksumStart);
    if (checksumLine.substr(0, kChecksumWord.size()) != kChecksumWord ||
        checksumLine.size() != kChecksumWord.size() + kChecksumHexSize ||
        !isLowerHex(checksumLine.substr(kChecksumWord.size()))) {
        return damaged("file is cut short or altered (no checksum line at the end)");
    }
    // Checked ahead of the header, so an unsupported version is reported only for a file whose
    // content matches its checksum.
    if (crypto::sha256Hex(body) != checksumLine.substr(kChecksumWord.size())) {
        return damaged("checksum does not match the content");
    }

    // In a file with nothing but a checksum line, body is empty and headerEnd is npos. The empty
    // header is then refused below, so headerEnd + 1 is used only when a line break was found.
    const std::size_t headerEnd = body.find('\n');
    const std::string_view header = body.substr(0, headerEnd);
    if (header != kHeader) {
        if (header.substr(0, kHeaderWord.size()) == kHeaderWord) {
            return damaged("unsupported format version '" + escape(header.substr(kHeaderWord.size()), false) +
                           "'");
        }
        return damaged("not a save file (unknown first line)");
    }

    LoadResult result;
    result.status = LoadStatus::Loaded;
    std::size_t lineNumber = 1;
    for (std::size_t pos = headerEnd + 1; pos < body.size();) {
        const std::size_t end = body.find('\n', pos);
        const std::string_view line = body.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const auto skip = [&](const std::string& why) {
            result.skipped.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };

        const std::size_t typeEnd = line.find(' ');
        // Only the first two spaces divide the line, so "str name Ann Lee" has the value "Ann
        // Lee". A line that ends right after the second space has an empty value, which is valid
        // for a str.
        const std::size_t keyEnd = typeEnd == std::string_view::npos ? typeEnd : line.find(' ', typeEnd + 1);
        if (keyEnd == std::string_view::npos) {
            skip("not of the form '<type> <key> <value>'");
            continue;
        }
        const std::string_view typeName = line.substr(0, typeEnd);
        const std::string_view keyText = line.substr(typeEnd + 1, keyEnd - typeEnd - 1);
        const std::string_view valueText = line.substr(keyEnd + 1);

        std::size_t typeIndex = 0;
        while (typeIndex < kTypeNames.size() && kTypeNames[typeIndex] != typeName)
            ++typeIndex;
        if (typeIndex == kTypeNames.size()) {
            skip("unknown type '" + escape(typeName, false) + "'");
            continue;
        }
        std::optional<std::string> key = unescape(keyText);
        if (!key) {
            // The note shows the key in escaped form, since the rejected text may hold raw control
            // bytes.
            skip("unreadable key '" + escape(keyText, false) + "'");
            continue;
        }
        std::optional<Value> value = parseValue(typeIndex, valueText);
        if (!value) {
            skip("unreadable " + std::string(typeName) + " value for key '" + escape(*key, true) + "'");
            continue;
        }
        // Unlike the other notes, this one drops nothing: the set below still runs and replaces
        // the earlier value.
        if (result.store.contains(*key))
            skip("key '" + escape(*key, true) + "' given again; the last value is kept");
        result.store.set(*key, std::move(*value));
    }
    return result;
}

LoadResult KvStore::load(const std::filesystem::path& path) {
    const OpenedFile file = openRegularFile(path);
    switch (file.status) {
    case OpenStatus::Missing: return LoadResult{};
    case OpenStatus::NotRegular: return damaged(path.string() + " is not a regular file");
    case OpenStatus::Failed:
        return damaged("cannot " + std::string(file.step) + " " + path.string() + ": " +
                       std::strerror(file.errorNumber));
    case OpenStatus::Opened: break;
    }
    const int fd = file.fd.get();
    const struct stat& st = file.info;
    // Tested before the buffer is made, which limits the allocation to one byte over the maximum.
    // parse tests the size again, as the file may have grown since.
    if (st.st_size > static_cast<off_t>(kMaxFileSize)) {
        return damaged("file is larger than " + std::to_string(kMaxFileSize) + " bytes");
    }

    // One byte more than fstat said, so a file that grew meanwhile reads as
    // cut short and fails its checksum rather than passing half-read.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    // For an unchanged file of 100 bytes the buffer has 101: the reads bring 100, and the next one
    // returns 0 and ends the loop.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return damaged("cannot read " + path.string() + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // The unused rest must go, because parse expects the last byte to be the line break after the
    // checksum.
    text.resize(got);
    return parse(text);
}

bool KvStore::save(const std::filesystem::path& path, std::string* error) const {
    const std::string text = serialize();
    // The same limit applies when loading, so a store too large to be read back is refused here
    // and the existing file stays untouched.
    if (text.size() > kMaxFileSize) {
        if (error) *error = "save file would be " + std::to_string(text.size()) + " bytes, over the limit";
        return false;
    }
    // Mode 0600 lets only the file's owner read and write it.
    return writeFileAtomically(path, text, 0600, error);
}

} // namespace platform::store

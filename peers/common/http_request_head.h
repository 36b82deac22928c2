// The head of an HTTP/1.1 request (request line and header fields, up to the
// blank line), read strictly from the front of a connection's buffer: what a
// server needs to frame the body and the connection, and the fields as sent.
// Each server gives its own limits and the status it answers a too large
// head with; the rest of the grammar is the same for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace peers {

struct HttpHeadRules {
    // From the request line to the blank line (empty lines before the request
    // line, which are allowed, do not count).
    std::size_t maxHeadBytes = 8 * 1024;
    // Distinct field names; 0 for no limit other than the head's size.
    std::size_t maxFields = 64;
    // A longer Content-Length is refused with 413.
    std::size_t maxBodyBytes = 64 * 1024;
    // What a head over maxHeadBytes or maxFields is answered with.
    int tooLargeStatus = 431;
    // Take an absolute-form target ("http://host/path") as its path; without
    // this only the origin form ("/path") is taken.
    bool acceptAbsoluteForm = false;
};

struct HttpRequestHead {
    std::string method;
    // The origin form: the path and the query as sent, escapes kept (an
    // accepted absolute-form target is cut to its path).
    std::string target;
    // Names in lower case; a field sent twice has its values joined by ", ".
    std::map<std::string, std::string> fields;
    std::uint64_t contentLength = 0;
    bool keepAlive = true; // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "keep-alive"
    bool expectContinue = false;

    const std::string* field(const std::string& lowerName) const;
    // The target before "?", and after it (empty without a "?").
    std::string_view path() const;
    std::string_view query() const;
};

struct HttpHeadRead {
    enum class Outcome { Incomplete, Complete, Refused };
    Outcome outcome = Outcome::Incomplete;
    HttpRequestHead head; // when Complete
    // When Complete: the bytes the head takes at the front of the buffer,
    // the blank lines before it and the blank line after it included.
    std::size_t length = 0;
    // When Refused: 400 malformed, 413 a body over the limit, tooLargeStatus,
    // 501 a transfer coding (only Content-Length bodies are read), 505
    // another version; and a line that says why.
    int status = 0;
    std::string message;
};

HttpHeadRead readHttpRequestHead(std::string_view buffer, const HttpHeadRules& rules);

// HTTP's text rules, for the other readers of header-like text (the web
// server's multipart parts): ASCII case folding, and the optional white
// space (spaces and tabs) trimmed from both ends.
char asciiLower(char c);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string_view trimOptionalWhitespace(std::string_view s);

} // namespace peers

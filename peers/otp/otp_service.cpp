/*
 * Turns one request into one reply. handle() picks the endpoint by exact path, or by the "/wa/"
 * prefix for the page; each endpoint then checks size, form and credentials before it touches the
 * session book. The usual course is openSession, which hands out a link, then page, where a number
 * is tied to the session and the password shown, then checkPassword, which verifies the hash.
 * checkVerified later tells another server whether a number passed recently. The session state
 * lives in the SessionBook, not here.
 */
#include "peers/otp/otp_service.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <optional>

#include "peers/otp/page.h"
#include "peers/otp/url_form.h"
#include "platform/crypto/sha256.h"

namespace otp {
namespace {

using nlohmann::json;

// Result codes. The app looks for the texts "100" and "200" anywhere in a
// password check's reply, so no other reply of that script may contain them:
// messages here carry no digits.
constexpr const char* kOk = "100";
constexpr const char* kNotVerified = "200";
constexpr const char* kBadCredentials = "300";
constexpr const char* kBadRequest = "400";
constexpr const char* kBusy = "503";

// Compact, ASCII-only output. Text that comes from a request may hold invalid UTF-8, on which
// dump() would throw by default; the replace handler substitutes it instead.
Reply jsonReply(int status, const json& body) {
    return {status, "application/json", body.dump(-1, ' ', true, json::error_handler_t::replace)};
}

Reply failure(int status, const char* result, const std::string& message) {
    return jsonReply(status, {{"Result", result}, {"Message", message}});
}

// An empty expected value matches nothing, so an unset credential cannot be met by an empty field.
// The sizes are compared first because CRYPTO_memcmp reads the same count from both; its time does
// not depend on where the bytes differ.
bool sameSecret(const std::string& given, const std::string& expected) {
    return !expected.empty() && given.size() == expected.size() &&
           CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

// Only `text` is lowered, so `prefix` must be given in lower case. A prefix match lets parameters
// follow, as in "application/x-www-form-urlencoded; charset=utf-8".
bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The shape of the ids that open() makes: randomHex(16) gives 32 lower-case hex characters. Upper
// case is refused.
bool isSessionId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The form of a POST, or the reply that refuses it.
std::optional<FormFields> readForm(const Request& request, Reply& refusal) {
    if (request.body.size() > kMaxBodyBytes) {
        refusal = failure(413, kBadRequest, "request too large");
        return std::nullopt;
    }
    // A request without a content type is accepted and parsed as a form; only a different type
    // that is actually stated is refused.
    if (!request.contentType.empty() &&
        !startsWithNoCase(request.contentType, "application/x-www-form-urlencoded")) {
        refusal = failure(415, kBadRequest, "expected a URL-encoded form");
        return std::nullopt;
    }
    auto form = parseUrlForm(request.body);
    if (!form) refusal = failure(400, kBadRequest, "malformed form");
    return form;
}

Reply html(int status, std::string body) { return {status, "text/html; charset=utf-8", std::move(body)}; }

} // namespace

Service::Service(SessionBook& sessions, Credentials credentials)
    : sessions_(sessions), credentials_(std::move(credentials)) {}

Reply Service::handle(const Request& request) {
    const std::string& path = request.path;
    const bool post = request.method == "POST";
    if (path == "/v1.7/auth_smart.php" || path == "/v1.7/enquiry_smart.php" || path == "/check/verified") {
        if (!post) return failure(405, kBadRequest, "use POST");
        if (path == "/v1.7/auth_smart.php") return openSession(request);
        if (path == "/v1.7/enquiry_smart.php") return checkPassword(request);
        return checkVerified(request);
    }
    constexpr std::string_view kPage = "/wa/";
    // Everything after the prefix is taken as the session id, further slashes included; page()
    // rejects what does not have the shape of an id.
    if (path.compare(0, kPage.size(), kPage) == 0 && (post || request.method == "GET"))
        return page(request, path.substr(kPage.size()));
    return failure(404, kBadRequest, "not found");
}

Reply Service::openSession(const Request& request) {
    Reply refusal;
    const auto form = readForm(request, refusal);
    if (!form) return refusal;
    const std::string* appId = findField(*form, "AppID");
    const std::string* secret = findField(*form, "SecretKey");
    if (!appId || !secret) return failure(400, kBadRequest, "AppID and SecretKey are required");
    // One answer for either mismatch, so the reply does not tell which of the two values was
    // wrong.
    if (!sameSecret(*appId, credentials_.appId) || !sameSecret(*secret, credentials_.secretKey))
        return failure(403, kBadCredentials, "unknown AppID or wrong SecretKey");
    const auto session = sessions_.open();
    if (!session) return failure(503, kBusy, "too many open sessions, try again later");
    // Escaped in two layers: the message as a query value here, then the whole link again in the
    // reply. The receiver has to undo the outer layer once before it opens the link.
    const std::string link = base_ + "wa/" + session->id + "?text=" + percentEscape(session->message);
    return jsonReply(200, {{"Result", kOk},
                           {"SessionID", session->id},
                           {"UserSideRefNo", session->reference},
                           {"WhatsAppLink", percentEscape(link)}});
}

Reply Service::checkPassword(const Request& request) {
    Reply refusal;
    const auto form = readForm(request, refusal);
    if (!form) return refusal;
    const std::string* appId = findField(*form, "AppID");
    const std::string* sessionId = findField(*form, "SessionID");
    const std::string* hashed = findField(*form, "HashedOTP");
    if (!appId || !sessionId || !hashed)
        return failure(400, kBadRequest, "AppID, SessionID and HashedOTP are required");
    if (!sameSecret(*appId, credentials_.appId)) return failure(403, kBadCredentials, "unknown AppID");
    const CheckOutcome outcome = sessions_.check(*sessionId, *hashed);
    // A failed check is still HTTP 200; the outcome is in Result, and Message gives the reason.
    // The texts of describe() reach the app here, so they must stay free of digits.
    if (outcome.result != CheckResult::Verified)
        return jsonReply(200, {{"Result", kNotVerified}, {"Message", std::string(describe(outcome.result))}});
    // The hash covers the prefix directly followed by the number in its normalised form, digits
    // without a plus sign. Whoever compares it must join the same two texts.
    return jsonReply(
        200, {{"Result", kOk},
              {"MSISDN", outcome.number},
              {"HashedMSISDN", platform::crypto::sha256Hex(credentials_.hashPrefix + outcome.number)}});
}

Reply Service::page(const Request& request, const std::string& sessionId) {
    // Text that is not shaped like an id gets the same 404 as an id the book does not know.
    const auto view = isSessionId(sessionId) ? sessions_.view(sessionId) : std::nullopt;
    if (!view) return html(404, closedPage("No such request."));
    if (!view->live) return html(410, closedPage("This request is closed or has expired."));
    if (request.method == "GET") return html(200, numberPage(sessionId, view->message));

    Reply refusal;
    const auto form = readForm(request, refusal);
    const std::string* number = form ? findField(*form, "number") : nullptr;
    if (!number) return html(400, numberPage(sessionId, view->message, "Enter your mobile number."));
    // The book was unlocked after view(), so the session may have expired or been verified
    // meanwhile. send() tests it again, and the default case below reports such a change.
    const SendOutcome sent = sessions_.send(sessionId, *number);
    switch (sent.result) {
    case SendResult::Sent:
        // Sent is returned only after the same text was normalised successfully, so the optional
        // holds a value here.
        return html(200, passwordPage(*normaliseNumber(*number), sent.reference, sent.password));
    case SendResult::BadNumber:
    case SendResult::OtherNumber:
        return html(400, numberPage(sessionId, view->message, std::string(describe(sent.result)) + "."));
    default: return html(410, closedPage(std::string(describe(sent.result)) + "."));
    }
}

Reply Service::checkVerified(const Request& request) {
    // Without a secret the endpoint gives the 404 of an unknown path.
    if (credentials_.checkSecret.empty()) return failure(404, kBadRequest, "not found");
    if (request.body.size() > kMaxBodyBytes) return jsonReply(413, {{"error", "request too large"}});
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an object
    // and so falls into the 400 below.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("secret") || !body["secret"].is_string() ||
        !body.contains("msisdn") || !body["msisdn"].is_string())
        return jsonReply(400, {{"error", "expected {\"secret\": text, \"msisdn\": text}"}});
    if (!sameSecret(body["secret"].get<std::string>(), credentials_.checkSecret))
        return jsonReply(403, {{"error", "wrong secret"}});
    const auto number = normaliseNumber(body["msisdn"].get<std::string>());
    // A text that is no number is answered as not verified rather than as an error, and without
    // the msisdn field.
    if (!number) return jsonReply(200, {{"verified", false}});
    const auto ago = sessions_.verifiedAgo(*number);
    if (!ago) return jsonReply(200, {{"verified", false}, {"msisdn", *number}});
    // The cast cuts off fractions: 1999 ms is reported as 1 second.
    return jsonReply(200, {{"verified", true},
                           {"msisdn", *number},
                           {"secondsAgo", std::chrono::duration_cast<std::chrono::seconds>(*ago).count()}});
}

} // namespace otp

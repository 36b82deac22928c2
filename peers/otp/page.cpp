/*
 * Builds the HTML pages as strings. Each page function assembles its own body, passes the texts it
 * is given through htmlEscape and hands the result to frame(), which adds the shared head and
 * styles. Nothing is kept between calls.
 */
#include "peers/otp/page.h"

namespace otp {
namespace {

// `body` goes in as markup, unescaped, so callers must escape their texts first.
std::string frame(std::string_view body) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width\">"
                      "<title>WhatsApp - sFactr</title>"
                      "<style>body{font-family:sans-serif;max-width:28em;margin:2em auto}"
                      ".msg{background:#dcf8c6;padding:.8em;border-radius:.5em}</style>"
                      "</head><body>\n";
    out += body;
    out += "\n</body></html>\n";
    return out;
}

} // namespace

// Works in a single pass, so the ampersand of an entity just written is not escaped again: "a<b"
// becomes "a&lt;b". Both kinds of quotes are covered too, which lets the result stand inside an
// attribute value.
std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string numberPage(std::string_view sessionId, std::string_view message, std::string_view error) {
    std::string body =
        "<h1>Send to sFactr</h1>\n<p class=\"msg\" id=\"message\">" + htmlEscape(message) + "</p>\n";
    if (!error.empty()) body += "<p id=\"error\" style=\"color:#b00\">" + htmlEscape(error) + "</p>\n";
    // The form posts back to the address of the page itself, where Service::page reads the field
    // "number".
    body += "<form method=\"post\" action=\"/wa/" + htmlEscape(sessionId) +
            "\">\n<label>Your mobile number <input name=\"number\" inputmode=\"numeric\" "
            "autocomplete=\"tel\" required></label>\n<button type=\"submit\">Send</button>\n</form>";
    return frame(body);
}

std::string passwordPage(std::string_view number, std::string_view reference, std::string_view password) {
    std::string body = "<h1>sFactr</h1>\n<p>Sent from +" + htmlEscape(number) +
                       "</p>\n<p class=\"msg\">Your request no. <b id=\"reference\">" +
                       htmlEscape(reference) + "</b>: your one-time password is <b id=\"password\">" +
                       htmlEscape(password) + "</b>. It is valid for 5 minutes.</p>";
    return frame(body);
}

std::string closedPage(std::string_view reason) {
    return frame("<h1>sFactr</h1>\n<p id=\"error\">" + htmlEscape(reason) + "</p>");
}

} // namespace otp

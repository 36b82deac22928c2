// Request bodies from outside: the form parser must accept or refuse any
// bytes without crashing, and every value it accepts must come back exactly
// (or with U+FFFD for what XML cannot carry) through the reply writer and an
// XML reader, in its own "Pxy" element, so no value can forge records or
// markers. The shot record reader and the friends filter reader (on the
// bytes as they are and on their Base64) get the same bytes.
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "peers/webserver/form.h"
#include "peers/webserver/friends_filter.h"
#include "peers/webserver/reply.h"
#include "peers/webserver/shot_record.h"
#include "platform/crypto/base64.h"
#include "platform/text/utf8.h"

namespace {

bool xmlSafe(std::string_view v) {
    for (unsigned char c : v)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    return v.find("\xEF\xBF\xBE") == std::string_view::npos &&
           v.find("\xEF\xBF\xBF") == std::string_view::npos;
}

void require(bool ok) {
    if (!ok) std::abort();
}

// Every id read is 1 to 20 digits, not the "0" that names nobody, and once;
// the bound JSON array holds exactly the ids, each quoted.
void checkFilter(const std::optional<webserver::FriendsFilter>& f) {
    if (!f) return;
    require(f->platform == "TT" && f->ids.size() <= webserver::kMaxFriendIds);
    std::string json = "[";
    for (std::size_t i = 0; i < f->ids.size(); ++i) {
        const std::string& id = f->ids[i];
        require(!id.empty() && id.size() <= 20 && id != "0");
        for (char c : id)
            require(c >= '0' && c <= '9');
        for (std::size_t j = 0; j < i; ++j)
            require(f->ids[j] != id);
        json += (i ? ",\"" : "\"") + id + "\"";
    }
    require(f->idsJson() == json + "]");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const auto score = webserver::shotRecordScore(body);
    if (score) require(*score >= 0 && *score <= 3 * webserver::kMaxShotRecordEntries);

    checkFilter(webserver::readFriendsFilter("TT", body));
    const auto filter = webserver::readFriendsFilter("TT", platform::crypto::base64Encode(body));
    require(filter.has_value());
    checkFilter(filter);

    const auto form = webserver::parseForm(body, webserver::FormLimits{});
    if (!form) return 0;
    webserver::Record rec;
    for (const auto& f : form->fields()) {
        require(!f.name.empty() && platform::text::isValidUtf8(f.name) &&
                platform::text::isValidUtf8(f.value));
        rec.text(f.value);
    }
    const std::string xml = webserver::renderReply(webserver::Reply{"POSTSCORE", {}}.add(rec));
    pugi::xml_document doc;
    require(static_cast<bool>(doc.load_string(xml.c_str())));
    std::size_t records = 0;
    for (auto r : doc.document_element().children("GResult")) {
        ++records;
        std::size_t i = 0;
        for (auto child : r.children()) {
            require(i < form->fields().size());
            require(std::string(child.name()) == "Pxy" + std::to_string(i));
            const std::string& sent = form->fields()[i].value;
            if (xmlSafe(sent)) require(sent == child.text().get());
            ++i;
        }
        require(i == form->fields().size());
    }
    require(records == 1);
    require(std::string(doc.document_element().child("Marker").text().get()) == "POSTSCORE");
    return 0;
}

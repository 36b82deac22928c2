/*
 * Carries out the publish, list and remove commands on a store. The first word picks the branch,
 * which checks its arguments before it touches the store, then writes results to out and
 * complaints to err. A command that fits no branch falls through to the usage line.
 */
#include "peers/webserver/notice_commands.h"

#include "peers/webserver/scripts.h"
#include "peers/webserver/store.h"
#include "platform/text/invariant_number.h"
#include "platform/text/utf8.h"

namespace webserver {

bool isNoticeCommand(std::string_view word) {
    return word == "publish" || word == "list" || word == "remove";
}

int runNoticeCommand(Store& store, const std::vector<std::string>& args, std::int64_t now, std::ostream& out,
                     std::ostream& err) {
    // Empty args give an empty verb, which matches nothing and ends in the usage line.
    const std::string verb = args.empty() ? "" : args[0];
    if (verb == "publish") {
        // The text must be a single argument, so a text with spaces has to be quoted in a shell.
        if (args.size() != 3 || (args[1] != "tip" && args[1] != "announcement")) {
            err << "publish: tip|announcement TEXT\n";
            return 2;
        }
        const std::string& text = args[2];
        // The limit counts bytes, not characters: 400 characters of three bytes each make 1200 and
        // are refused.
        if (text.empty() || text.size() > kNoticeTextBytes || !platform::text::isValidUtf8(text) ||
            !isPlainText(text)) {
            err << "publish: the text must be 1 to " << kNoticeTextBytes
                << " bytes of UTF-8 without control characters\n";
            return 2;
        }
        const auto id =
            store.publishNotice(args[1] == "tip" ? NoticeKind::Tip : NoticeKind::Announcement, text, now);
        if (!id) {
            err << "publish: cannot store the item\n";
            return 1;
        }
        out << "published " << args[1] << " " << *id << "\n";
        return 0;
    }
    if (verb == "list" && args.size() == 1) {
        const auto items = store.publishedNotices();
        if (!items) {
            err << "list: cannot read the items\n";
            return 1;
        }
        // Columns are separated by tabs and the text comes last.
        for (const auto& n : *items)
            out << n.id << "\t" << (n.kind == NoticeKind::Tip ? "tip" : "announcement") << "\t" << n.time
                << "\t" << n.text << "\n";
        return 0;
    }
    if (verb == "remove" && args.size() == 2) {
        StoreResult res;
        if (args[1] == "all") {
            res = store.removeAllNotices();
        } else {
            const auto id = platform::text::parseInt64Strict(args[1]);
            // A word that is neither "all" nor a number is a wrong command line (2), whereas a
            // number without an item is a failure of the command (1).
            if (!id) {
                err << "remove: ID|all\n";
                return 2;
            }
            res = store.removeNotice(*id);
        }
        // Tested before the general failure so that the operator can tell a wrong id from a
        // database error.
        if (res == StoreResult::NotFound) {
            err << "remove: no published item " << args[1] << "\n";
            return 1;
        }
        if (res != StoreResult::Ok) {
            err << "remove: cannot remove the item\n";
            return 1;
        }
        out << "removed " << args[1] << "\n";
        return 0;
    }
    // Reached by unknown words and also by "list" or "remove" with the wrong number of arguments,
    // such as "list 5".
    err << "usage: publish tip|announcement TEXT | list | remove ID|all\n";
    return 2;
}

} // namespace webserver

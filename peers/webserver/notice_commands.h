// The operator's commands on the published tips and announcements, shared by
// `hoop-webserver publish|list|remove ... --db FILE` and the app's embedded
// server (`peer webserver publish ...` in a script):
//   publish tip|announcement TEXT   adds an item at the current server time
//   list                            one line per published item: id, kind, time, text
//   remove ID|all                   removes one published item, or all of them
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace webserver {

class Store;

// The longest text an item may have (bytes of UTF-8).
inline constexpr std::size_t kNoticeTextBytes = 1024;

bool isNoticeCommand(std::string_view word);

// 0 on success, 2 for a wrong command line, 1 for a database failure.
int runNoticeCommand(Store& store, const std::vector<std::string>& args, std::int64_t now, std::ostream& out,
                     std::ostream& err);

} // namespace webserver

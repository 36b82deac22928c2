// Opening web addresses in the system's browser, for Services::OpenURL in
// the window. Only http and https addresses without blanks or control
// characters are handed on: the addresses come from settings and from the
// server's records, and anything else (file:, javascript:, a local program)
// is not opened (the app's log has every address it asked for).
#pragma once

#include <string>
#include <string_view>

namespace desktop {

bool isWebAddress(std::string_view url);
// Hands a web address to the browser; other addresses are ignored.
void openInBrowser(const std::string& url);

} // namespace desktop

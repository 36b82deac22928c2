#include "frontend/desktop/browser.h"

#include <algorithm>
#include <cctype>

#include "frontend/desktop/sdl_handles.h"

namespace desktop {

bool isWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view p) {
        return url.size() > p.size() && std::equal(p.begin(), p.end(), url.begin(), [](char want, char got) {
                   return std::tolower(static_cast<unsigned char>(got)) == want;
               });
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

void openInBrowser(const std::string& url) {
    if (isWebAddress(url)) SDL_OpenURL(url.c_str());
}

} // namespace desktop

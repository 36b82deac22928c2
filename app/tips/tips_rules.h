// Rules of the tips, announcements and shop lists, free of the engine: when
// the shared tips/announcements list rebuilds, the row titles, and which
// shop links may go to the browser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tips_rules {

// Rows the tips/announcements list shows before its first rebuild.
inline constexpr int kPlaceholderRows = 50;

// The list rebuilds only when the type shown changed and the list of the new
// type is not empty and differs in size from what was built last; so two
// lists of equal size keep the rows of the type shown before.
bool needsRebuild(int type, int lastType, std::size_t size, int lastCount);

// "Random item  #3": the title a row has until an item fills it.
std::string placeholderTitle(int index);
// "7:05 5-Jan-2021 : Keep your elbow in".
std::string itemTitle(std::string_view date, std::string_view content);

// Only http and https addresses are opened in the browser.
bool isWebLink(std::string_view url);

} // namespace tips_rules

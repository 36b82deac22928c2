// Strict UTF-8: the well-formed sequences only, without overlong forms,
// encoded surrogates or anything above U+10FFFF.
#pragma once

#include <string_view>

namespace push {

bool isValidUtf8(std::string_view text);

} // namespace push

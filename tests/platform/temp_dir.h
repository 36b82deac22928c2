// The platform tests' scratch folder and byte-exact file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace platform::testing {

using TempDir = hoop_test::TempDir;

// Binary mode keeps newlines from being translated, and truncation removes the tail of a longer
// earlier file.
inline void writeBytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so the result alone does not tell a
// missing file from an empty one.
inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace platform::testing

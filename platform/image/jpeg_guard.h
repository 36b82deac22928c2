// Internal: checks on JPEG data that the bundled stb_image does not make
// itself and would otherwise turn into memory errors.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::image::detail {

// True when no Huffman table in the JPEG stream declares more than 256
// codes. stb_image fills fixed 256-entry arrays from those counts without a
// bound check, so a crafted table would write past them. Walks every marker
// segment the decoder could reach, including those between progressive
// scans. Data that is not JPEG, or is cut short, passes: the decoder rejects
// it on its own.
bool jpegHuffmanTablesFit(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace platform::image::detail

// Builds the inked part of one line of text from glyphs that SDL_ttf
// rendered one at a time, instead of having SDL_ttf render every new string
// whole (the game clock shows a new one every frame). SDL_ttf's blended
// line is its glyphs' renders side by side, one advance apart, their alphas
// combined bitwise: where that holds for a font and size it gives the same
// pixels. Whether it holds is checked, never assumed: every pair of
// neighbouring glyphs is compared once with SDL_ttf's render of the pair,
// and the first lines of each font and size with SDL_ttf's render of the
// line; a glyph taller than the font, a pair that differs (kerning,
// fractional advances) or a line that differs leaves those lines to SDL_ttf.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/desktop/sdl_handles.h"

namespace desktop {

// The inked part of a line: its place in the line's run (`width` x
// `height`, as SDL_ttf would make it) and its pixels (ARGB8888, packed).
struct InkedLine {
    int width = 0, height = 0;
    int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
    std::vector<Uint32> ink;
};

// The inked part of a white line as SDL_ttf renders it (blended), or false
// when it has no ink or cannot be read.
bool renderInkedLine(TTF_Font* font, const char* utf8, InkedLine& out);

class GlyphComposer {
public:
    // The line `text` (printable ASCII without spaces) in `font` (`faceKey`
    // names the font and size), `width` pixels wide as TTF_SizeUTF8 measures
    // it. False when it is not known to give SDL_ttf's pixels: render it whole.
    bool compose(TTF_Font* font, int faceKey, std::string_view text, int width, InkedLine& out);
    // Lines composed so far (tests check that the composed path ran).
    size_t composed() const { return composed_; }

private:
    struct Glyph {
        bool usable = false;
        int advance = 0;
        int minX = 0; // the glyph's box from the pen
        int penX = 0; // where the pen starts in the glyph's own render
        int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
        std::vector<Uint32> ink;
    };
    enum class Pair : uint8_t { Unknown, Same, Differs };
    static constexpr int kFirst = 0x21, kCount = 0x7f - 0x21;
    struct Face {
        bool loaded = false;
        bool usable = true;
        int height = 0;
        Glyph glyphs[kCount];
        std::vector<Pair> pairs = std::vector<Pair>(kCount * kCount, Pair::Unknown);
        int linesChecked = 0;
    };
    bool load(TTF_Font* font, Face& face);
    const Glyph* glyph(TTF_Font* font, Face& face, char c);
    // Composes without any check (the checks call it too).
    bool build(TTF_Font* font, Face& face, std::string_view text, int width, InkedLine& out);
    bool sameAsSdl(TTF_Font* font, std::string_view text, int width, const InkedLine& mine);

    std::unordered_map<int, std::unique_ptr<Face>> faces_;
    InkedLine scratch_;
    size_t composed_ = 0;
};

} // namespace desktop

/*
 * Assembles the ink of a text line by ORing cached renders of single glyphs into one buffer, and
 * reports false wherever the result is not known to match SDL_ttf. A Face per key holds the state:
 * its glyphs, a verdict for each pair of neighbours and the number of whole lines compared.
 * compose() drives the rest: it loads the face, makes the glyphs, settles unknown pairs with
 * build() and sameAsSdl(), then builds the line itself. That order matters, because glyph()
 * compares heights with the loaded face and the pair table is indexed by characters that glyph()
 * has accepted. Failed verdicts stay in the Face, so rejected text is turned away without being
 * rendered again.
 */
#include "frontend/desktop/glyph_composer.h"

#include <algorithm>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace desktop {

namespace {

// What SDL_ttf leaves where a white line has no ink.
constexpr Uint32 kClear = 0x00ffffffu;

// Lines of each font and size compared whole with SDL_ttf's before the
// pair checks alone are trusted.
constexpr int kLinesChecked = 16;

// The scalar loop fills what the groups of four leave over, or the whole run without SSE2.
void fillClear(Uint32* to, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i clear = _mm_set1_epi32(static_cast<int>(kClear));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), clear);
#endif
    for (; i < n; ++i)
        to[i] = kClear;
}

// kClear is neutral here: its alpha is zero and its colour bits are those of white. Overlapping
// alphas 0x80 and 0x41 give 0xc1, which is neither a sum nor a maximum.
void orInto(Uint32* to, const Uint32* from, int n) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(a, b));
    }
#endif
    for (; i < n; ++i)
        to[i] |= from[i];
}

} // namespace

// Fills `out` only once ink has been found, so a false return leaves it as it was.
bool renderInkedLine(TTF_Font* font, const char* utf8, InkedLine& out) {
    SurfacePtr s(TTF_RenderUTF8_Blended(font, utf8, SDL_Color{255, 255, 255, 255}));
    // The pixels are read directly as 32-bit words with alpha on top, so any other format, or a
    // surface that needs locking, is refused.
    if (!s || !s->format || s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s.get()))
        return false;
    auto row = [&](int y) {
        // The pitch counts bytes and may include padding, so the row is stepped in bytes before
        // the cast.
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    };
    // The bounds start inverted, so the first inked pixel sets all four and a blank surface leaves
    // `right` at -1.
    int left = s->w, right = -1, top = s->h, bottom = -1;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* px = row(y);
        for (int x = 0; x < s->w; ++x)
            if (px[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    if (right < 0) return false;
    out.width = s->w;
    out.height = s->h;
    out.inkX = left;
    out.inkY = top;
    // Both bounds are inclusive: ink from column 2 to column 5 is 4 wide.
    out.inkW = right - left + 1;
    out.inkH = bottom - top + 1;
    out.ink.resize(static_cast<size_t>(out.inkW) * out.inkH);
    for (int y = 0; y < out.inkH; ++y)
        std::copy_n(row(top + y) + left, out.inkW, out.ink.data() + static_cast<size_t>(y) * out.inkW);
    return true;
}

bool GlyphComposer::load(TTF_Font* font, Face& face) {
    // Set even if the face turns out unusable, so compose() asks the font only once.
    face.loaded = true;
    face.height = TTF_FontHeight(font);
    // Fractional advances (no hinting, or subpixel placement) would not add up to whole pixels.
    const int hinting = TTF_GetFontHinting(font);
    face.usable = face.height > 0 && (hinting == TTF_HINTING_NORMAL || hinting == TTF_HINTING_LIGHT ||
                                      hinting == TTF_HINTING_MONO);
    return face.usable;
}

// Returns null for characters outside 0x21 to 0x7e and for glyphs that cannot be composed. The
// pointer goes into the Face's fixed array, so making other glyphs does not move it.
const GlyphComposer::Glyph* GlyphComposer::glyph(TTF_Font* font, Face& face, char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code < kFirst || code >= kFirst + kCount) return nullptr;
    Glyph& g = face.glyphs[code - kFirst];
    // An advance of zero marks a glyph not yet tried: success stores a positive one, failure -1.
    if (g.advance == 0 && !g.usable && g.ink.empty()) {
        // Made once: its own render and its metrics.
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        const char one[2] = {c, '\0'};
        InkedLine line;
        if (TTF_GlyphIsProvided32(font, code) && renderInkedLine(font, one, line) &&
            TTF_GlyphMetrics32(font, code, &minX, &maxX, &minY, &maxY, &advance) == 0 && advance > 0) {
            g.advance = advance;
            g.minX = minX;
            // SDL_ttf shifts a render right when the glyph's box starts left of the pen. With minX
            // -2 the pen sits at column 2, so ink in column 0 gets inkX -2.
            g.penX = std::max(0, -minX);
            g.inkX = line.inkX - g.penX; // from the pen
            g.inkY = line.inkY;
            g.inkW = line.inkW;
            g.inkH = line.inkH;
            g.ink = std::move(line.ink);
            // A glyph that makes its line taller than the font changes where the others go.
            g.usable = line.height == face.height;
        } else {
            g.advance = -1; // not to be made again
        }
    }
    return g.usable ? &g : nullptr;
}

// Works in three passes: find the shift, find the ink's bounds, then merge the pixels. Glyph rows
// need no vertical adjustment, since a usable glyph's own render is as high as the face.
bool GlyphComposer::build(TTF_Font* font, Face& face, std::string_view text, int width, InkedLine& out) {
    // Where each glyph's pen starts: one advance after the last, the whole
    // line moved right as far as a glyph's box reaches left of the start.
    int pen = 0, shift = 0;
    for (char c : text) {
        const Glyph* g = glyph(font, face, c);
        if (!g) return false;
        // A first glyph with minX -2 gives a shift of 2; a later one counts only if it reaches
        // back past the line's start.
        shift = std::max(shift, -(pen + g->minX));
        pen += g->advance;
    }
    int left = width, right = 0, top = face.height, bottom = 0;
    pen = shift;
    for (char c : text) {
        // The first pass returned on any null glyph, so this dereference holds here and in the
        // last pass.
        const Glyph& g = *glyph(font, face, c);
        const int x = pen + g.inkX;
        // The merge below does no clipping, so ink that would leave the line's width ends the
        // attempt.
        if (x < 0 || x + g.inkW > width) return false;
        left = std::min(left, x);
        right = std::max(right, x + g.inkW);
        top = std::min(top, g.inkY);
        bottom = std::max(bottom, g.inkY + g.inkH);
        pen += g.advance;
    }
    if (right <= left || bottom <= top) return false;
    out.width = width;
    out.height = face.height;
    out.inkX = left;
    out.inkY = top;
    out.inkW = right - left;
    out.inkH = bottom - top;
    out.ink.resize(static_cast<size_t>(out.inkW) * out.inkH);
    // `out` may be reused and resize() keeps old pixels, which would otherwise be ORed into the
    // new line.
    fillClear(out.ink.data(), out.ink.size());
    // Alphas combine bitwise where glyphs overlap, as in SDL_ttf's line.
    pen = shift;
    for (char c : text) {
        const Glyph& g = *glyph(font, face, c);
        // Turns line coordinates into an offset within the ink box. With top 3, left 1 and inkW
        // 20, a glyph with inkY 5 and ink at column 9 starts at 2 * 20 + 8 = 48.
        Uint32* to = out.ink.data() + static_cast<size_t>(g.inkY - top) * out.inkW + (pen + g.inkX - left);
        const Uint32* from = g.ink.data();
        for (int y = 0; y < g.inkH; ++y, to += out.inkW, from += g.inkW)
            orInto(to, from, g.inkW);
        pen += g.advance;
    }
    return true;
}

bool GlyphComposer::sameAsSdl(TTF_Font* font, std::string_view text, int width, const InkedLine& mine) {
    // A string_view need not end in a zero byte, which the render call requires.
    const std::string line(text);
    InkedLine theirs;
    return renderInkedLine(font, line.c_str(), theirs) && theirs.width == width &&
           theirs.height == mine.height && theirs.inkX == mine.inkX && theirs.inkY == mine.inkY &&
           theirs.inkW == mine.inkW && theirs.inkH == mine.inkH && theirs.ink == mine.ink;
}

// On false, `out` may already hold a built line that failed its comparison, so callers must not
// use it.
bool GlyphComposer::compose(TTF_Font* font, int faceKey, std::string_view text, int width, InkedLine& out) {
    if (!font || text.empty() || width <= 0) return false;
    // Faces are held by pointer, so a rehash of the map does not move them.
    auto& slot = faces_[faceKey];
    if (!slot) slot = std::make_unique<Face>();
    Face& face = *slot;
    if (!face.loaded) load(font, face);
    if (!face.usable) return false;
    // Must precede the pair loop, whose table index is in range only for characters glyph()
    // accepts.
    for (char c : text)
        if (!glyph(font, face, c)) return false;
    for (size_t i = 1; i < text.size(); ++i) {
        // Row is the left character, column the right: "AB" is 32 * 94 + 33 = 3041. "BA" has its
        // own entry.
        Pair& p = face.pairs[static_cast<size_t>(text[i - 1] - kFirst) * kCount + (text[i] - kFirst)];
        if (p == Pair::Unknown) {
            const std::string_view two = text.substr(i - 1, 2);
            const std::string pair(two);
            int pairWidth = 0;
            // Any failure to measure, build or match counts as Differs, and the pair is not tried
            // again.
            const bool same = TTF_SizeUTF8(font, pair.c_str(), &pairWidth, nullptr) == 0 &&
                              build(font, face, two, pairWidth, scratch_) &&
                              sameAsSdl(font, two, pairWidth, scratch_);
            p = same ? Pair::Same : Pair::Differs;
        }
        if (p == Pair::Differs) return false;
    }
    if (!build(font, face, text, width, out)) return false;
    // Pairs cannot show effects that need a longer line, so the first lines are compared whole.
    // One mismatch turns off the entire face, not just this text.
    if (face.linesChecked < kLinesChecked) {
        if (!sameAsSdl(font, text, width, out)) {
            face.usable = false;
            return false;
        }
        ++face.linesChecked;
    }
    ++composed_;
    return true;
}

} // namespace desktop

// The pixel work of the profile picture: the stretch of a photo to a square
// picture and the turn by an angle, with the arithmetic the picture
// component has always used (so a picture turned four times comes back the
// same except where a dropped fraction shifts a row or column by one).
// Textures are platform::image::Texture (RGBA8, rows top to bottom).
#pragma once

#include "platform/image/image_codec.h"

namespace picture {

using platform::image::Texture;

// The source drawn into a width x height target, stretched to fill it (the
// aspect ratio is not kept), sampled bilinearly between texel centres the
// way a render target samples a filtered texture. An invalid source or size
// gives an empty texture.
Texture stretch(const Texture& source, int width, int height);

// The source turned by `degrees` about its centre into a texture of the same
// size. Rows are counted from the bottom, as the engine's textures store
// them, so +90 turns the picture to the left. For each destination pixel
// (x, y): dy = y - H/2, dx = x - W/2 (integer halves); source row
// r = c*dy - s*dx + H/2 and column q = s*dy + c*dx + W/2 in double
// precision, truncated towards zero; outside the source the pixel is
// transparent black.
Texture rotate(const Texture& source, double degrees);

} // namespace picture

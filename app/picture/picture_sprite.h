// A decoded or reworked picture as a sprite the widgets can show, under the
// name it is known by (a file, a picture URL, a picked photo's serial).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/records.h"
#include "engine/resources.h"
#include "platform/image/image_codec.h"

namespace picture {

inline Picture spriteOf(platform::image::Texture t, std::string name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = std::move(name);
    s->width = t.width;
    s->height = t.height;
    s->rgba = std::move(t.rgba);
    return s;
}

} // namespace picture

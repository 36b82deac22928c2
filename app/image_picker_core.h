// ImagePickerCore: the profile picture: picking, turning and uploading a photo.
#pragma once

#include "engine/component.h"

class ImagePickerCore : public engine::Component {
public:
    std::string_view typeName() const override { return "ImagePickerCore"; }
};

#pragma once

#include <cstddef>

namespace mero {

// The About box's picture as the bytes of common/window/about_picture.bmp, the bitmap the
// Windows programs carry as a resource; the build makes its source.
extern const unsigned char kAboutPictureBmp[];
extern const std::size_t kAboutPictureBmpSize;

}  // namespace mero

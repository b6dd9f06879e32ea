#pragma once
// The splash bitmap (BMP file bytes), made at build time by bitmapgen.

#include <cstddef>

extern const unsigned char kSplashPicture[];
extern const std::size_t kSplashPictureSize;

#pragma once
// The picture's size on its own, for the floors that place nodes on the
// picture (the pixel mapping, random generation) without drawing on it.
#include <cstdint>

constexpr int32_t PictureWidth = 400;
constexpr int32_t PictureHeight = 400;
constexpr int32_t PictureRowBytes = PictureWidth * 3;  // blue, green, red; no fill bytes

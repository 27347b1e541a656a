// The picture as a BMP file image. Every field is written byte by byte,
// little-endian, so both targets give the same bytes.
#include <cstring>

#include "picture/Picture.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodePictureBmp() {
  std::vector<uint8_t> out;
  if (Rows.size() != static_cast<size_t>(PictureHeight)) return out;
  constexpr uint32_t HeaderBytes = 14 + 40;
  constexpr uint32_t ImageBytes = static_cast<uint32_t>(PictureRowBytes) * PictureHeight;
  static_assert(PictureRowBytes % 4 == 0, "BMP rows would need fill bytes");
  out.reserve(HeaderBytes + ImageBytes);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  Put32(out, HeaderBytes + ImageBytes);  // bfSize
  Put32(out, 0);                         // bfReserved1, bfReserved2
  Put32(out, HeaderBytes);               // bfOffBits
  // BITMAPINFOHEADER
  Put32(out, 40);             // biSize
  Put32(out, PictureWidth);   // biWidth
  Put32(out, PictureHeight);  // biHeight > 0: bottom row first
  Put16(out, 1);              // biPlanes
  Put16(out, 24);             // biBitCount
  Put32(out, 0);              // biCompression: BI_RGB
  Put32(out, ImageBytes);     // biSizeImage
  Put32(out, 0);              // biXPelsPerMeter
  Put32(out, 0);              // biYPelsPerMeter
  Put32(out, 0);              // biClrUsed
  Put32(out, 0);              // biClrImportant
  out.resize(HeaderBytes + ImageBytes);
  uint8_t* dest = out.data() + HeaderBytes;
  for (int32_t r = PictureHeight - 1; r >= 0; --r, dest += PictureRowBytes)
    std::memcpy(dest, Rows[r], PictureRowBytes);
  return out;
}

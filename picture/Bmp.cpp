// The picture as a BMP file image. Every field is written byte by byte,
// little-endian, so both targets give the same bytes.
#include <cstring>

#include "Picture.h"

namespace {

void Put16(std::vector<uint8_t>& Out, uint32_t V) {
  Out.push_back(static_cast<uint8_t>(V));
  Out.push_back(static_cast<uint8_t>(V >> 8));
}

void Put32(std::vector<uint8_t>& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

}  // namespace

std::vector<uint8_t> EncodePictureBmp() {
  std::vector<uint8_t> Out;
  if (Rows.size() != static_cast<size_t>(PictureHeight)) return Out;
  constexpr uint32_t HeaderBytes = 14 + 40;
  constexpr uint32_t ImageBytes = static_cast<uint32_t>(PictureRowBytes) * PictureHeight;
  static_assert(PictureRowBytes % 4 == 0, "BMP rows would need fill bytes");
  Out.reserve(HeaderBytes + ImageBytes);
  // BITMAPFILEHEADER
  Out.push_back('B');
  Out.push_back('M');
  Put32(Out, HeaderBytes + ImageBytes);  // bfSize
  Put32(Out, 0);                         // bfReserved1, bfReserved2
  Put32(Out, HeaderBytes);               // bfOffBits
  // BITMAPINFOHEADER
  Put32(Out, 40);            // biSize
  Put32(Out, PictureWidth);  // biWidth
  Put32(Out, PictureHeight); // biHeight > 0: bottom row first
  Put16(Out, 1);             // biPlanes
  Put16(Out, 24);            // biBitCount
  Put32(Out, 0);             // biCompression: BI_RGB
  Put32(Out, ImageBytes);    // biSizeImage
  Put32(Out, 0);             // biXPelsPerMeter
  Put32(Out, 0);             // biYPelsPerMeter
  Put32(Out, 0);             // biClrUsed
  Put32(Out, 0);             // biClrImportant
  Out.resize(HeaderBytes + ImageBytes);
  uint8_t* Dest = Out.data() + HeaderBytes;
  for (int32_t r = PictureHeight - 1; r >= 0; --r, Dest += PictureRowBytes)
    std::memcpy(Dest, Rows[r], PictureRowBytes);
  return Out;
}

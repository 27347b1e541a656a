#include "picture/Picture.h"

#include <cstring>

PicturePlatform PictureHooks = {nullptr};
std::vector<uint8_t*> Rows;

// The pixels when the platform hands out none (tests, tools).
static std::vector<uint8_t> OwnedBits;

void CreatePicture() {
  uint8_t* bits = PictureHooks.CreateBits ? PictureHooks.CreateBits() : nullptr;
  if (bits) {
    OwnedBits.clear();
    OwnedBits.shrink_to_fit();
  } else {
    OwnedBits.assign(static_cast<size_t>(PictureHeight) * PictureRowBytes, 0);
    bits = OwnedBits.data();
  }
  Rows.resize(PictureHeight);
  for (int32_t r = 0; r < PictureHeight; ++r) Rows[r] = bits + static_cast<size_t>(r) * PictureRowBytes;
  // A fresh DIB section is zeroed, i.e. black.
  ClearPicture();
}

void ClearPicture() {
  for (uint8_t* row : Rows) std::memset(row, 0xFF, PictureRowBytes);
}

void PlotPixel(int32_t Row, int32_t Col, uint8_t R, uint8_t G, uint8_t B) {
  // Loaded nodes may sit on or past the edges; their pixels are dropped here
  // rather than written past the rows.
  if (Row < 0 || static_cast<size_t>(Row) >= Rows.size() || Col < 0 || Col >= PictureWidth) return;
  uint8_t* p = Rows[Row] + 3 * static_cast<size_t>(Col);
  p[2] = R;
  p[1] = G;
  p[0] = B;
}

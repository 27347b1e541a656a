// The canvas pen: Bresenham lines that leave out their end pixel, clipped
// to the picture before any step is taken.
#include <algorithm>
#include <cstdint>

#include "picture/Picture.h"
#include "solver/Unit1.h"

int32_t PenX = 0;
int32_t PenY = 0;

namespace {

// 2 * step * minor delta reaches 2^65 for end points at the 32-bit limits.
__extension__ typedef __int128 Wide;

// One line in major/minor form: step i (0 <= i < DA) draws the pixel at
// major A0 + SA * i, minor B0 + SB * Minor(i). Minor(i) is i * DB / DA
// rounded to nearest, halves up: exactly what the usual incremental
// Bresenham reaches after i steps, but computable for any i directly.
struct Line {
  int64_t A0, B0, DA, DB, SA, SB;
  int64_t Minor(int64_t i) const {
    return static_cast<int64_t>((2 * static_cast<Wide>(i) * DB + DA) / (2 * static_cast<Wide>(DA)));
  }
};

// The steps i for which Start + Sign * i lies in [0, Max].
void OffsetRange(int64_t start, int64_t sign, int64_t max, int64_t& lo, int64_t& hi) {
  if (sign >= 0) {
    lo = -start;
    hi = max - start;
  } else {
    lo = start - max;
    hi = start;
  }
}

}  // namespace

void PictureMoveTo(int32_t x, int32_t y) {
  PenX = x;
  PenY = y;
}

void PictureLineTo(int32_t x, int32_t y) {
  const int64_t x0 = PenX, y0 = PenY;
  PenX = x;
  PenY = y;
  const int64_t dx = static_cast<int64_t>(x) - x0;
  const int64_t dy = static_cast<int64_t>(y) - y0;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  Line line;
  line.A0 = xMajor ? x0 : y0;
  line.B0 = xMajor ? y0 : x0;
  line.DA = dMajor < 0 ? -dMajor : dMajor;
  line.DB = dMinor < 0 ? -dMinor : dMinor;
  line.SA = dMajor < 0 ? -1 : 1;
  line.SB = dMinor < 0 ? -1 : 1;
  if (line.DA == 0) return;  // a line to the pen position itself draws nothing
  const int64_t aMax = (xMajor ? PictureWidth : PictureHeight) - 1;

  // Only the steps whose major coordinate is inside are walked: the major
  // axis moves every step, so at most aMax + 1 of them remain.
  int64_t lo, hi;
  OffsetRange(line.A0, line.SA, aMax, lo, hi);
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, line.DA - 1);
  for (int64_t i = lo; i <= hi; ++i) {
    const int64_t a = line.A0 + line.SA * i;
    // b lies between the end points' minor coordinates, so it fits 32 bits;
    // PlotPixel drops the rows or columns outside the picture.
    const int64_t b = line.B0 + line.SB * line.Minor(i);
    const int64_t col = xMajor ? a : b, row = xMajor ? b : a;
    PlotPixel(static_cast<int32_t>(row), static_cast<int32_t>(col), 0, 0, 0);
  }
}

void DrawRoute() {
  // Route holds NodeCount entries after a solve; never read past it if not.
  const int64_t count = std::min<int64_t>(NodeCount, static_cast<int64_t>(Route.size()));
  for (int64_t i = 0; i + 1 < count; ++i) {
    const TNode& from = Nodes[Route[i]];
    const TNode& to = Nodes[Route[i + 1]];
    PictureMoveTo(from.PX, from.PY);
    PictureLineTo(to.PX, to.PY);
  }
}

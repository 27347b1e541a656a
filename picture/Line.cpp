// The canvas pen: Bresenham lines that leave out their end pixel, clipped
// to the picture before any step is taken.
#include <algorithm>
#include <cstdint>

#include "Picture.h"
#include "Unit1.h"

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
void OffsetRange(int64_t Start, int64_t Sign, int64_t Max, int64_t& Lo, int64_t& Hi) {
  if (Sign >= 0) {
    Lo = -Start;
    Hi = Max - Start;
  } else {
    Lo = Start - Max;
    Hi = Start;
  }
}

}  // namespace

void PictureMoveTo(int32_t X, int32_t Y) {
  PenX = X;
  PenY = Y;
}

void PictureLineTo(int32_t X, int32_t Y) {
  const int64_t X0 = PenX, Y0 = PenY;
  PenX = X;
  PenY = Y;
  const int64_t DX = static_cast<int64_t>(X) - X0;
  const int64_t DY = static_cast<int64_t>(Y) - Y0;
  const bool XMajor = (DX < 0 ? -DX : DX) >= (DY < 0 ? -DY : DY);
  const int64_t DMajor = XMajor ? DX : DY, DMinor = XMajor ? DY : DX;
  Line L;
  L.A0 = XMajor ? X0 : Y0;
  L.B0 = XMajor ? Y0 : X0;
  L.DA = DMajor < 0 ? -DMajor : DMajor;
  L.DB = DMinor < 0 ? -DMinor : DMinor;
  L.SA = DMajor < 0 ? -1 : 1;
  L.SB = DMinor < 0 ? -1 : 1;
  if (L.DA == 0) return;  // a line to the pen position itself draws nothing
  const int64_t AMax = (XMajor ? PictureWidth : PictureHeight) - 1;

  // Only the steps whose major coordinate is inside are walked: the major
  // axis moves every step, so at most AMax + 1 of them remain.
  int64_t Lo, Hi;
  OffsetRange(L.A0, L.SA, AMax, Lo, Hi);
  Lo = std::max<int64_t>(Lo, 0);
  Hi = std::min<int64_t>(Hi, L.DA - 1);
  for (int64_t i = Lo; i <= Hi; ++i) {
    const int64_t A = L.A0 + L.SA * i;
    // B lies between the end points' minor coordinates, so it fits 32 bits;
    // PlotPixel drops the rows or columns outside the picture.
    const int64_t B = L.B0 + L.SB * L.Minor(i);
    const int64_t Col = XMajor ? A : B, Row = XMajor ? B : A;
    PlotPixel(static_cast<int32_t>(Row), static_cast<int32_t>(Col), 0, 0, 0);
  }
}

void DrawRoute() {
  // Route holds NodeCount entries after a solve; never read past it if not.
  const int64_t Count = std::min<int64_t>(NodeCount, static_cast<int64_t>(Route.size()));
  for (int64_t i = 0; i + 1 < Count; ++i) {
    const TNode& From = Nodes[Route[i]];
    const TNode& To = Nodes[Route[i + 1]];
    PictureMoveTo(From.PX, From.PY);
    PictureLineTo(To.PX, To.PY);
  }
}

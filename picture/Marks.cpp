// Node marks: midpoint circles written straight into the rows.
#include <cstdint>

#include "picture/Picture.h"
#include "solver/Unit1.h"

namespace {

// Centre plus offset can leave the 32-bit range for nodes near its limits;
// such pixels lie outside the picture anyway.
void PlotAt(int64_t col, int64_t row, uint8_t r, uint8_t g, uint8_t b) {
  if (col < 0 || col >= PictureWidth || row < 0 || row >= PictureHeight) return;
  PlotPixel(static_cast<int32_t>(row), static_cast<int32_t>(col), r, g, b);
}

const uint8_t Red[3] = {255, 0, 0};
const uint8_t Blue[3] = {0, 0, 255};

// Radii 2, 1, 0 and the four diagonal neighbours are drawn apart: the
// diagonals go last, after the other end's disc (see RedrawNodes).
void DrawDisc(const TNode& node, const uint8_t* c) {
  for (int32_t radius = 2; radius >= 0; --radius) DrawCircle(node.PX, node.PY, radius, c[0], c[1], c[2]);
}

void DrawDiagonals(const TNode& node, const uint8_t* c) {
  const int64_t px = node.PX, py = node.PY;
  PlotAt(px + 1, py + 1, c[0], c[1], c[2]);
  PlotAt(px + 1, py - 1, c[0], c[1], c[2]);
  PlotAt(px - 1, py + 1, c[0], c[1], c[2]);
  PlotAt(px - 1, py - 1, c[0], c[1], c[2]);
}

}  // namespace

void PlotOctants(int32_t CX, int32_t CY, int32_t DX, int32_t DY, uint8_t R, uint8_t G, uint8_t B) {
  const int64_t x = CX, y = CY;
  PlotAt(x + DX, y + DY, R, G, B);
  PlotAt(x + DX, y - DY, R, G, B);
  PlotAt(x - DX, y - DY, R, G, B);
  PlotAt(x - DX, y + DY, R, G, B);
  PlotAt(x + DY, y + DX, R, G, B);
  PlotAt(x + DY, y - DX, R, G, B);
  PlotAt(x - DY, y - DX, R, G, B);
  PlotAt(x - DY, y + DX, R, G, B);
}

void DrawCircle(int32_t CX, int32_t CY, int32_t Radius, uint8_t R, uint8_t G, uint8_t B) {
  // 64-bit d: the same steps as 32-bit for every radius where 32 bits do
  // not overflow, and no undefined behaviour beyond.
  int32_t x = 0;
  int32_t y = Radius;
  int64_t d = 3 - 2 * static_cast<int64_t>(Radius);
  while (y >= x) {
    PlotOctants(CX, CY, x, y, R, G, B);
    if (d < 0) {
      d += 4 * static_cast<int64_t>(x) + 8;
    } else {
      d += 4 * (static_cast<int64_t>(x) - y) + 10;
      --y;
    }
    ++x;
  }
}

void RedrawNodes() {
  ClearPicture();
  // An empty node set (a Load of an empty file) has no first or last node.
  if (NodeCount >= 1) {
    for (int32_t i = 0; i < NodeCount; ++i) DrawCircle(Nodes[i].PX, Nodes[i].PY, 3, 0, 0, 0);
    const TNode& first = Nodes[0];
    const TNode& last = Nodes[NodeCount - 1];
    DrawDisc(first, Red);
    DrawDisc(last, Blue);
    DrawDiagonals(first, Red);
    DrawDiagonals(last, Blue);
  }
}

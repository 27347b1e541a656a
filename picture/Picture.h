#pragma once
// The 400 x 400 24-bit picture: node marks written straight into its rows,
// route lines, and the copy to the window through a platform hook.
#include <cstdint>
#include <vector>

constexpr int32_t PictureWidth = 400;
constexpr int32_t PictureHeight = 400;
constexpr int32_t PictureRowBytes = PictureWidth * 3;  // blue, green, red; no fill bytes

// What the picture needs from the platform.
struct PicturePlatform {
  // Returns PictureHeight rows of PictureRowBytes, top row first, or null to
  // let the picture own plain memory. The Windows shell hands out a DIB section.
  uint8_t* (*CreateBits)();
  // Copies the whole picture to the main window at (9, 102).
  void (*Show)();
};
extern PicturePlatform PictureHooks;  // set by the shell before CreatePicture

extern std::vector<uint8_t*> Rows;  // Rows[r]: first byte of picture row r, row 0 at the top

void CreatePicture();
// Fills the whole picture with white.
void ClearPicture();
void PlotPixel(int32_t Row, int32_t Col, uint8_t R, uint8_t G, uint8_t B);
void DrawCircle(int32_t CX, int32_t CY, int32_t Radius, uint8_t R, uint8_t G, uint8_t B);
// Clears, draws every node's mark, shows the picture. Needs NodeCount >= 1.
void RedrawNodes();
void ShowPicture();
// Pen of the picture's canvas: a 1-pixel black line from the pen position
// to (X, Y), its end pixel left out, clipped to the picture.
void PictureMoveTo(int32_t X, int32_t Y);
void PictureLineTo(int32_t X, int32_t Y);
// The route Route[0..NodeCount-1] as lines over the marks.
void DrawRoute();
// The picture as a 24-bit BMP file image.
std::vector<uint8_t> EncodePictureBmp();

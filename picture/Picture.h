#pragma once
// The 400 x 400 24-bit picture: node marks written straight into its rows
// and route lines. Showing it in the window is the commands' business
// (ShowPicture, app/Commands.h): this floor only draws.
// Everything drawn is clipped to the picture: nodes loaded from a file may
// lie at or beyond its edges, and their marks and lines must never write
// outside the pixel memory.
#include <cstdint>
#include <vector>

#include "picture/PictureSize.h"

// What the picture needs from the platform. The shell fills it from its one
// platform table (app/Platform.h, UsePlatform).
struct PicturePlatform {
  // Returns PictureHeight rows of PictureRowBytes, top row first, or null to
  // let the picture own plain memory. The Windows shell hands out a DIB section.
  uint8_t* (*CreateBits)();
};
extern PicturePlatform PictureHooks;  // set by the shell before CreatePicture

extern std::vector<uint8_t*> Rows;  // Rows[r]: first byte of picture row r, row 0 at the top

extern int32_t PenX;  // column of the canvas pen, where the next PictureLineTo starts
extern int32_t PenY;  // row of the canvas pen

// Takes the pixel memory (from PictureHooks.CreateBits when set), fills Rows
// and paints the picture white.
void CreatePicture();
// Fills the whole picture with white.
void ClearPicture();
// Row first, column second. Pixels outside the picture are skipped.
void PlotPixel(int32_t Row, int32_t Col, uint8_t R, uint8_t G, uint8_t B);
// Midpoint circle around column CX, row CY; a negative radius draws nothing.
void DrawCircle(int32_t CX, int32_t CY, int32_t Radius, uint8_t R, uint8_t G, uint8_t B);
// The eight pixels symmetric to offset (DX, DY) around the centre (CX, CY)
// of the running DrawCircle, in the order of the octant table.
void PlotOctants(int32_t CX, int32_t CY, int32_t DX, int32_t DY, uint8_t R, uint8_t G, uint8_t B);
// Clears and draws every node's mark; with no nodes it only clears.
void RedrawNodes();
// Pen of the picture's canvas: a 1-pixel black line from the pen position
// to (X, Y), its end pixel left out, clipped to the picture.
void PictureMoveTo(int32_t x, int32_t y);
void PictureLineTo(int32_t x, int32_t y);
// The route Route[0..NodeCount-1] as lines over the marks.
void DrawRoute();
// The picture as a 24-bit BMP file image; empty before CreatePicture.
std::vector<uint8_t> EncodePictureBmp();

#pragma once
// The ten child controls of the main window: class, first text, style and
// place in the client area, in creation order (indexed by Control).
#include <cstdint>

#include "app/Platform.h"

struct ControlLayout {
  const char* ClassName;
  const char* Text;
  uint32_t Style;
  int32_t X, Y, Width, Height;
};
extern const ControlLayout ControlTable[ControlCount];  // one row per Control value

// Main window: outer size, style and the place of the picture in the client area.
constexpr int32_t MainWindowWidth = 424;
constexpr int32_t MainWindowHeight = 535;
constexpr uint32_t MainWindowStyle = 0x100A0000;  // WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX
constexpr int32_t PictureLeft = 9;
constexpr int32_t PictureTop = 102;

// Centre of a work area of the given size; division truncates toward zero,
// so a work area smaller than the window gives a negative place.
inline int32_t CentredPosition(int32_t workSize, int32_t windowSize) { return (workSize - windowSize) / 2; }

#pragma once
// Rounding and the coordinate-to-pixel mapping of the node set.
#include <cstdint>

#include "solver/Core.h"

// Rounds half up by the first decimal digit of the fraction; a negative value
// is truncated toward zero. A value whose result does not fit 32 bits (or a
// NaN) raises "Invalid floating point operation".
int32_t RoundHalfUp(Extended Value);

// Sets PX, then PY, from the node's X and Y and the picture width.
void SetNodePixels(TNode& node);

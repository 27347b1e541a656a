#include "nodes/Pixels.h"

#include "nodes/Errors.h"
#include "picture/PictureSize.h"

int32_t RoundHalfUp(Extended Value) {
  // The truncations below are undefined outside int64 (and NaN compares
  // false), so refuse those values before touching them.
  constexpr Extended Limit = 9223372036854775808.0L;  // 2^63
  if (!(Value > -Limit && Value < Limit))
    throw NorrevikError(ErrorKind::Float, "Invalid floating point operation");
  const int64_t t = static_cast<int64_t>(Value);
  const Extended f = Value - static_cast<Extended>(t);
  const int64_t d = static_cast<int64_t>(f * 10);
  const int64_t result = d > 4 ? t + 1 : t;
  if (result < INT32_MIN || result > INT32_MAX)
    throw NorrevikError(ErrorKind::Float, "Invalid floating point operation");
  return static_cast<int32_t>(result);
}

void SetNodePixels(TNode& node) {
  const Extended w = static_cast<Extended>(PictureWidth);
  node.PX = RoundHalfUp(w * node.X);
  node.PY = RoundHalfUp(w * node.Y);
}

#include "nodes/Generate.h"

#include <chrono>
#include <new>

#include "nodes/Errors.h"
#include "nodes/Pixels.h"
#include "picture/PictureSize.h"

uint32_t ClockSeed() {
  // system_clock counts UTC without leap seconds on both targets, so the
  // remainder of a day is the time of day.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  constexpr int64_t Day = 86400000;
  return static_cast<uint32_t>(((ms % Day) + Day) % Day);
}

Extended CoordinateFromDraw(Extended draw) {
  const Extended w = static_cast<Extended>(PictureWidth);
  const Extended a = 6 / w;
  const Extended b = draw * static_cast<Extended>(PictureWidth - 12);
  const Extended c = b / w;
  const Extended s = a + c;
  const Extended v = s * 1000000;
  const int32_t n = RoundHalfUp(v);
  return static_cast<Extended>(n) / 1000000;
}

uint64_t NodeRandom::NextBits() {
  State += 0x9E3779B97F4A7C15ull;
  uint64_t z = State;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Extended NodeRandom::Next() { return static_cast<Extended>(NextBits()) * 0x1p-64L; }

std::vector<TNode> GenerateNodeSet(int32_t quantity, uint32_t seed) {
  std::vector<TNode> nodes;
  try {
    nodes.resize(static_cast<size_t>(quantity));
  } catch (const std::bad_alloc&) {
    throw NorrevikError(ErrorKind::OutOfMemory, "Out of memory");
  }
  UseExtendedPrecision();  // the pixel and grid rounding must not depend on the caller's thread
  NodeRandom random(seed);
  for (TNode& node : nodes) {
    node.X = CoordinateFromDraw(random.Next());
    node.Y = CoordinateFromDraw(random.Next());
    SetNodePixels(node);
  }
  return nodes;
}

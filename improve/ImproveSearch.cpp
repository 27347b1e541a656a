// The moves of the route improver: reversals on the cycle, 2-opt and Or-opt
// over the candidate lists with a queue of nodes to look at, the double
// bridge that perturbs the path, and the undo of a rejected perturbation.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "improve/ImproveTour.h"

namespace {
// A move must gain more than rounding can invent, or two moves could undo
// each other forever. Lengths are in the unit square, so this is absolute.
constexpr double MinGain = 1e-12;

inline int32_t Succ(const TImproveTour& t, int32_t id) {
  const int32_t p = t.Pos[id] + 1;
  return t.Tour[p == t.N ? 0 : p];
}
inline int32_t Pred(const TImproveTour& t, int32_t id) {
  const int32_t p = t.Pos[id];
  return t.Tour[p == 0 ? t.N - 1 : p - 1];
}
// dir 0 walks forward on the cycle, 1 backward.
inline int32_t Step(const TImproveTour& t, int32_t id, int dir) {
  return dir == 0 ? Succ(t, id) : Pred(t, id);
}
inline bool Fixed(const TImproveTour& t, int32_t a, int32_t b) {
  return (a == t.First && b == t.Last) || (a == t.Last && b == t.First);
}

// Reverses cycle positions from..to (forward, wrapping), exactly those.
void ReverseExact(TImproveTour& t, int32_t from, int32_t to) {
  const int32_t n = t.N;
  int32_t len = to - from;
  if (len < 0) len += n;
  len += 1;
  int32_t i = from, j = to;
  for (int32_t k = len / 2; k > 0; --k) {
    const int32_t a = t.Tour[i], b = t.Tour[j];
    t.Tour[i] = b;
    t.Pos[b] = i;
    t.Tour[j] = a;
    t.Pos[a] = j;
    if (++i == n) i = 0;
    if (--j < 0) j = n - 1;
  }
}

// Reverses the run from..to, or the rest of the cycle when that is shorter
// (the same cycle, walked the other way).
void Reverse(TImproveTour& t, int32_t from, int32_t to) {
  int32_t len = to - from;
  if (len < 0) len += t.N;
  len += 1;
  if (2 * len > t.N) {
    const int32_t f = to + 1 == t.N ? 0 : to + 1;
    const int32_t e = from == 0 ? t.N - 1 : from - 1;
    from = f;
    to = e;
    if (len == t.N) return;  // the whole cycle: nothing changes
  }
  ReverseExact(t, from, to);
  if (t.Logging) {
    t.Log.push_back(from);
    t.Log.push_back(to);
  }
}

// Replaces edges t1-t2 and t3-t4 by t1-t3 and t2-t4. t2 must follow t1 in
// the same direction as t4 follows t3.
void Move2(TImproveTour& t, int32_t t1, int32_t t2, int32_t t3, int32_t t4) {
  if (Succ(t, t1) == t2)
    Reverse(t, t.Pos[t2], t.Pos[t3]);
  else
    Reverse(t, t.Pos[t1], t.Pos[t4]);
}

// Moves the run s1..s2 (forward; p before it, nx after it) between u and
// v = Succ(u), with s1 next to u when nearS1, else s2 next to u.
void MoveSegment(TImproveTour& t, int32_t s1, int32_t s2, int32_t p, int32_t nx, int32_t u, int32_t v,
                 bool nearS1) {
  if (v == p) {
    Move2(t, nx, s2, p, u);  // u s2..s1 p nx
    if (nearS1 && s1 != s2) Move2(t, u, s2, s1, p);
    return;
  }
  Move2(t, p, s1, u, v);  // p u .. nx s2..s1 v
  if (u != nx) Move2(t, p, u, nx, s2);
  if (nearS1 && s1 != s2) Move2(t, u, s2, s1, v);
}

enum class MoveKind { None, TwoOpt, OrOpt };
struct TMove {
  MoveKind Kind = MoveKind::None;
  double Delta = 0;
  int32_t A = 0, B = 0, C = 0, D = 0;  // 2-opt: edges A-B, C-D; Or-opt: run A..B, target C-D
  int Dir = 0;                         // Or-opt: the run goes from A in this direction
};

// Whether a move between a and c reverses no more than MaxReach positions.
inline bool InReach(const TImproveTour& t, int32_t a, int32_t c) {
  int32_t d = t.Pos[a] - t.Pos[c];
  if (d < 0) d = -d;
  return d <= t.MaxReach || t.N - d <= t.MaxReach;
}

// The best improving move that starts at node a.
TMove BestMove(const TImproveTour& t, int32_t a) {
  TMove best;
  best.Delta = -MinGain;
  const int32_t* near = &t.Near[static_cast<size_t>(a) * t.NearCount];
  for (int dir = 0; dir < 2; ++dir) {
    // 2-opt: drop a-b and c-d, join a-c and b-d.
    const int32_t b = Step(t, a, dir);
    if (!Fixed(t, a, b)) {
      const double ab = Dist(t, a, b);
      for (int32_t k = 0; k < t.NearCount; ++k) {
        const int32_t c = near[k];
        const double ac = Dist(t, a, c);
        if (ac >= ab) break;
        const int32_t d = Step(t, c, dir);
        if (c == b || d == a || Fixed(t, c, d) || !InReach(t, a, c)) continue;
        const double delta = ac + Dist(t, b, d) - ab - Dist(t, c, d);
        if (delta < best.Delta) best = {MoveKind::TwoOpt, delta, a, b, c, d, dir};
      }
    }
    // Or-opt: the run a..s2 of 1 to 3 nodes leaves p-a and s2-nx and goes
    // in between some c-d with a next to c.
    const int32_t p = Step(t, a, 1 - dir);
    if (Fixed(t, p, a)) continue;
    int32_t s2 = a, mid = -1;
    for (int32_t len = 1; len <= 3 && len + 3 <= t.N; ++len) {
      if (len > 1) {
        const int32_t next = Step(t, s2, dir);
        if (Fixed(t, s2, next)) break;
        if (len == 3) mid = s2;
        s2 = next;
      }
      const int32_t nx = Step(t, s2, dir);
      if (Fixed(t, s2, nx)) break;
      const double gain = Dist(t, p, a) + Dist(t, s2, nx) - Dist(t, p, nx);
      if (gain <= MinGain) continue;
      for (int32_t k = 0; k < t.NearCount; ++k) {
        const int32_t c = near[k];
        const double ca = Dist(t, c, a);
        if (ca >= gain) break;
        if (c == s2 || c == mid || !InReach(t, a, c)) continue;
        for (int side = 0; side < 2; ++side) {
          const int32_t d = Step(t, c, side);
          if (d == a || d == s2 || d == mid || Fixed(t, c, d)) continue;
          const double delta = ca + Dist(t, s2, d) - Dist(t, c, d) - gain;
          if (delta < best.Delta) best = {MoveKind::OrOpt, delta, a, s2, c, d, dir};
        }
      }
    }
  }
  return best;
}

void Apply(TImproveTour& t, const TMove& m) {
  if (m.Kind == MoveKind::TwoOpt) {
    Move2(t, m.A, m.B, m.C, m.D);
    Enqueue(t, m.A);
    Enqueue(t, m.B);
    Enqueue(t, m.C);
    Enqueue(t, m.D);
    return;
  }
  const int32_t a = m.A, s2 = m.B, c = m.C, d = m.D;
  const int32_t p = Step(t, a, 1 - m.Dir), nx = Step(t, s2, m.Dir);
  // In forward terms: the run fs1..fs2 and the target edge u -> v.
  const bool forward = m.Dir == 0;
  const int32_t fs1 = forward ? a : s2, fs2 = forward ? s2 : a;
  const int32_t fp = forward ? p : nx, fnx = forward ? nx : p;
  const bool cFirst = Succ(t, c) == d;
  const int32_t u = cFirst ? c : d, v = cFirst ? d : c;
  // a must end next to c.
  MoveSegment(t, fs1, fs2, fp, fnx, u, v, cFirst == (a == fs1));
  Enqueue(t, p);
  Enqueue(t, nx);
  Enqueue(t, a);
  Enqueue(t, s2);
  Enqueue(t, c);
  Enqueue(t, d);
}

inline uint64_t NextRandom(uint64_t& s) {
  // splitmix64: small, fast and the same on every build.
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline int32_t RandomBelow(uint64_t& s, int32_t bound) {
  return static_cast<int32_t>(NextRandom(s) % static_cast<uint64_t>(bound));
}
}  // namespace

void InitTour(TImproveTour& t) {
  t.Tour.resize(t.N);
  t.Pos.resize(t.N);
  for (int32_t i = 0; i < t.N; ++i) t.Tour[i] = t.Pos[i] = i;
  t.First = 0;
  t.Last = t.N - 1;
  t.Queue.assign(static_cast<size_t>(t.N) + 1, 0);
  t.Queued.assign(t.N, 0);
  t.QueueHead = t.QueueTail = 0;
}

void Enqueue(TImproveTour& t, int32_t id) {
  if (t.Queued[id]) return;
  t.Queued[id] = 1;
  t.Queue[t.QueueTail] = id;
  if (++t.QueueTail == t.N + 1) t.QueueTail = 0;
}

double LocalSearch(TImproveTour& t, void (*tick)(void*), void* tickData) {
  double total = 0;
  uint32_t steps = 0;
  while (t.QueueHead != t.QueueTail) {
    const int32_t a = t.Queue[t.QueueHead];
    if (++t.QueueHead == t.N + 1) t.QueueHead = 0;
    t.Queued[a] = 0;
    const TMove m = BestMove(t, a);
    if (m.Kind == MoveKind::None) continue;
    Apply(t, m);
    total += m.Delta;
    if (tick && (++steps & 4095) == 0) tick(tickData);
  }
  return total;
}

double Perturb(TImproveTour& t, uint64_t& random) {
  // Positions w, B = w+1 .. w+lb, C = after B for lc, then the node after C;
  // the window must not contain the fixed edge.
  // Runs of up to 300 positions: on a 4461-point drilling board in 3 s,
  // that ended about 0.2% shorter than runs of up to 50 or up to 1000.
  const int32_t maxLen = std::min<int32_t>(300, (t.N - 3) / 2);
  if (maxLen < 1) return 0;
  const int32_t fixedPos = t.Pos[t.Last] == (t.Pos[t.First] + 1) % t.N ? t.Pos[t.First] : t.Pos[t.Last];
  const int32_t lb = 1 + RandomBelow(random, maxLen);
  const int32_t lc = 1 + RandomBelow(random, maxLen);
  // Edge positions w .. w+lb+lc (edge k joins positions k and k+1) must miss
  // fixedPos: draw w among the N-1-(lb+lc) starts that do.
  const int32_t span = lb + lc + 1;
  const int32_t w = (fixedPos + 1 + RandomBelow(random, t.N - span)) % t.N;
  auto at = [&t](int32_t p) { return t.Tour[p % t.N]; };
  const int32_t a = at(w), b1 = at(w + 1), b2 = at(w + lb), c1 = at(w + lb + 1), c2 = at(w + lb + lc),
                d = at(w + lb + lc + 1);
  const double before = Dist(t, a, b1) + Dist(t, b2, c1) + Dist(t, c2, d);
  // Reversing B C gives C' B'; turning back one or both of them gives the
  // double bridge (C B) or one of its variants with a reversed run.
  const int32_t variant = RandomBelow(random, 3);
  const int32_t from = (w + 1) % t.N, to = (w + lb + lc) % t.N;
  ReverseExact(t, from, to);
  if (t.Logging) {
    t.Log.push_back(from);
    t.Log.push_back(to);
  }
  const int32_t cEnd = (w + lc) % t.N, bStart = (w + lc + 1) % t.N;
  if (variant != 1) {
    ReverseExact(t, from, cEnd);
    if (t.Logging) {
      t.Log.push_back(from);
      t.Log.push_back(cEnd);
    }
  }
  if (variant != 2) {
    ReverseExact(t, bStart, to);
    if (t.Logging) {
      t.Log.push_back(bStart);
      t.Log.push_back(to);
    }
  }
  const double after =
      Dist(t, a, at(w + 1)) + Dist(t, at(w + lc), at(w + lc + 1)) + Dist(t, at(w + lb + lc), d);
  Enqueue(t, a);
  Enqueue(t, b1);
  Enqueue(t, b2);
  Enqueue(t, c1);
  Enqueue(t, c2);
  Enqueue(t, d);
  return after - before;
}

void UndoLog(TImproveTour& t) {
  for (size_t i = t.Log.size(); i >= 2; i -= 2) ReverseExact(t, t.Log[i - 2], t.Log[i - 1]);
  t.Log.clear();
}

#pragma once
// Internals of the route improver, shared by its source files.
//
// The open path is held as a cycle closed by one fixed edge from the last
// node back to the first. No move ever removes that edge, so the two fixed
// ends stay next to each other on the cycle, and a 2-opt move may reverse
// whichever side of the cycle is shorter: at 10^6 nodes that keeps a move
// far along the path at half the path's length or less, and moves between
// neighbours on the route cost only their distance in positions.
#include <cmath>
#include <cstdint>
#include <vector>

struct TImproveTour {
  int32_t N = 0;              // nodes; ids are 0..N-1 in the order of the input route
  std::vector<double> X, Y;   // coordinates, scaled into the unit square
  std::vector<int32_t> Tour;  // Tour[p]: id at cycle position p
  std::vector<int32_t> Pos;   // Pos[id]: its cycle position
  std::vector<int32_t> Near;  // NearCount candidates per id, nearest first
  int32_t NearCount = 0;
  int32_t First = 0, Last = 0;  // the ends of the path; their cycle edge is fixed
  // Moves reverse at most this many positions: on the solver's route some
  // neighbours lie half the path apart, and at 10^6 nodes reversals that
  // long took two thirds of the improver's time.
  int32_t MaxReach = 0;
  // Local search.
  std::vector<int32_t> Queue;  // ids waiting to be looked at (ring buffer of N + 1)
  std::vector<uint8_t> Queued;
  int32_t QueueHead = 0, QueueTail = 0;
  // Reversals made since the log was cleared, as (from, to) cycle positions.
  bool Logging = false;
  std::vector<int32_t> Log;
};

// Candidate lists: for every point its `count` nearest other points (fewer
// when there are fewer points), nearest first, ties in a fixed order.
std::vector<int32_t> NearestNeighbours(const std::vector<double>& x, const std::vector<double>& y,
                                       int32_t count);

inline double Dist(const TImproveTour& t, int32_t a, int32_t b) {
  const double dx = t.X[a] - t.X[b];
  const double dy = t.Y[a] - t.Y[b];
  return std::sqrt(dx * dx + dy * dy);
}

// Sets up Tour, Pos and the queue for the identity order 0..N-1.
void InitTour(TImproveTour& t);
// Adds an id to the queue unless it waits there already.
void Enqueue(TImproveTour& t, int32_t id);
// Improving moves from the queued ids until the queue is empty; returns the
// summed change of length (negative or zero).
double LocalSearch(TImproveTour& t, void (*tick)(void*), void* tickData);
// A random double bridge on a short stretch of the path; queues the nodes it
// touches and returns the change of length. `random` is a 64-bit state.
double Perturb(TImproveTour& t, uint64_t& random);
// Reverts every reversal in the log, newest first, and clears the log.
void UndoLog(TImproveTour& t);

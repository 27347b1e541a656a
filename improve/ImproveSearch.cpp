// The moves of the route improver: sequential 2-opt and 3-opt moves (the
// first three levels of a Lin-Kernighan step) over the candidate lists with
// a queue of nodes to look at, the local double bridge that perturbs the
// tour, and the undo of a rejected perturbation. Every change of the tour is
// a 2-opt exchange, so one undo log serves all of them.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "improve/KOpt.h"
#include "improve/SearchInternals.h"
#include "improve/SplitMix.h"
#include "improve/TwoLevelList.h"

namespace {

// At or above this many nodes the tour is a two-level list: measured on
// uniform sets, the array's reversals of up to half the tour cost more there.
constexpr int32_t ListFrom = 50000;
// The Lin-Kernighan chains (ChainFrom): candidates tried for the node that
// gains an edge at each level of a move, and moves in a chain. Measured
// closed, on one thread, by kick counts at equal CPU time (2-6 s, shared
// machine): the first local search with chains ends 3-4% shorter (fnl4461
// +1.2% over the optimum instead of +4.8%). On fnl4461 chains after every
// perturbation too gave +0.23% in 3.2 s where none gave +0.39% in 4.9 s.
// 10 moves a chain were no better than 3 (with the alpha candidates, 2, 5
// and 8 were no better either, nor breadths 5 3 2 1 1 or 5 5 5 3 3).
// Measured again by equal CPU (one thread, fnl4461 seeds 1-6, usa13509
// seeds 1-4): 5 5 5 5 5 cost three times as much for no shorter route
// on fnl4461; 5 5 5 3 3 (twice the CPU) and 6 moves a chain (1.6 times)
// were a little shorter there and longer on usa13509 than more kicks as
// built.
constexpr std::array<int32_t, KOptMaxDepth> ChainBreadth = {5, 5, 3, 2, 1};
constexpr int32_t ChainSteps = 3;
// Chains after the perturbations: always up to ChainKicksAlwaysUpTo nodes
// (fnl4461 as measured above), and up to ChainKicksUpTo but for the cases
// below. With the alpha candidates they pay on usa13509 too, though a
// perturbation then costs about 130 us instead of 20: at 3 s of CPU on one
// thread (seeds 1-3) +0.24/+0.24/+0.21% over the optimum against
// +0.37/+0.34/+0.33% without, at 10 s +0.18/+0.12/+0.16% against
// +0.31/+0.25/+0.24%.
// (With the quadrant lists they had won nothing there.) On 10^5 uniform
// points (stretches of 25000, 2 threads) 60000 kicks with them gave 220.56
// in 6.9 s user where 800000 without gave 220.64 in 11.4 s. Searched
// whole by both threads, 10^5 points gained more (10 s: 219.72 against
// 220.52), and so did the stretches of 10^6 points by time (60 s, seed 2:
// 697.52 against 699.07). The default run there stays without them through
// the kicks-a-node rule below.
constexpr int32_t ChainKicksAlwaysUpTo = 5000;
constexpr int32_t ChainKicksUpTo = 200000;
// Nor in a run by count of fewer kicks than this a node, which the default
// run (2 for every 5 nodes) is: it stays as quick as it was. With them it
// ended shorter but cost three times the CPU (usa13509 20063427 in 0.94 s
// user against 20159570 in 0.31 s; 10^5 uniform points 221.52 in 6.1 s
// against 222.78 in 1.9 s, where 200000 plain kicks gave 221.02 in 5.1 s),
// and the stretches of 25000-30000 nodes of routes up to 8 * 10^5 would
// have made the default run there slower than at 10^6.
constexpr double ChainKicksFromKicksPerNode = 0.5;
// But not on a drilling board of holes at equal spacing, where a chain
// after a perturbation searched 104 levels against 62 on usa13509 and won
// less: 7397 holes, 2 s of CPU, 376645-378640 with them against
// 366310-370552 without (8 s: 371215/372686 against 362650/368295). Such
// a set is told by its candidate lengths: of its nodes 97% have two
// candidates at the same distance, of usa13509's 1%, of fnl4461's 28%.
constexpr double TiedNodesForNoKickChains = 0.5;
// Longest run a perturbation moves, in nodes. Measured closed on one
// thread from the solver's route, by kick counts at equal user CPU (shared
// machine, seeds 1-3): on usa13509 runs of up to 200 reached +0.56-0.76%
// in 1.0 s where up to 30 reached +0.87-1.04% in 0.6 s and +0.93% in 0.9 s
// (up to 100: +0.80%; 300 and 500 cost more a kick and gained less); on
// fnl4461 +0.15/+0.23% in 2.2 s against about +0.25%; on the drilling board
// 371134 in 1.35 s against 378206 in 1.2 s (seeds 1-2). On uniform points
// a kick of longer runs took twice the CPU and hardly paid for it: the
// default run on 2*10^5 (stretches of 25000) ended 0.16% shorter for 18%
// more CPU, about even with more kicks of runs of 30; on 10^6 (stretches of
// 31250) 722609 in 36.9 s user where runs of 30 gave 722803 in 33.0 s with
// 700000 kicks (one run each, load 15). So stretches of LongKicksBelow
// nodes or more keep KickRunLarge, unless chains follow the kicks: on 10^5
// uniform points (stretches of 25000, 2 threads, about 20 s user, seed 1)
// runs of up to 200 then gave 219.95 with 110000 kicks, up to 80 219.97
// with 150000 and up to 30 220.09 with 200000; as built, seeds 1-2, 150000
// kicks of up to 200 gave 220.12/220.14 in 16.6/17.4 s against 220.09/220.13
// in 19.2/19.4 s with 200000 of up to 30. With the alpha candidates
// (fnl4461 closed, one thread, seeds 1-6, 20000 kicks) runs of up to 800
// ended 0.02-0.03% shorter for a third more CPU, but on usa13509 up to 400
// and 800 ended longer (+0.05%, +0.07%) and side by side on two threads
// fnl4461 gained nothing at 3 s: 200 stays. Other kicks measured there
// did no better at equal CPU (bench/RESULTS.md): the three other edges
// found by random walks of 3-50 steps over the candidate lists (close in
// the plane; shorter walks worse), the best of 3 or 8 draws by the length
// the kick adds (8 worse), two double bridges at once (as good as twice
// the kicks), and 30% or 60% of the kicks near the last improving one
// (worse).
constexpr int32_t KickRun = 200;
constexpr int32_t KickRunLarge = 30;
constexpr int32_t LongKicksBelow = 20000;
// Moves or perturbations between two looks at the clock and the stop flag.
constexpr uint32_t StepsPerLook = 64;
// Candidates of t4 tried for the third exchange: on a 13509-city set, 5
// gave as short routes in a second as 8, at more perturbations.
constexpr int32_t Breadth3 = 5;

inline int32_t RandomBelow(uint64_t& s, int32_t bound) {
  return static_cast<int32_t>(NextRandom(s) % static_cast<uint64_t>(bound));
}

// The sequential moves from t1, each drawn with the tour running left to
// right the way the search walks (Next, or Prev in BestFrom<1>): `..` is a
// run of the tour, `-` an edge, and a run's ends trade places when the move
// turns it. Every move removes the edge t1-t2 and adds one back to t1 last,
// and each is made of 2-opt exchanges (see Apply), so one undo log serves all.
enum class MoveKind : uint8_t {
  None,
  // t4 before t3.
  //   before  t1-t2 .. t4-t3
  //   after   t1-t4 .. t2-t3        removed t1-t2 t4-t3, added t2-t3 t4-t1
  TwoOpt,
  // A TwoOpt, then a second one from its new edge t4-t1.
  //   between t1-t4 .. t6-t5
  //   after   t1-t6 .. t4-t5        removed t1-t2 t4-t3 t6-t5,
  //                                 added t2-t3 t4-t5 t6-t1
  TwoOptTwice,
  // t4 after t3, t6 after t5, t5 on t2..t3: the runs t2..t5 and t6..t3
  // trade places, each still facing forward.
  //   before  t1-t2 .. t5-t6 .. t3-t4
  //   after   t1-t6 .. t3-t2 .. t5-t4   removed t1-t2 t5-t6 t3-t4,
  //                                     added t2-t3 t4-t5 t6-t1
  SwapRuns,
  // t4 after t3, t6 before t5, t5 on t2..t3: the runs t2..t6 and t5..t3
  // keep their places and both turn.
  //   before  t1-t2 .. t6-t5 .. t3-t4
  //   after   t1-t6 .. t2-t3 .. t5-t4   removed t1-t2 t6-t5 t3-t4,
  //                                     added t2-t3 t4-t5 t6-t1
  TurnRuns,
};

// The ends a move of that kind names in TMove::T (t1..t4 or t1..t6).
constexpr int EndsOf(MoveKind kind) { return kind == MoveKind::TwoOpt ? 4 : 6; }

struct TMove {
  MoveKind Kind = MoveKind::None;
  double Gain = 0;
  std::array<int32_t, 6> T{};  // t1..t6 as the move's picture names them
};

template <class TTour>
class TSearch {
 public:
  TSearch(const TImproveData& data, const TImproveControl& control) : Data(data), Control(control) {}

  ImproveOutcome Run(std::vector<int32_t>& order) {
    std::vector<int32_t> identity(Data.N);
    for (int32_t i = 0; i < Data.N; ++i) identity[i] = i;
    Tour.Init(identity);
    Lengths.Init(Data, Tour);
    Queue.assign(static_cast<size_t>(Data.N) + 1, 0);
    Queued.assign(Data.N, 0);
    Length = 0;
    for (int32_t i = 0; i + 1 < Data.N; ++i) Length += Data.Dist(i, i + 1);
    if (!Data.HasFixedEdge) Length += Data.Dist(Data.N - 1, 0);
    for (int32_t i = 0; i < Data.N; ++i) Enqueue(i);
    KickChains = Data.N <= ChainKicksAlwaysUpTo ||
                 (Data.N <= ChainKicksUpTo &&
                  (Control.Kicks < 0 || Control.Kicks >= ChainKicksFromKicksPerNode * Data.N) &&
                  TiedNodes() < TiedNodesForNoKickChains);

    ImproveOutcome outcome = ImproveOutcome::Finished;
    if (!LocalSearch()) {
      outcome = Cut;
    } else if (Control.Kicks >= 0 || Control.Seconds > 0) {
      outcome = Kicks();
    }
    order = Tour.Order(Data.First);
    // An open path leaves First away from Last.
    if (Data.HasFixedEdge && Data.N > 1 && order[1] == Data.Last)
      std::reverse(order.begin() + 1, order.end());
    return outcome;
  }

 private:
  const TImproveData& Data;
  const TImproveControl& Control;
  TTour Tour;
  TTourLengths Lengths;
  double Length = 0;
  std::vector<int32_t> Queue;  // ring buffer of N + 1
  std::vector<uint8_t> Queued;
  int32_t QueueHead = 0, QueueTail = 0;
  bool Logging = false;
  std::vector<std::array<int32_t, 4>> Log;
  uint32_t Steps = 0;
  double NextReport = 0;
  ImproveOutcome Cut = ImproveOutcome::Finished;
  bool KickChains = false;  // chains in the local searches after perturbations
  TKOptExecutor Executor;
  std::vector<std::array<int32_t, 4>> ChainMoves;  // 2-opt exchanges of the chain under way

  void Enqueue(int32_t id) {
    if (Queued[id]) return;
    Queued[id] = 1;
    Queue[QueueTail] = id;
    if (++QueueTail == Data.N + 1) QueueTail = 0;
  }

  // True when the run must end now; reports progress when due.
  bool Due() {
    if ((Control.Stop && Control.Stop->load(std::memory_order_relaxed)) ||
        (Control.TargetLength > 0 && Length * Control.Scale <= Control.TargetLength)) {
      Cut = ImproveOutcome::Stopped;
      return true;
    }
    const double elapsed = SecondsSince(Control.Start);
    if (Control.Progress && elapsed >= NextReport) {
      NextReport = elapsed + 0.1;
      Control.Progress(elapsed, Length * Control.Scale);
    }
    // Logging is on once the perturbations have begun.
    if (Control.Seconds > 0 && elapsed >= Control.Seconds && !(Control.WholeLocalSearch && !Logging)) {
      Cut = Control.Kicks >= 0 ? ImproveOutcome::TimeUp : ImproveOutcome::Finished;
      return true;
    }
    return false;
  }

  // Replaces edges a-b and c-d by a-c and b-d; b follows a in the same
  // direction as d follows c.
  void Move2(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (Tour.Next(a) == b)
      Tour.Reverse(b, c);
    else
      Tour.Reverse(a, d);
    Lengths.Exchange(Data, a, b, c, d);
    if (Logging) Log.push_back({a, b, c, d});
  }

  void UndoLog() {
    Logging = false;
    for (size_t i = Log.size(); i-- > 0;) Move2(Log[i][0], Log[i][2], Log[i][1], Log[i][3]);
    Log.clear();
    Logging = true;
  }

  // The share of the nodes with two candidates at the same distance (to a
  // part in 10^9, so that a grid's scaled doubles still tie).
  double TiedNodes() const {
    if (Data.N == 0 || Data.NearCount < 2) return 0;
    int64_t tied = 0;
    std::vector<double> d(Data.NearCount);
    for (int32_t id = 0; id < Data.N; ++id) {
      std::copy_n(Data.NearDistOf(id), Data.NearCount, d.begin());
      std::sort(d.begin(), d.end());
      for (int32_t k = 1; k < Data.NearCount; ++k)
        if (d[k] - d[k - 1] <= 1e-9 * d[k]) {
          ++tied;
          break;
        }
    }
    return static_cast<double>(tied) / Data.N;
  }

  const int32_t* NearOf(int32_t id) const { return &Data.Near[static_cast<size_t>(id) * Data.NearCount]; }

  static void Consider(TMove& best, MoveKind kind, double gain, int32_t t1, int32_t t2, int32_t t3,
                       int32_t t4, int32_t t5 = 0, int32_t t6 = 0) {
    if (gain > best.Gain) best = {kind, gain, {t1, t2, t3, t4, t5, t6}};
  }

  // A 3-opt move of gain g before its closing edge t6-t1.
  void Close(TMove& best, MoveKind kind, double g, int32_t t1, int32_t t2, int32_t t3, int32_t t4, int32_t t5,
             int32_t t6) const {
    if (Data.MayGain(t6, t1, g, best.Gain))
      Consider(best, kind, g - Data.Dist(t6, t1), t1, t2, t3, t4, t5, t6);
  }

  // The tour walked the way BestFrom<Dir> walks it: Dir 0 forward, 1 backward.
  template <int Dir>
  int32_t Succ(int32_t x) const {
    return Dir == 0 ? Tour.Next(x) : Tour.Prev(x);
  }
  template <int Dir>
  int32_t Pred(int32_t x) const {
    return Dir == 0 ? Tour.Prev(x) : Tour.Next(x);
  }
  template <int Dir>
  bool InOrder(int32_t a, int32_t b, int32_t c) const {
    return Dir == 0 ? Tour.Between(a, b, c) : Tour.Between(c, b, a);
  }

  // The best move from t1 walking in direction Dir, if it gains more than
  // best does: for each candidate t3 of t2, with t4 on either side of t3.
  template <int Dir>
  void BestFrom(int32_t t1, TMove& best) const {
    const int32_t t2 = Succ<Dir>(t1);
    if (Data.Fixed(t1, t2)) return;
    const double g1 = Lengths.Of(t1, t2);
    const int32_t t2Succ = Succ<Dir>(t2);
    const int32_t* near2 = NearOf(t2);
    const double* nearDist2 = Data.NearDistOf(t2);
    for (int32_t k = 0; k < Data.NearCount; ++k) {
      const int32_t t3 = near2[k];
      const double g1b = g1 - nearDist2[k];
      if ((g1b <= Data.MinGain) | (t3 == t1) | (t3 == t2Succ)) continue;
      TwoOptsFrom<Dir>(t1, t2, t3, g1b, best);
      RunMovesFrom<Dir>(t1, t2, t3, g1b, best);
    }
  }

  // t4 before t3: the exchange closes to a tour (TwoOpt), and from the new
  // edge t1-t4 a second 2-opt may follow (TwoOptTwice). g1b is the gain so
  // far: t1-t2 removed, t2-t3 added.
  template <int Dir>
  void TwoOptsFrom(int32_t t1, int32_t t2, int32_t t3, double g1b, TMove& best) const {
    const int32_t t4 = Pred<Dir>(t3);
    if (Data.Fixed(t3, t4)) return;
    const double g2 = g1b + Lengths.Of(t3, t4);
    if (Data.MayGain(t4, t1, g2, best.Gain))
      Consider(best, MoveKind::TwoOpt, g2 - Data.Dist(t4, t1), t1, t2, t3, t4);
    const int32_t breadth = std::min(Breadth3, Data.NearCount);
    const int32_t t4Next = Pred<Dir>(t4);  // t4's successor once t2..t4 is turned
    const int32_t* near4 = NearOf(t4);
    const double* nearDist4 = Data.NearDistOf(t4);
    for (int32_t m = 0; m < breadth; ++m) {
      const int32_t t5 = near4[m];
      const double g2b = g2 - nearDist4[m];
      if ((g2b <= Data.MinGain) | (t5 == t1) | (t5 == t3) | (t5 == t4Next)) continue;
      const int32_t t6 = InOrder<Dir>(t2, t5, t4) ? Succ<Dir>(t5) : Pred<Dir>(t5);
      if (Data.Fixed(t5, t6)) continue;
      Close(best, MoveKind::TwoOptTwice, g2b + Lengths.Of(t5, t6), t1, t2, t3, t4, t5, t6);
    }
  }

  // t4 after t3: the exchange alone would cut off the cycle t2..t3; a third
  // exchange inside it joins the pieces again (SwapRuns, TurnRuns).
  template <int Dir>
  void RunMovesFrom(int32_t t1, int32_t t2, int32_t t3, double g1b, TMove& best) const {
    const int32_t t4 = Succ<Dir>(t3);
    if (Data.Fixed(t3, t4)) return;
    const double g2 = g1b + Lengths.Of(t3, t4);
    const int32_t breadth = std::min(Breadth3, Data.NearCount);
    const int32_t* near4 = NearOf(t4);
    const double* nearDist4 = Data.NearDistOf(t4);
    for (int32_t m = 0; m < breadth; ++m) {
      const int32_t t5 = near4[m];
      const double g2b = g2 - nearDist4[m];
      if (g2b <= Data.MinGain) continue;
      if (t5 == t4 || !InOrder<Dir>(t2, t5, t3)) continue;
      if (t5 != t3) {
        const int32_t t6 = Succ<Dir>(t5);
        if (!Data.Fixed(t5, t6))
          Close(best, MoveKind::SwapRuns, g2b + Lengths.Of(t5, t6), t1, t2, t3, t4, t5, t6);
      }
      if (t5 != t2) {
        const int32_t t6 = Pred<Dir>(t5);
        if (!Data.Fixed(t5, t6))
          Close(best, MoveKind::TurnRuns, g2b + Lengths.Of(t5, t6), t1, t2, t3, t4, t5, t6);
      }
    }
  }

  // Makes the move as 2-opt exchanges; each Move2(a, b, c, d) below swaps
  // edges a-b and c-d for a-c and b-d.
  void Apply(const TMove& m) {
    const int32_t t1 = m.T[0], t2 = m.T[1], t3 = m.T[2], t4 = m.T[3], t5 = m.T[4], t6 = m.T[5];
    switch (m.Kind) {
      case MoveKind::TwoOpt: Move2(t1, t2, t4, t3); break;
      case MoveKind::TwoOptTwice:
        Move2(t1, t2, t4, t3);  // t1-t4 .. t2-t3
        Move2(t1, t4, t6, t5);  // t1-t6 .. t4-t5
        break;
      case MoveKind::SwapRuns:
        Move2(t1, t2, t3, t4);  // t1-t3 .. t6-t5 .. t2-t4: t2..t3 turned
        Move2(t1, t3, t6, t5);  // t1-t6 .. t3-t5 .. t2-t4: t3..t6 turned back
        Move2(t3, t5, t2, t4);  // t1-t6 .. t3-t2 .. t5-t4: t5..t2 turned back
        break;
      case MoveKind::TurnRuns:
        Move2(t1, t2, t6, t5);  // t1-t6 .. t2-t5 .. t3-t4: t2..t6 turned
        Move2(t2, t5, t3, t4);  // t1-t6 .. t2-t3 .. t5-t4: t5..t3 turned
        break;
      case MoveKind::None: assert(!"Apply takes a chosen move"); return;
    }
    for (int i = 0; i < EndsOf(m.Kind); ++i) Enqueue(m.T[i]);
  }

  // A Lin-Kernighan chain from t1 when the shallow moves found nothing:
  // sequential moves of up to five exchanges; when none gains, the one that
  // keeps the most gain before its closing edge is made and the search goes
  // on from that edge, up to ChainSteps moves in all. A chain that ends
  // without a gain is undone (and taken out of the log).
  bool ChainFrom(int32_t t1) {
    if (Logging ? !KickChains : !Control.FirstChains) return false;
    TKOptSearch<TTour> search(Data, Tour);
    search.Breadth = ChainBreadth;
    search.Lengths = &Lengths;
    TKOptMove step;
    for (const int32_t firstT2 : {Tour.Next(t1), Tour.Prev(t1)}) {
      int32_t t2 = firstT2;
      double gain = Lengths.Of(t1, t2);
      ChainMoves.clear();
      for (int32_t s = 0; s < ChainSteps; ++s) {
        search.Best = TKOptMove{};
        search.Best.Gain = Data.MinGain;
        step = TKOptMove{};
        step.Gain = Data.MinGain;
        search.Chain = s + 1 < ChainSteps ? &step : nullptr;
        search.From(t1, t2, gain);
        const TKOptMove& m = search.Best;
        if (m.K > 0) {
          MakeChainMove(m);
          for (const auto& move : ChainMoves)
            for (const int32_t id : move) Enqueue(id);
          Length -= m.Gain;
          ChainMoves.clear();
          return true;
        }
        if (step.K == 0) break;
        MakeChainMove(step);
        t2 = step.T[2 * step.K - 1];
        gain = step.Gain;
      }
      const bool logging = Logging;
      Logging = false;
      for (size_t i = ChainMoves.size(); i-- > 0;) {
        const std::array<int32_t, 4>& m = ChainMoves[i];
        Move2(m[0], m[2], m[1], m[3]);
        if (logging) Log.pop_back();
      }
      Logging = logging;
      ChainMoves.clear();
    }
    return false;
  }

  void MakeChainMove(const TKOptMove& m) {
    Executor.Execute(Tour, m.T.data(), m.K, [this](int32_t a, int32_t b, int32_t c, int32_t d) {
      Move2(a, b, c, d);
      ChainMoves.push_back({a, b, c, d});
    });
  }

  // Improving moves from the queued ids until the queue is empty; false
  // when time or the stop flag cut it short.
  bool LocalSearch() {
    while (QueueHead != QueueTail) {
      if (++Steps % StepsPerLook == 0 && Due()) return false;
      const int32_t t1 = Queue[QueueHead];
      if (++QueueHead == Data.N + 1) QueueHead = 0;
      Queued[t1] = 0;
      TMove best;
      best.Gain = Data.MinGain;
      BestFrom<0>(t1, best);
      BestFrom<1>(t1, best);
      if (best.Kind == MoveKind::None) {
        ChainFrom(t1);
        continue;
      }
      Apply(best);
      Length -= best.Gain;
    }
    return true;
  }

  // A double bridge close by: after a random node a, the runs
  // B, C and D (up to maxRun nodes each) come back in the order D C B,
  // each still facing forward. Its four exchanges form two separate
  // alternating cycles, so no single sequential move of the search undoes it.
  bool Kick(uint64_t& random) {
    const int32_t longest = Data.N < LongKicksBelow || KickChains ? KickRun : KickRunLarge;
    const int32_t maxRun = std::min<int32_t>(longest, (Data.N - 2) / 3);
    if (maxRun < 1) return false;
    const int32_t a = Control.KickSpan > 0 ? (Control.KickFrom + RandomBelow(random, Control.KickSpan)) % Data.N
                                           : RandomBelow(random, Data.N);
    int32_t ends[6];  // b1, b2, c1, c2, d1, d2
    int32_t at = a;
    for (int r = 0; r < 3; ++r) {
      const int32_t run = 1 + RandomBelow(random, maxRun);
      at = Tour.Next(at);
      ends[2 * r] = at;
      for (int32_t i = 1; i < run; ++i) at = Tour.Next(at);
      ends[2 * r + 1] = at;
    }
    const int32_t b1 = ends[0], b2 = ends[1], c1 = ends[2], c2 = ends[3], d1 = ends[4], d2 = ends[5];
    const int32_t e1 = Tour.Next(d2);
    if (Data.Fixed(a, b1) || Data.Fixed(b2, c1) || Data.Fixed(c2, d1) || Data.Fixed(d2, e1)) return false;
    Length += Data.Dist(a, d1) + Data.Dist(d2, c1) + Data.Dist(c2, b1) + Data.Dist(b2, e1) -
              Data.Dist(a, b1) - Data.Dist(b2, c1) - Data.Dist(c2, d1) - Data.Dist(d2, e1);
    Move2(a, b1, d2, e1);   // a d2..d1 c2..c1 b2..b1 e1
    Move2(a, d2, d1, c2);   // a d1..d2 c2..c1 ...
    Move2(d2, c2, c1, b2);  // ... d2 c1..c2 b2..b1 e1
    Move2(c2, b2, b1, e1);  // a d1..d2 c1..c2 b1..b2 e1
    for (const int32_t id : {a, b1, b2, c1, c2, d1, d2, e1}) Enqueue(id);
    return true;
  }

  ImproveOutcome Kicks() {
    uint64_t random = Control.Seed;
    Logging = true;
    for (int64_t kick = 0; Control.Kicks < 0 || kick < Control.Kicks; ++kick) {
      if (Due()) return Cut;
      const double before = Length;
      if (!Kick(random)) continue;
      const bool whole = LocalSearch();
      // Tours as long as before are kept too: on a drilling board of holes
      // at equal spacing (pla7397) many tours tie, and moving among them
      // let the search go on where it stood still (median of 3 seeds,
      // 100000 kicks: +0.63% over the optimum instead of +0.96%; no change
      // on fnl4461 or usa13509). Longer tours were not worth keeping: up
      // to a tenth or a half of a mean edge over the best tour (the best
      // kept aside) was even on fnl4461 and longer on usa13509; a whole
      // mean edge or more was longer on fnl4461. About four kicks in five on fnl4461
      // end with the four cut edges back at the same length; ending their
      // search right there saved 16% of the CPU but gave no shorter routes
      // at equal CPU (the queue left behind still finds moves), so it goes
      // on.
      if (Length < before + 0.5 * Data.MinGain) {
        Log.clear();
      } else {
        UndoLog();
        Length = before;
        // The queue may hold ids from a search cut short; none of them
        // matters for the tour that was restored.
        while (QueueHead != QueueTail) {
          Queued[Queue[QueueHead]] = 0;
          if (++QueueHead == Data.N + 1) QueueHead = 0;
        }
      }
      if (!whole) return Cut;
    }
    return ImproveOutcome::Finished;
  }
};
}  // namespace

ImproveOutcome SearchTour(const TImproveData& data, const TImproveControl& control,
                          std::vector<int32_t>& order) {
  if (data.N >= ListFrom) return TSearch<TwoLevelList>(data, control).Run(order);
  return TSearch<ArrayTour>(data, control).Run(order);
}

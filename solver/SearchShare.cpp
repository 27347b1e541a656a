// One exact search on several threads (SearchShare.h).
#include "solver/SearchShare.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "solver/SearchTwins.h"
#include "solver/Threads.h"

int32_t ShareFrom = 63;
int32_t StealLeft = 12;
int64_t JoinAfterMicroseconds = 20000;

namespace {

// A search node on a seat's path. An own node hands its tries out through
// State: which node of its seat's it is (a serial) and the first try nobody
// has taken yet, in one word, so that a try is taken from the node it was
// meant for or not at all. A link stands for a node of another seat (the
// one whose try this seat took, or one above it), whose tries are handed
// out there. Other seats read a frame without a lock: what they read of
// the levels above a node holds while the node's serial does, and they
// check that with the exchange that takes the try.
constexpr int NextBits = 24;
constexpr uint64_t NextMask = (uint64_t{1} << NextBits) - 1;

struct Frame {
  std::atomic<uint64_t> State{0};
  std::atomic<int32_t> Count{0};   // tries of the node
  std::atomic<int32_t> Taken{-1};  // the try this seat's path goes through
  std::atomic<ShareSeat*> LinkSeat{nullptr};
  std::atomic<int32_t> LinkLevel{0};
  std::atomic<uint64_t> LinkSerial{0};
};

}  // namespace

struct ShareSeat {
  SharedSearch* Search = nullptr;
  int32_t Index = 0;
  bool Owner = false;
  int32_t Offset = 0;  // where its BestOut holds a recorded path
  std::unique_ptr<Frame[]> Frames;   // by level
  std::atomic<int32_t> Top{-1};      // the deepest level entered; -1 while idle
  std::atomic<int32_t> LinkDepth{0};  // levels below it are links
  uint64_t Serials = 0;
  // The seat's own.
  bool Active = false;
  bool HaveUpper = false;
  Extended Upper = 0;  // the search's first upper bound
  Extended Seen = 0;   // BestLength as the seat last left it
  uint32_t Version = 0;
};

struct SharedSearch {
  std::mutex Lock;  // Seats and the best path
  std::vector<std::unique_ptr<ShareSeat>> Seats;
  std::atomic<int32_t> Active{0};  // seats walking; once 0 with the owner done, for good
  std::atomic<bool> Aborted{false};
  std::atomic<bool> Walking{false};  // the owner has begun its walks
  std::atomic<int64_t> WalkStart{0};  // when, in steady-clock microseconds
  std::atomic<uint32_t> Version{0};  // counts the published paths
  bool Has = false;
  Extended BestLength = 0;
  std::vector<int32_t> BestPlace;  // try indices at the shared levels
  std::vector<int32_t> BestPath;   // Path[1..n-2]
  int32_t BestSeat = -1;
  // The search: its ends and free nodes.
  int32_t First = 0, Last = 0;
  inar Free;
};

namespace {

ShareSeat* SeatOf(SolverWorkspace& w) { return w.Search.Seat; }

int64_t Microseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether the owner has walked long enough for a helper to pay for its
// own setup, which costs about what the owner's did (15 to 25 ms with 98
// free nodes): a search that ends sooner is left alone.
bool WorthJoining(const SharedSearch& s) {
  return s.Walking && s.Active.load() > 0 && !s.Aborted && Microseconds() - s.WalkStart >= JoinAfterMicroseconds;
}

ShareSeat& AddSeat(SharedSearch& s, bool owner, int32_t offset) {
  std::lock_guard<std::mutex> hold(s.Lock);
  s.Seats.push_back(std::make_unique<ShareSeat>());
  ShareSeat& seat = *s.Seats.back();
  seat.Search = &s;
  seat.Index = static_cast<int32_t>(s.Seats.size()) - 1;
  seat.Owner = owner;
  seat.Offset = offset;
  seat.Frames.reset(new Frame[s.Free.size() + 2]);
  return seat;
}

// Whether place a (a published path's) comes before the prefix b[0..q).
bool Before(const std::vector<int32_t>& a, const int32_t* b, int32_t q) {
  for (int32_t j = 0; j < q && j < static_cast<int32_t>(a.size()); ++j)
    if (a[j] != b[j]) return a[j] < b[j];
  return false;
}

// Publishes what the seat recorded since it last looked, with its place.
void Publish(SolverWorkspace& w, ShareSeat& seat) {
  if (!(w.BestLength < seat.Seen)) return;
  seat.Seen = w.BestLength;
  SharedSearch& s = *seat.Search;
  std::vector<int32_t> place(seat.Top + 1);
  for (int32_t l = 0; l <= seat.Top; ++l) place[l] = seat.Frames[l].Taken.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> hold(s.Lock);
  if (s.Has && !(w.BestLength < s.BestLength) &&
      !(w.BestLength == s.BestLength && Before(place, s.BestPlace.data(), static_cast<int32_t>(s.BestPlace.size()))))
    return;
  s.Has = true;
  s.BestLength = w.BestLength;
  s.BestPlace.swap(place);
  const int32_t n = static_cast<int32_t>(s.Free.size());
  s.BestPath.assign(w.BestOut->begin() + seat.Offset + 1, w.BestOut->begin() + seat.Offset + 1 + n);
  s.BestSeat = seat.Index;
  s.Version.fetch_add(1);
}

// Lowers BestLength to the published best as a seat whose path has the try
// indices taken[0..q) may prune with: the best itself if it was published
// from an earlier place, else the next extended value above it.
void Refresh(SolverWorkspace& w, ShareSeat& seat, const int32_t* taken, int32_t q, bool force) {
  SharedSearch& s = *seat.Search;
  const uint32_t version = s.Version.load();
  if (version == seat.Version && !force) return;
  seat.Version = version;
  Extended bound = ExtInfinity;
  {
    std::lock_guard<std::mutex> hold(s.Lock);
    if (!s.Has) return;
    bound = Before(s.BestPlace, taken, q) ? s.BestLength : std::nextafter(s.BestLength, ExtInfinity);
  }
  if (bound < w.BestLength) w.BestLength = bound;
  seat.Seen = w.BestLength;
}

// Taken indices of frames 0..level of the seat, for Refresh.
const int32_t* TakenOf(ShareSeat& seat, int32_t level, std::vector<int32_t>& buffer) {
  buffer.resize(level + 1);
  for (int32_t l = 0; l <= level; ++l) buffer[l] = seat.Frames[l].Taken.load(std::memory_order_relaxed);
  return buffer.data();
}

void LeaveWalks(ShareSeat& seat) {
  if (seat.Active) {
    seat.Active = false;
    seat.Search->Active.fetch_sub(1);
  }
}

// The shallowest level of seat v with an untaken try, or -1.
int32_t OpenLevel(const ShareSeat& v) {
  const int32_t top = v.Top.load(std::memory_order_acquire);
  for (int32_t l = v.LinkDepth.load(std::memory_order_acquire); l <= top; ++l) {
    const uint64_t state = v.Frames[l].State.load(std::memory_order_acquire);
    if (static_cast<int32_t>(state & NextMask) < v.Frames[l].Count.load(std::memory_order_relaxed)) return l;
  }
  return -1;
}

// Takes the first untaken try of the shallowest open node of another seat;
// false when there is none now.
bool Steal(SolverWorkspace& w, ShareSeat& seat) {
  SharedSearch& s = *seat.Search;
  std::vector<ShareSeat*> seats;
  {
    std::lock_guard<std::mutex> hold(s.Lock);
    for (auto& other : s.Seats)
      if (other.get() != &seat) seats.push_back(other.get());
  }
  ShareSeat* victim = nullptr;
  int32_t level = 1 << 30;
  for (ShareSeat* other : seats) {
    const int32_t l = OpenLevel(*other);
    if (l >= 0 && l < level) {
      victim = other;
      level = l;
    }
  }
  if (!victim) return false;
  Frame& f = victim->Frames[level];
  const uint64_t state = f.State.load(std::memory_order_acquire);
  const int32_t next = static_cast<int32_t>(state & NextMask);
  if (next >= f.Count.load(std::memory_order_relaxed)) return false;
  const int32_t victimLinks = victim->LinkDepth.load(std::memory_order_acquire);
  if (level < victimLinks) return false;
  // The levels above: the victim's links as they are, its own nodes as links.
  for (int32_t l = 0; l < level; ++l) {
    const Frame& from = victim->Frames[l];
    Frame& to = seat.Frames[l];
    if (l < victimLinks) {
      to.LinkSeat.store(from.LinkSeat.load(std::memory_order_relaxed), std::memory_order_relaxed);
      to.LinkLevel.store(from.LinkLevel.load(std::memory_order_relaxed), std::memory_order_relaxed);
      to.LinkSerial.store(from.LinkSerial.load(std::memory_order_relaxed), std::memory_order_relaxed);
    } else {
      to.LinkSeat.store(victim, std::memory_order_relaxed);
      to.LinkLevel.store(l, std::memory_order_relaxed);
      to.LinkSerial.store(from.State.load(std::memory_order_relaxed) >> NextBits, std::memory_order_relaxed);
    }
    to.Taken.store(from.Taken.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  Frame& to = seat.Frames[level];
  to.LinkSeat.store(victim, std::memory_order_relaxed);
  to.LinkLevel.store(level, std::memory_order_relaxed);
  to.LinkSerial.store(state >> NextBits, std::memory_order_relaxed);
  to.Taken.store(next, std::memory_order_relaxed);
  // Counted before the try is taken, so that the count never touches 0
  // while a try is out; what was read above holds if the node is still
  // the same one when the try is taken.
  s.Active.fetch_add(1);
  uint64_t expected = state;
  if (!f.State.compare_exchange_strong(expected, state + 1)) {
    s.Active.fetch_sub(1);
    return false;
  }
  seat.Active = true;
  const int32_t depth = level + 1;
  seat.LinkDepth.store(depth, std::memory_order_release);
  seat.Top.store(level, std::memory_order_release);
  // The partial paths kept so far may lie after the new place.
  w.BestLength = seat.Upper;
  seat.Seen = w.BestLength;
  std::vector<int32_t> taken;
  Refresh(w, seat, TakenOf(seat, level, taken), depth, true);
  return true;
}

// Runs the search as a seat: the owner with target, a helper into a
// buffer of its own. A seat that fails leaves its walks, and the search is
// then lost: the others stop at their next walk.
void RunSeat(SolverWorkspace& w, SharedSearch& s, ShareSeat& seat, int32_t offset) {
  const int32_t n = static_cast<int32_t>(s.Free.size()) + 2;
  w.Search.Seat = &seat;
  try {
    SearchPath(w, w.Free.data(), 0, 0, n - 3, offset);
  } catch (...) {
    s.Aborted = true;
    LeaveWalks(seat);
    w.Search.Seat = nullptr;
    throw;
  }
  LeaveWalks(seat);
  w.Search.Seat = nullptr;
}

void Help(SharedSearch& s, SolverWorkspace& w) {
  ShareSeat& seat = AddSeat(s, false, 0);
  // The first walk is a formality: the top node is a link to no one, so
  // the seat takes nothing until NextWalk finds it a try.
  seat.Frames[0].LinkSeat = nullptr;
  seat.LinkDepth.store(1);
  const int32_t n = static_cast<int32_t>(s.Free.size()) + 2;
  inar out(n);
  w.Path.assign(n, 0);
  w.Path[0] = s.First;
  w.Path[n - 1] = s.Last;
  w.Free = s.Free;
  w.TargetDepth = n - 3;
  w.BestLength = ExtInfinity;
  w.BestOut = &out;
  RunSeat(w, s, seat, 0);
  w.BestOut = nullptr;
}

}  // namespace

void EnterNode(SolverWorkspace& w, int32_t level, int32_t count) {
  ShareSeat* seat = SeatOf(w);
  if (!seat || count < StealLeft) return;
  if (!seat->HaveUpper) {
    // Dominated partial paths are not skipped in a shared search. With the
    // skip on, shared searches of 58 free nodes (62 uniform points, K = 60,
    // every node with four or more left shared) now and then lost every path
    // below the first upper bound and searched again alone from infinity;
    // the cause is not found yet. Searches of more than 62 free nodes keep
    // no partial paths anyway.
    w.Search.Memo = false;
    if (seat->Owner) {
      seat->Search->WalkStart = Microseconds();
      seat->Search->Walking = true;
    }
    seat->HaveUpper = true;
    seat->Upper = w.BestLength;
    seat->Seen = w.BestLength;
  }
  if (level >= seat->LinkDepth.load(std::memory_order_relaxed)) {
    Frame& f = seat->Frames[level];
    f.Count.store(count, std::memory_order_relaxed);
    f.Taken.store(-1, std::memory_order_relaxed);
    f.State.store(++seat->Serials << NextBits, std::memory_order_release);
  }
  seat->Top.store(level, std::memory_order_release);
}

bool TakeTry(SolverWorkspace& w, int32_t level, int32_t count, int32_t i) {
  ShareSeat* seat = SeatOf(w);
  if (!seat || count < StealLeft) return true;
  Publish(w, *seat);
  Frame& f = seat->Frames[level];
  if (level < seat->LinkDepth.load(std::memory_order_relaxed)) {
    const int32_t taken = f.Taken.load(std::memory_order_relaxed);
    if (i <= taken) return i == taken;
    ShareSeat* owner = f.LinkSeat.load(std::memory_order_relaxed);
    if (!owner) return false;
    const uint64_t want = f.LinkSerial.load(std::memory_order_relaxed) << NextBits | static_cast<uint64_t>(i);
    uint64_t expected = want;
    if (!owner->Frames[f.LinkLevel.load(std::memory_order_relaxed)].State.compare_exchange_strong(expected, want + 1))
      return false;
    f.Taken.store(i, std::memory_order_relaxed);
    seat->LinkDepth.store(level + 1, std::memory_order_release);  // the nodes below this try are the seat's own
  } else {
    uint64_t state = f.State.load(std::memory_order_relaxed);
    if (static_cast<int32_t>(state & NextMask) != i || !f.State.compare_exchange_strong(state, state + 1)) return false;
    f.Taken.store(i, std::memory_order_relaxed);
  }
  if (seat->Search->Version.load() != seat->Version) {
    std::vector<int32_t> taken;
    Refresh(w, *seat, TakenOf(*seat, level, taken), level + 1, false);
  }
  return true;
}

bool NextWalk(SolverWorkspace& w) {
  ShareSeat* seat = SeatOf(w);
  if (!seat) return false;
  SharedSearch& s = *seat->Search;
  Publish(w, *seat);
  seat->Top.store(-1, std::memory_order_release);
  seat->LinkDepth.store(0, std::memory_order_release);
  LeaveWalks(*seat);
  for (int32_t idle = 0;; ++idle) {
    if (s.Aborted) return false;
    if (Steal(w, *seat)) return true;
    if (s.Active.load() == 0) return false;
    if (idle < 64)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

bool EndWalks(SolverWorkspace& w, int32_t offset) {
  ShareSeat* seat = SeatOf(w);
  if (!seat) return false;
  if (!seat->Owner) return true;
  SharedSearch& s = *seat->Search;
  std::lock_guard<std::mutex> hold(s.Lock);
  if (!s.Has) {
    w.Search.Seat = nullptr;  // searched again alone
    return false;
  }
  if (s.BestSeat != seat->Index) std::copy(s.BestPath.begin(), s.BestPath.end(), w.BestOut->begin() + offset + 1);
  w.BestLength = s.BestLength;
  return true;
}

bool WalkAlone(SolverWorkspace& w) {
  ShareSeat* seat = SeatOf(w);
  if (!seat) return true;
  if (!seat->Owner) return false;
  w.Search.Seat = nullptr;
  return true;
}

void RunSharedSearch(SolverWorkspace& w, inar& target, int32_t offset) {
  auto shared = std::make_shared<SharedSearch>();
  SharedSearch& s = *shared;
  const int32_t n = static_cast<int32_t>(w.Free.size()) + 2;
  s.First = w.Path[0];
  s.Last = w.Path[n - 1];
  s.Free = w.Free;
  ShareSeat& owner = AddSeat(s, true, offset);
  owner.Active = true;
  s.Active = 1;
  w.BestOut = &target;
  SearchPool* pool = w.Search.Pool;
  if (pool) {
    {
      std::lock_guard<std::mutex> hold(pool->Lock);
      pool->Open.push_back(shared);
    }
    pool->Changed.notify_all();
    const auto close = [&] {
      std::lock_guard<std::mutex> hold(pool->Lock);
      pool->Open.erase(std::find(pool->Open.begin(), pool->Open.end(), shared));
    };
    try {
      RunSeat(w, s, owner, offset);
    } catch (...) {
      close();
      throw;
    }
    close();
    return;
  }
  RunOnThreads(w.InnerThreads, [&](int32_t t) {
    if (t == 0) {
      RunSeat(w, s, owner, offset);
      return;
    }
    // In place of a refused thread it would wait for a search that has not
    // started.
    if (InPlaceOfThread) return;
    while (!WorthJoining(s)) {
      if (s.Active.load() == 0 || s.Aborted) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    auto helper = std::make_unique<OwnedWorkspace>();
    helper->Work.K = w.K;
    Help(s, helper->Work);
  });
}

void HelpSearches(SearchPool& pool, SolverWorkspace& w) {
  std::unique_lock<std::mutex> hold(pool.Lock);
  --pool.Busy;
  pool.Changed.notify_all();
  for (;;) {
    std::shared_ptr<SharedSearch> pick;
    for (const auto& open : pool.Open)
      if (WorthJoining(*open)) {
        pick = open;
        break;
      }
    if (pick) {
      hold.unlock();
      Help(*pick, w);
      hold.lock();
      continue;
    }
    if (pool.Busy == 0) return;
    pool.Changed.wait_for(hold, std::chrono::milliseconds(1));
  }
}

/*
 * Holds the benchmark's rows in three constant tables and turns a row into work: FindCase maps a
 * command-line id to its row, and CaseNodes makes or reads that row's node set. The solver or peer
 * then runs elsewhere, and IsRoute checks the order it returns. RouteHash and NodesHash condense a
 * route or a node set into 64 bits, so that results can be compared by one number. Callers get
 * references and pointers into the tables, which stay valid because the tables are never changed
 * after start-up.
 */
#include "bench/Cases.h"

#include <cstring>

#include "bench/Clustered.h"
#include "nodes/Generate.h"
#include "nodes/NodeFile.h"

// Both are relative to the working directory by default. main replaces them from --data and
// --scratch before it handles a command, and the paths are built at each call, so the new values
// take effect.
std::string DataDir = "../shared/data";
std::string ScratchDir = ".";

namespace {
// One-letter values keep a table row short. Rows are filled by position, so a field inserted in
// the middle of Case would shift the values after it in each row.
constexpr Kind S = Kind::Solve;
// In row clu200k-k20, for example, C, 200000 and 7 make CaseNodes call GenerateClustered(200000,
// 7); the null after them means no file, and the 20 is K.
constexpr Source U = Source::Uniform, C = Source::Clustered, F = Source::File;
constexpr Source B = Source::Board, M = Source::MixedScale;
// Names only, without a directory: CasePath puts DataDir in front.
constexpr const char* Fnl = "fnl4461.txt";
constexpr const char* Usa = "usa13509.txt";

// Peer rows come before the --improve rows of the same set: the improve
// row's target is the peer's length and time.
const std::vector<Case> Full = {
    {"u10k-k13", S, U, 10000, 1, nullptr, 13, 0, Plain::Run, true, 0, 0, "-"},
    {"u10k-k20", S, U, 10000, 1, nullptr, 20, 0, Plain::Skip, true, 0.1, 0, "<= 0.1 s"},
    {"u10k-k25", S, U, 10000, 1, nullptr, 25, 0, Plain::Skip, true, 0.25, 0, "<= 0.25 s"},
    {"u10k-k30", S, U, 10000, 1, nullptr, 30, 0, Plain::Skip, true, 0.4, 0, "<= 0.4 s"},
    {"u10k-k40", S, U, 10000, 1, nullptr, 40, 0, Plain::Skip, true, 5, 0, "aim <= 5 s, reported"},
    {"u10k-k100", S, U, 10000, 1, nullptr, 100, 0, Plain::Skip, false, 60, 0, "<= 60 s"},
    {"clu200k-k20", S, C, 200000, 7, nullptr, 20, 0, Plain::Skip, true, 2, 0, "<= 2 s"},
    {"fnl-k13", S, F, 4461, 0, Fnl, 13, 0, Plain::Run, true, 0, 0, "-"},
    {"fnl-k20", S, F, 4461, 0, Fnl, 20, 0, Plain::Skip, true, 0, 0, "-"},
    {"fnl-k25", S, F, 4461, 0, Fnl, 25, 0, Plain::Skip, true, 0.5, 0, "<= 0.5 s"},
    {"fnl-k40", S, F, 4461, 0, Fnl, 40, 0, Plain::Skip, false, 0.5, 0, "<= 0.5 s"},
    {"fnl-k60", S, F, 4461, 0, Fnl, 60, 0, Plain::Skip, false, 5, 0, "<= 5 s"},
    {"usa-k13", S, F, 13509, 0, Usa, 13, 0, Plain::Run, true, 0, 0, "-"},
    {"usa-k20", S, F, 13509, 0, Usa, 20, 0, Plain::Skip, true, 0, 0, "-"},
    {"usa-k25", S, F, 13509, 0, Usa, 25, 0, Plain::Skip, true, 0.5, 0, "<= 0.5 s"},
    {"usa-k40", S, F, 13509, 0, Usa, 40, 0, Plain::Skip, false, 0.5, 0, "<= 0.5 s"},
    {"usa-k60", S, F, 13509, 0, Usa, 60, 0, Plain::Skip, false, 5, 0, "<= 5 s"},
    // Drilling boards of the size of the real ones measured (7397 holes).
    {"board7k-k40", S, B, 7397, 1, nullptr, 40, 0, Plain::Skip, false, 0.5, 0, "<= 0.5 s"},
    {"board7k-k60", S, B, 7397, 1, nullptr, 60, 0, Plain::Skip, false, 5, 0, "<= 5 s"},
    // Coordinates of ten values from 0 to 2.2e-308: shared spots and mixed scales.
    {"mixed200-k16", S, M, 200, 1, nullptr, 16, 0, Plain::Skip, false, 1, 0, "-"},
    {"mixed200-k20", S, M, 200, 1, nullptr, 20, 0, Plain::Skip, false, 1, 0, "<= 1 s"},
    {"mixed200-k24", S, M, 200, 2, nullptr, 24, 0, Plain::Skip, false, 1, 0, "<= 1 s"},
    // Other draws of the same family. In seed 6 one search has its start and
    // 18 free nodes on the line y = 1e-310, 1e-320 long, and its last node
    // 2.2e-308 away; it visited 3.6 million search nodes while the double
    // tree's rounding slack steered its penalties, 112000 since. Seed 74 at
    // K = 24 was the slowest of seeds 1 to 80 after that (530000 search
    // nodes in a search of 22 free nodes, whose partial paths misorder nodes
    // 1e-320 apart), 262000 with reordered partial paths skipped.
    {"mixed200s6-k20", S, M, 200, 6, nullptr, 20, 0, Plain::Skip, false, 1, 0, "<= 1 s"},
    {"mixed200s74-k24", S, M, 200, 74, nullptr, 24, 0, Plain::Skip, false, 1, 0, "<= 1 s"},
    {"u1m-k13", S, U, 1000000, 3, nullptr, 13, 0, Plain::Extrapolate, true, 1, 0, "<= 1 s wall"},
    {"u10m-k13", S, U, 10000000, 9, nullptr, 13, 0, Plain::Extrapolate, false, 12, 80,
     "<= 12 s wall, <= 80 B/node"},
    // The largest K the plain solver finishes in seconds, checked bit for bit.
    {"u45-k17", S, U, 45, 4, nullptr, 17, 0, Plain::Run, true, 0, 0, "-"},
    {"save-1m", Kind::Save, U, 1000000, 5, nullptr, 0, 0, Plain::Skip, false, 0.2, 0, "<= 0.2 s"},
    {"load-1m", Kind::Load, U, 1000000, 5, nullptr, 0, 0, Plain::Skip, false, 0.2, 0, "<= 0.2 s"},
    {"peer-fnl", Kind::Peer, F, 4461, 0, Fnl, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"improve-fnl", Kind::Improve, F, 4461, 0, Fnl, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"peer-usa", Kind::Peer, F, 13509, 0, Usa, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"improve-usa", Kind::Improve, F, 13509, 0, Usa, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"peer-u10k", Kind::Peer, U, 10000, 1, nullptr, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"improve-u10k", Kind::Improve, U, 10000, 1, nullptr, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"peer-u100k", Kind::Peer, U, 100000, 2, nullptr, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"improve-u100k", Kind::Improve, U, 100000, 2, nullptr, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"peer-u1m", Kind::Peer, U, 1000000, 3, nullptr, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"improve-u1m", Kind::Improve, U, 1000000, 3, nullptr, 13, 0, Plain::Skip, false, 0, 0, "-"},
    {"improve10-fnl", Kind::Improve, F, 4461, 0, Fnl, 13, 10, Plain::Skip, false, 0, 0, "-"},
    {"improve10-usa", Kind::Improve, F, 13509, 0, Usa, 13, 10, Plain::Skip, false, 0, 0, "-"},
};

// Time-to-quality rows; peer rows first, as above. The default rows also
// run on one thread: the route must come out the same, the time shows the
// gain of the second.
constexpr Kind I = Kind::Improve, P = Kind::Peer;
constexpr Plain No = Plain::Skip;
// In the timed rows the number after K matches the seconds in the id, and it is 0 in the peer and
// default rows. The last number, where given, is the allowed excess in percent: for the
// million-node set, with 691.0 as the base, 0.6 gives about 695.1, 1 gives 697.9 and 2 gives about
// 705. Keep it in step with the target text beside it.
const std::vector<Case> Quality = {
    {"q-fnl-peer", P, F, 4461, 0, Fnl, 13, 0, No, false, 0, 0, "-"},
    {"q-fnl-1s", I, F, 4461, 0, Fnl, 13, 1, No, false, 0, 0, "<= 1% over the best tour", 1},
    {"q-fnl-3s", I, F, 4461, 0, Fnl, 13, 3, No, false, 0, 0, "<= 0.5% over the best tour", 0.5},
    {"q-fnl-10s", I, F, 4461, 0, Fnl, 13, 10, No, false, 0, 0, "-"},
    {"q-fnl-30s", I, F, 4461, 0, Fnl, 13, 30, No, false, 0, 0, "-"},
    {"q-fnl-default", I, F, 4461, 0, Fnl, 13, 0, No, true, 0, 0, "-"},
    {"q-usa-peer", P, F, 13509, 0, Usa, 13, 0, No, false, 0, 0, "-"},
    {"q-usa-1s", I, F, 13509, 0, Usa, 13, 1, No, false, 0, 0, "<= 1% over the best tour", 1},
    {"q-usa-3s", I, F, 13509, 0, Usa, 13, 3, No, false, 0, 0, "<= 0.5% over the best tour", 0.5},
    {"q-usa-10s", I, F, 13509, 0, Usa, 13, 10, No, false, 0, 0, "-"},
    {"q-usa-30s", I, F, 13509, 0, Usa, 13, 30, No, false, 0, 0, "-"},
    {"q-usa-default", I, F, 13509, 0, Usa, 13, 0, No, true, 0, 0, "-"},
    {"q-u100k-peer", P, U, 100000, 2, nullptr, 13, 0, No, false, 0, 0, "-"},
    {"q-u100k-1s", I, U, 100000, 2, nullptr, 13, 1, No, false, 0, 0, "-"},
    {"q-u100k-3s", I, U, 100000, 2, nullptr, 13, 3, No, false, 0, 0, "-"},
    {"q-u100k-5s", I, U, 100000, 2, nullptr, 13, 5, No, false, 0, 0, "<= 1% (<= 220.7)", 1},
    {"q-u100k-10s", I, U, 100000, 2, nullptr, 13, 10, No, false, 0, 0, "<= 0.6% (<= 219.81)", 0.6},
    {"q-u100k-30s", I, U, 100000, 2, nullptr, 13, 30, No, false, 0, 0, "-"},
    {"q-u100k-default", I, U, 100000, 2, nullptr, 13, 0, No, true, 0, 0, "-"},
    {"q-u1m-peer", P, U, 1000000, 3, nullptr, 13, 0, No, false, 0, 0, "-"},
    {"q-u1m-1s", I, U, 1000000, 3, nullptr, 13, 1, No, false, 0, 0, "-"},
    {"q-u1m-3s", I, U, 1000000, 3, nullptr, 13, 3, No, false, 0, 0, "-"},
    {"q-u1m-10s", I, U, 1000000, 3, nullptr, 13, 10, No, false, 0, 0, "-"},
    {"q-u1m-30s", I, U, 1000000, 3, nullptr, 13, 30, No, false, 0, 0, "<= 2% (<= 705)", 2},
    {"q-u1m-60s", I, U, 1000000, 3, nullptr, 13, 60, No, false, 0, 150, "<= 1% (<= 697.9), <= 150 B/node", 1},
    {"q-u1m-120s", I, U, 1000000, 3, nullptr, 13, 120, No, false, 0, 0, "<= 1% (<= 698)", 1},
    {"q-u1m-240s", I, U, 1000000, 3, nullptr, 13, 240, No, false, 0, 150, "<= 0.6% (<= 695.1), <= 150 B/node",
     0.6},
    // 2.8% over 691.0: 1.5% shorter than the 721.3 of the one-thread improver.
    {"q-u1m-default", I, U, 1000000, 3, nullptr, 13, 0, No, true, 0, 0, "<= 710.4", 2.8},
    {"q-u10m-default", I, U, 10000000, 9, nullptr, 13, 0, No, false, 120, 200,
     "<= 120 s wall, <= 200 B/node, excess <= 10^6's"},
};

// SmokeCase solves each of these three times, with two threads, with one and with the plain
// solver, so the sets must stay small. SmokePeer looks up smoke-clu1500-k9 by its id, so that row
// must keep its name.
const std::vector<Case> Smoke = {
    {"smoke-u2k-k8", S, U, 2000, 11, nullptr, 8, 0, Plain::Run, true, 0, 0, "-"},
    {"smoke-u500-k13", S, U, 500, 12, nullptr, 13, 0, Plain::Run, true, 0, 0, "-"},
    {"smoke-u33-k14", S, U, 33, 13, nullptr, 14, 0, Plain::Run, true, 0, 0, "-"},
    {"smoke-clu1500-k9", S, C, 1500, 14, nullptr, 9, 0, Plain::Run, true, 0, 0, "-"},
};
}  // namespace

const std::vector<Case>& FullCases() { return Full; }
const std::vector<Case>& SmokeCases() { return Smoke; }

// The quick list leaves out sets above 100000 nodes, which drops the q-u1m and q-u10m rows and
// keeps q-u100k. Table order is preserved, so a peer row still precedes the improver rows of its
// set.
std::vector<const Case*> QualityCases(bool quick) {
  std::vector<const Case*> cases;
  // The loop variable must be a reference: the address of a copy would dangle once the loop moves
  // on.
  for (const Case& c : Quality)
    if (!quick || c.N <= 100000) cases.push_back(&c);
  return cases;
}

// Tells by address, not by id, whether the row lies in the Quality array. Pass the row that
// FindCase or QualityCases points to; a copy of it gives false.
bool IsQualityCase(const Case& c) { return &c >= Quality.data() && &c < Quality.data() + Quality.size(); }

// The comparison is exact and the first match wins, in the order Full, Smoke, Quality, so a
// repeated id would hide the later row. An unknown id gives null, which main answers with the
// usage text for --run and --plain.
const Case* FindCase(const std::string& id) {
  for (const auto* list : {&Full, &Smoke, &Quality})
    for (const Case& c : *list)
      if (id == c.Id) return &c;
  return nullptr;
}

// Only for rows with a file name: File is null in the generated rows, and a string cannot be built
// from null.
std::string CasePath(const Case& c) { return DataDir + "/" + c.File; }
std::string SaveFile() { return ScratchDir + "/bench-nodes-1m.txt"; }

// A File row ignores N and Seed here, yet SmokeCase and SmokePeer set NodeCount from N, so N in a
// row must equal the number of nodes its source delivers.
std::vector<TNode> CaseNodes(const Case& c) {
  switch (c.From) {
    case Source::Uniform: return GenerateNodeSet(c.N, c.Seed);
    case Source::Clustered: return GenerateClustered(c.N, c.Seed);
    case Source::Board: return GenerateBoard(c.N, c.Seed);
    case Source::MixedScale: return GenerateMixedScale(c.N, c.Seed);
    case Source::File: return ReadNodeFile(CasePath(c));
  }
  // Reached only by a Source value without a case above; the result is then an empty set.
  return {};
}

// A route visits each of 0 to n - 1 once, starting at 0 and ending at n - 1. For n = 4, {0, 2, 1,
// 3} passes, {0, 2, 2, 3} fails on the second 2, and {0, 1, 3, 2} fails on its last node.
bool IsRoute(const inar& r, int32_t n) {
  if (static_cast<int32_t>(r.size()) != n) return false;
  // An empty route has no front or back, so the final test must not be reached.
  if (n == 0) return true;
  std::vector<char> seen(n, 0);
  for (int32_t v : r) {
    // The range tests come first because v then indexes seen. With exactly n entries, all in range
    // and none repeated, no node can be missing.
    if (v < 0 || v >= n || seen[v]) return false;
    seen[v] = 1;
  }
  return r.front() == 0 && r.back() == n - 1;
}

namespace {
// FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. The state is
// passed by reference, so successive calls hash their data as one continuous run of bytes.
void Fnv(uint64_t& h, const void* data, size_t size) {
  // Unsigned bytes matter: a signed 0xFF would widen to all ones and flip the upper bits of the
  // state too.
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
}
}  // namespace

// Depends on the order of the nodes as well as on the length, so two different routes of equal
// length normally give different values.
uint64_t RouteHash(const inar& route, Extended length) {
  uint64_t h = 0xcbf29ce484222325ull;
  Fnv(h, route.data(), route.size() * sizeof(int32_t));
  // An x87 extended value has 10 significant bytes; the rest of its storage is padding with no
  // fixed content, which would make equal lengths hash differently.
  Fnv(h, &length, 10);
  return h;
}

// Goes field by field because hashing whole TNode records would take in padding. The order of the
// nodes counts, and an empty set gives the starting value.
uint64_t NodesHash(const std::vector<TNode>& nodes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const TNode& t : nodes) {
    Fnv(h, &t.X, 10);
    Fnv(h, &t.Y, 10);
    Fnv(h, &t.PX, 4);
    Fnv(h, &t.PY, 4);
  }
  return h;
}

#pragma once
// The benchmark's cases: what each one solves, how it is checked against the
// plain solver and the target printed beside it.
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Unit1.h"

enum class Kind { Solve, Improve, Peer, Save, Load };
enum class Source { Uniform, Clustered, Board, MixedScale, File };
// How the plain solver takes part: run and compared, its time scaled by n
// from the uniform 10^4 K = 13 row, or left out (far too slow beyond K = 13:
// it needs seconds for 45 nodes at K = 17).
enum class Plain { Run, Extrapolate, Skip };

struct Case {
  const char* Id;
  Kind What;
  Source From;
  int32_t N;              // nodes; for a file, what it holds
  uint32_t Seed;          // generator seed (uniform, clustered)
  const char* File;       // file name in the data folder (Source::File)
  int32_t K;              // groups of the hierarchical solve
  double ImproveSeconds;  // --improve=SECONDS; 0 for plain --improve
  Plain PlainRun;
  bool OneThread;        // also timed with one thread
  double TargetSeconds;  // median wall to stay at or under; 0: none
  double TargetBytes;    // peak RSS bytes a node to stay at or under; 0: none
  const char* Note;      // what the target says, printed as is
  // Time-to-quality rows: the most the length may lie above the set's
  // reference (its best closed tour known, or the uniform square's
  // expected tour), in percent; 0: none.
  double TargetExcess = 0;
};

// The full table in the order it is printed.
const std::vector<Case>& FullCases();
// A few seconds in all; every case runs the plain solver in-process.
const std::vector<Case>& SmokeCases();
// The improver's time-to-quality table: --improve=1/3/10/30 s and the
// default on the real sets and uniform sets of 10^5 and 10^6 (the default
// also on 10^7), each set's yardstick row first. quick: the real sets and
// 10^5 alone, a few minutes.
std::vector<const Case*> QualityCases(bool quick);
// Whether the case belongs to the time-to-quality table.
bool IsQualityCase(const Case& c);
const Case* FindCase(const std::string& id);

// Where the real point sets and the load/save file live.
extern std::string DataDir;
extern std::string ScratchDir;

std::string CasePath(const Case& c);  // the data file of a Source::File case
std::string SaveFile();               // the node file that save writes and load reads
// The node set of a case; throws what the generator or the reader throws.
std::vector<TNode> CaseNodes(const Case& c);
// Every node once, node 0 first and node n - 1 last.
bool IsRoute(const inar& r, int32_t n);
// FNV-1a over the route and the 10 bytes of its length: equal hashes, same route.
uint64_t RouteHash(const inar& route, Extended length);
uint64_t NodesHash(const std::vector<TNode>& nodes);

/*
 * Turns a list of case ids into Markdown tables, measuring in child processes of this same
 * executable so that one run's memory does not count in another's. RunTable looks up a case,
 * prints a heading when the kind of table changes and hands the case to a row function. That
 * function gets its runs through RunMany and Spawn, takes medians of the key=value fields and
 * prints one line. State carries results from row to row, so a row that others are compared with
 * has to come earlier in the list. A missed target is only printed; it does not make RunTable
 * return false.
 */
#include "bench/Table.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "bench/Cases.h"
#include "bench/Measure.h"

namespace {

// The fields stay text until asked for. A missing key gives NAN from Num and an empty string from
// Str, so a caller can't tell a missing field from an empty one.
struct Result {
  bool Ok = false;
  bool TimedOut = false;
  std::map<std::string, std::string> F;
  double Num(const char* key) const {
    auto it = F.find(key);
    return it == F.end() ? NAN : std::strtod(it->second.c_str(), nullptr);
  }
  std::string Str(const char* key) const {
    auto it = F.find(key);
    return it == F.end() ? "" : it->second;
  }
};

std::string SelfPath() {
  char buf[4096];
  // readlink writes no terminating zero, hence one byte is kept free and the zero is set by hand
  // below.
  const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (len <= 0) return "norrevik-bench";
  buf[len] = 0;
  return buf;
}

// One run of this program with args; its stdout's key=value line parsed.
Result Spawn(std::vector<std::string> args, int timeout) {
  static const std::string Self = SelfPath();
  args.insert(args.begin(), {Self, "--data", DataDir, "--scratch", ScratchDir});
  int out[2];
  Result r;
  if (pipe(out) != 0) return r;
  // Shows the rows printed so far before a run that may last up to the timeout.
  std::fflush(stdout);
  const pid_t pid = fork();
  // The child's stdout becomes the pipe's write end, while stderr is still the parent's, so its
  // error messages reach the user directly.
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until execv has taken
    // them.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    alarm(static_cast<unsigned>(timeout));  // survives exec; SIGALRM ends the run
    execv(Self.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
    // unwritten, and the non-zero status makes Ok false in the parent.
    _exit(127);
  }
  // While the parent held its own write end open, read would never report the end of the output
  // and the loop below would hang.
  close(out[1]);
  std::string text;
  char buf[4096];
  // Reads to the end before waitpid: a child that had filled the pipe would block in its write,
  // and waiting for it first would never return.
  for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, got);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Only death by SIGALRM counts as a timeout. A crash by another signal leaves both flags false,
  // which RunMany counts as a failed run.
  r.TimedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  r.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::istringstream in(text);
  for (std::string field; in >> field;) {
    // Splits at the first '=', so "wall=1.25 hash=ab" gives two entries. Words without '=' are
    // passed over, and a repeated key keeps its last value.
    const size_t eq = field.find('=');
    if (eq != std::string::npos) r.F[field.substr(0, eq)] = field.substr(eq + 1);
  }
  // An exit status of 0 is not enough: without a wall time there is nothing to put in the table.
  r.Ok = r.Ok && r.F.count("wall");
  return r;
}

// Sorts its own copy, so the caller's order stays. {3, 1, 2} gives 2, {1, 2, 3, 10} gives 2.5, and
// an empty list gives NAN.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The format must take exactly one double. Text beyond 63 characters is cut.
std::string Fmt(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// Seconds with decimals enough for small times.
std::string Sec(double s) {
  if (std::isnan(s)) return "-";
  // 0.00123 becomes "0.0012", 1.5 becomes "1.500" and 12.34 becomes "12.3".
  return Fmt(s < 0.01 ? "%.4f" : s < 10 ? "%.3f" : "%.1f", s);
}

// The outcome of one case at one thread count. All holds the successful runs only; stopped and
// failed ones are just counted. Same and AllValid are true when All is empty, so the callers have
// to look at Any and Failed as well.
struct Runs {
  std::vector<Result> All;
  int TimedOut = 0, Failed = 0;
  bool Any() const { return !All.empty(); }
  double Med(const char* key) const {
    std::vector<double> v;
    for (const Result& r : All) v.push_back(r.Num(key));
    return Median(v);
  }
  bool Same(const char* key) const {
    for (const Result& r : All)
      if (r.Str(key) != All.front().Str(key)) return false;
    return true;
  }
  bool AllValid() const {
    for (const Result& r : All)
      if (r.Str("valid") != "1") return false;
    return true;
  }
  // What to print in a time column when runs were stopped or failed.
  std::string Wall(int timeout) const {
    // A stopped run outranks finished ones: their median would hide that the case can exceed the
    // limit.
    if (TimedOut) return "> " + std::to_string(timeout) + " (stopped)";
    if (Failed || !Any()) return "failed";
    return Sec(Med("wall"));
  }
};

Runs RunMany(const Case& c, int threads, const TableOptions& o, bool baseLengthFirst = false) {
  Runs runs;
  for (int i = 0; i < o.Runs; ++i) {
    std::vector<std::string> args{"--run", c.Id, "--threads", std::to_string(threads)};
    // Only the first run is asked for the base length, so the later ones are spared the flag;
    // RouteRow reads the value from All.front().
    if (baseLengthFirst && i == 0) args.push_back("--base-length");
    Result r = Spawn(args, o.Timeout);
    if (r.TimedOut) {
      ++runs.TimedOut;
      break;  // a second stopped run says nothing new
    }
    if (!r.Ok) {
      ++runs.Failed;
      continue;
    }
    runs.All.push_back(r);
  }
  return runs;
}

// The number of columns here must match the printf of the row function: 12 in SolveRow, 8 in
// FileRow, 9 in RouteRow.
const char* TableOf(Kind k) {
  switch (k) {
    case Kind::Solve:
      return "| row | n | K | wall s, 2 threads | user s | wall s, 1 thread | peak RSS MB | B/node | plain s "
             "| "
             "plain/fast | routes | target |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|";
    case Kind::Save:
    case Kind::Load:
      return "| row | n | wall s | user s | peak RSS MB | MB/s | check | target |\n"
             "|---|---:|---:|---:|---:|---:|---|---|";
    default:
      return "| row | n | K = 13 length | length | vs K = 13 | wall s (with solve) | user s | peak RSS MB | "
             "target |\n|---|---:|---:|---:|---:|---:|---:|---:|---|";
  }
}
// Save and load share a number because they share a heading. RunTable uses 3 for the quality
// table, so that number must stay free here.
int TableGroup(Kind k) { return k == Kind::Solve ? 0 : (k == Kind::Save || k == Kind::Load) ? 1 : 2; }

// Names the point set alone, without K or the improver's settings, so that a peer row and an
// improver row on the same points meet under one key in State::Peer. Prefix is indexed by the
// numeric value of Source and must follow that enum's order. With "clustered ", n = 1000 and seed
// 7 the key is "clustered 1000/7".
std::string SetKey(const Case& c) {
  if (c.From == Source::File) return c.File;
  static const char* const Prefix[] = {"", "clustered ", "board ", "mixed-scale "};
  return Prefix[static_cast<int>(c.From)] + std::to_string(c.N) + "/" + std::to_string(c.Seed);
}

// Lives for one RunTable call. An entry is there only if the row that fills it ran earlier in the
// same list; the readers cope with a missing one.
struct State {
  double PlainReference = 0;  // plain seconds of u10k-k13, for the extrapolated rows
  std::string SavedNodes;     // the node hash that save wrote
  std::map<std::string, std::pair<double, double>> Peer;  // set -> length, wall
  std::map<int32_t, double> DefaultExcess;                // n -> excess of the default run, percent
};

bool SolveRow(const Case& c, const TableOptions& o, State& s) {
  const Runs two = RunMany(c, 2, o);
  Runs one;
  // After a stopped run with two threads the run with one is left out, and one stays empty. An
  // empty Runs passes the checks below.
  if (c.OneThread && o.Single && !two.TimedOut) one = RunMany(c, 1, o);
  bool ok = two.Failed == 0 && one.Failed == 0 && two.AllValid() && one.AllValid();
  // The hashes must agree within each thread count and, when both have runs, between the two.
  bool same = two.Same("hash") && one.Same("hash") &&
              (!one.Any() || !two.Any() || one.All.front().Str("hash") == two.All.front().Str("hash"));

  std::string plainText = "skipped (too slow)", ratio = "-", routes = same ? "1 = 2 threads" : "DIFFER";
  if (!one.Any()) routes = same ? "same each run" : "DIFFER";
  const double fast = two.Any() ? two.Med("wall") : NAN;
  if (c.PlainRun == Plain::Run && o.Plain && two.Any()) {
    const Result p = Spawn({"--plain", c.Id}, o.Timeout);
    if (p.Ok) {
      plainText = Sec(p.Num("wall"));
      ratio = Fmt("%.0f", p.Num("wall") / fast);
      const bool equal = p.Str("hash") == two.All.front().Str("hash");
      same = same && equal;
      routes = same ? "identical" : "DIFFER";
      if (std::string(c.Id) == "u10k-k13") s.PlainReference = p.Num("wall");
    } else {
      plainText = p.TimedOut ? "stopped" : "failed";
    }
  } else if (c.PlainRun == Plain::Extrapolate) {
    if (s.PlainReference > 0 && two.Any()) {
      // Assumes time linear in n: 8 s at 10000 nodes becomes 800 s at 1000000, shown as "~800.0
      // (scaled by n)".
      const double est = s.PlainReference * c.N / 10000.0;
      plainText = "~" + Sec(est) + " (scaled by n)";
      ratio = "~" + Fmt("%.0f", est / fast);
    } else {
      plainText = "needs u10k-k13";
    }
  } else if (c.PlainRun == Plain::Run) {
    plainText = "not run";
  }
  ok = ok && same;
  // The route's hash lets tables of two revisions be compared row by row.
  if (same && two.Any()) routes += ", #" + two.All.front().Str("hash").substr(0, 8);

  std::string target = c.Note;
  const double rss = two.Any() ? two.Med("rss_kb") : NAN;
  // rss_kb counts units of 1024 bytes: 100000 of them at n = 1000000 make 102.4 bytes a node. With
  // no successful run the value is NAN, and the column shows "-".
  const double perNode = rss * 1024 / c.N;
  if (c.TargetSeconds > 0 && two.Any()) {
    bool met = fast <= c.TargetSeconds;
    // A TargetBytes of 0 means no memory target; otherwise time and memory must both hold for
    // "met".
    if (c.TargetBytes > 0) met = met && perNode <= c.TargetBytes;
    target = std::string(met ? "met" : "MISSED") + " (" + c.Note + ")";
  } else if (c.TargetSeconds > 0 && two.TimedOut) {
    target = std::string("MISSED (") + c.Note + ")";
  }
  std::printf("| %s | %d | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", c.Id, c.N, c.K,
              two.Wall(o.Timeout).c_str(), two.Any() ? Sec(two.Med("user")).c_str() : "-",
              c.OneThread && o.Single ? one.Wall(o.Timeout).c_str() : "-",
              two.Any() ? Fmt("%.1f", rss / 1024).c_str() : "-",
              two.Any() ? Fmt("%.0f", perNode).c_str() : "-", plainText.c_str(), ratio.c_str(),
              two.Any() || one.Any() ? routes.c_str() : "-", target.c_str());
  if (!ok)
    std::fprintf(stderr, "%s: %s\n", c.Id, same ? "a run failed or gave no valid route" : "ROUTES DIFFER");
  return ok || (two.TimedOut && two.Failed == 0);
}

bool FileRow(const Case& c, const TableOptions& o, State& s) {
  // load reads what save wrote; made once, untimed, when load runs alone.
  if (c.What == Kind::Load && access(SaveFile().c_str(), R_OK) != 0) {
    const Case* save = FindCase("save-1m");
    const Result r = Spawn({"--run", save->Id, "--threads", "1"}, o.Timeout);
    if (r.Ok) s.SavedNodes = r.Str("nodes");
  }
  const Runs runs = RunMany(c, 1, o);
  std::string check = "-";
  if (c.What == Kind::Save && runs.Any()) {
    s.SavedNodes = runs.All.front().Str("nodes");
    check = runs.Same("nodes") ? "-" : "DIFFER";
  } else if (c.What == Kind::Load && runs.Any()) {
    const bool count = runs.All.front().Str("count") == std::to_string(c.N);
    // The count is tested first. With no hash from a save in this table, as when load finds an
    // older file, only the count can be vouched for; otherwise the runs must agree with one
    // another and with the saved hash.
    check = !count                                                                ? "WRONG COUNT"
            : s.SavedNodes.empty()                                                ? "count only"
            : runs.Same("nodes") && runs.All.front().Str("nodes") == s.SavedNodes ? "bits as saved"
                                                                                  : "DIFFER";
  }
  const double wall = runs.Any() ? runs.Med("wall") : NAN;
  // The file's size in bytes, or 0 when it can't be opened, which leaves the MB/s column at "-".
  // 24000000 bytes in 0.5 s give 48.
  const long size = [] {
    FILE* f = std::fopen(SaveFile().c_str(), "rb");
    if (!f) return 0L;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
  }();
  std::string target = std::string(wall <= c.TargetSeconds ? "met" : "MISSED") + " (" + c.Note + ")";
  std::printf("| %s | %d | %s | %s | %s | %s | %s | %s |\n", c.Id, c.N, runs.Wall(o.Timeout).c_str(),
              runs.Any() ? Sec(runs.Med("user")).c_str() : "-",
              runs.Any() ? Fmt("%.1f", runs.Med("rss_kb") / 1024).c_str() : "-",
              runs.Any() && size > 0 ? Fmt("%.0f", size / 1e6 / wall).c_str() : "-", check.c_str(),
              runs.Any() ? target.c_str() : "-");
  return runs.Failed == 0 && check != "DIFFER" && check != "WRONG COUNT";
}

// Best closed tours known for the real sets, and the open-path bounds.
struct Known {
  // Compared with Case::File as a whole string, so the name must be spelled the same in both.
  const char* File;
  double Tour, OpenBound;
};
const Known KnownTours[] = {{"fnl4461.txt", 35.2276, 34.545}, {"usa13509.txt", 33.7070, 32.909}};

// What a length is judged against: the best closed tour known for a real
// set; for n uniform points in a square of area A, the expected shortest
// tour 0.7124 * sqrt(n * A) (the generator's square has sides of 0.97).
double ReferenceLength(const Case& c) {
  if (c.From == Source::File) {
    for (const Known& k : KnownTours)
      if (std::string(c.File) == k.File) return k.Tour;
    return NAN;
  }
  // For n = 1000000 the root is 970 and the result about 691.03. Kinds of set without an estimate
  // return NAN, which makes the excess NAN too.
  if (c.From == Source::Uniform) return 0.7124 * std::sqrt(c.N * 0.97 * 0.97);
  return NAN;
}

bool RouteRow(const Case& c, const TableOptions& o, State& s) {
  const bool peer = c.What == Kind::Peer;
  const Runs runs = RunMany(c, 2, o, peer);
  const bool have = runs.Any();
  double base = have ? runs.All.front().Num("base_length") : NAN;
  const double length = have ? runs.Med("length") : NAN, wall = have ? runs.Med("wall") : NAN;
  std::string name = std::string(c.Id);
  std::string target = "-";
  const std::string key = SetKey(c);
  if (peer) {
    if (have) s.Peer[key] = {length, wall};
  } else if (have && runs.All.front().Str("improve") != "yes") {
    name += " (no improver in this build: K = 13 route)";
  } else if (have && c.ImproveSeconds == 0) {
    const auto it = s.Peer.find(key);
    if (it != s.Peer.end()) {
      // An equal length is enough, but the time must be strictly shorter.
      const bool shorter = length <= it->second.first, faster = wall < it->second.second;
      target = std::string("length <= peer: ") + (shorter ? "met" : "MISSED") +
               "; wall < peer: " + (faster ? "met" : "MISSED");
    } else {
      target = "no peer row run";
    }
  } else if (have) {
    for (const Known& k : KnownTours)
      if (c.From == Source::File && std::string(c.File) == k.File) {
        // A length of 35.5 on fnl4461.txt is 0.77% over the closed tour and 2.76% over the open
        // bound. Only the first figure decides between met and MISSED.
        const double gap = (length / k.Tour - 1) * 100, open = (length / k.OpenBound - 1) * 100;
        target = Fmt("%+.2f%% over best closed tour ", gap) + Fmt("%.3f", k.Tour) +
                 ((gap <= 1) ? " (met, <= 1%)" : " (MISSED, <= 1%)") +
                 Fmt("; %+.2f%% over open bound ", open) + Fmt("%.3f", k.OpenBound);
      }
  }
  const bool valid = runs.AllValid();
  const bool steady = c.ImproveSeconds > 0 || peer || runs.Same("hash");  // timed runs may differ
  std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(), c.N,
              have ? Fmt("%.4f", base).c_str() : "-", have ? Fmt("%.4f", length).c_str() : "-",
              have && base > 0 ? Fmt("%.3f", length / base).c_str() : "-", runs.Wall(o.Timeout).c_str(),
              have ? Sec(runs.Med("user")).c_str() : "-",
              have ? Fmt("%.1f", runs.Med("rss_kb") / 1024).c_str() : "-",
              valid && steady ? target.c_str() : "INVALID ROUTE or runs differ");
  return runs.Failed == 0 && valid && steady;
}

// Its 14 columns must match the printf in QualityRow.
const char* QualityTable =
    "| row | n | improve | threads | length | excess % | improve s | wall s (with solve) | user s | "
    "peak RSS MB | B/node | improve s, 1 thread | routes | target |\n"
    "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|";

// One row of the time-to-quality table: the peer, or the improver after the
// K = 13 solve, by time or by the default count, with 2 threads (and 1 for
// the default, whose route must not change with the thread count).
bool QualityRow(const Case& c, const TableOptions& o, State& s) {
  const bool peer = c.What == Kind::Peer;
  // An ImproveSeconds of 0 stands for the default count instead of a time limit. Only these rows
  // have their hashes compared, since a route cut off by the clock may differ from run to run.
  const bool byDefault = !peer && c.ImproveSeconds == 0;
  const Runs two = RunMany(c, 2, o);
  Runs one;
  if (byDefault && c.OneThread && o.Single && !two.TimedOut) one = RunMany(c, 1, o);
  const bool have = two.Any();
  const double length = have ? two.Med("length") : NAN, wall = have ? two.Med("wall") : NAN;
  // Against a reference of 691.03, a length of 725.58 is an excess of 5.00%.
  const double excess = (length / ReferenceLength(c) - 1) * 100;
  // Subtracts within each run before taking the median, because the medians of wall and solve_wall
  // could come from different runs.
  auto improveWall = [](const Runs& r) {
    std::vector<double> v;
    for (const Result& x : r.All) v.push_back(x.Num("wall") - x.Num("solve_wall"));
    return Median(v);
  };
  const double rss = have ? two.Med("rss_kb") : NAN, perNode = rss * 1024 / c.N;
  const std::string key = SetKey(c);
  bool valid = two.AllValid() && one.AllValid() && two.Failed == 0 && one.Failed == 0;
  std::string routes = "-";
  if (byDefault && have) {
    const bool same = two.Same("hash") && one.Same("hash") &&
                      (!one.Any() || one.All.front().Str("hash") == two.All.front().Str("hash"));
    routes = std::string(same ? (one.Any() ? "1 = 2 threads" : "same each run") : "DIFFER") + ", #" +
             two.All.front().Str("hash").substr(0, 8);
    valid = valid && same;
  }
  if (have && !peer && two.All.front().Str("improve") != "yes") routes = "no improver in this build";

  std::vector<std::string> checks;
  // Collects verdicts for the target column only; a false one does not change the row's return
  // value.
  auto check = [&checks](bool met, const std::string& what) {
    checks.push_back(std::string(met ? "met" : "MISSED") + " (" + what + ")");
  };
  if (peer && have) s.Peer[key] = {length, wall};
  if (!peer && have) {
    if (c.TargetExcess > 0) check(excess <= c.TargetExcess, c.Note);
    if (byDefault) {
      const auto it = s.Peer.find(key);
      if (it != s.Peer.end()) {
        check(length <= it->second.first, "length <= peer");
        check(wall <= it->second.second, "wall <= peer");
      }
      s.DefaultExcess[c.N] = excess;
      // Larger sets must do no worse than a tenth of their size: 10000000 nodes are held against
      // the default run at 1000000. The check is left out when that row has not run.
      const auto smaller = s.DefaultExcess.find(c.N / 10);
      if (c.N >= 10000000 && smaller != s.DefaultExcess.end())
        check(excess <= smaller->second, Fmt("excess <= %.2f%% of n/10", smaller->second));
    }
    if (c.TargetSeconds > 0) check(wall <= c.TargetSeconds, Fmt("wall <= %.0f s", c.TargetSeconds));
    if (c.TargetBytes > 0) check(perNode <= c.TargetBytes, Fmt("<= %.0f B/node", c.TargetBytes));
  } else if (!peer && two.TimedOut && c.TargetSeconds > 0) {
    check(false, c.Note);
  }
  std::string target;
  for (const std::string& t : checks) target += (target.empty() ? "" : "; ") + t;
  if (target.empty()) target = "-";
  // Replaces the verdicts gathered above, as a time or length from an invalid row proves nothing.
  if (!valid) target = "INVALID ROUTE, a failed run, or routes differ";

  const std::string improve = peer ? "peer" : byDefault ? "default" : Fmt("%g s", c.ImproveSeconds);
  std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", c.Id, c.N,
              improve.c_str(), peer ? "1" : "2", have ? Fmt("%.4f", length).c_str() : "-",
              have ? Fmt("%+.2f", excess).c_str() : "-", have && !peer ? Sec(improveWall(two)).c_str() : "-",
              two.Wall(o.Timeout).c_str(), have ? Sec(two.Med("user")).c_str() : "-",
              have ? Fmt("%.1f", rss / 1024).c_str() : "-", have ? Fmt("%.0f", perNode).c_str() : "-",
              one.Any() ? Sec(improveWall(one)).c_str() : "-", routes.c_str(), target.c_str());
  return valid;
}

}  // namespace

bool RunTable(const std::vector<std::string>& ids, const TableOptions& o) {
  State s;
  bool ok = true;
  int group = -1;
  for (const std::string& id : ids) {
    const Case* c = FindCase(id);
    if (!c) {
      std::fprintf(stderr, "unknown row %s\n", id.c_str());
      ok = false;
      continue;
    }
    // IsQualityCase goes first because peer rows occur in both the quality and the route table, so
    // What alone can't choose. A list that switches back and forth between kinds repeats the
    // headings.
    const int rowGroup = IsQualityCase(*c) ? 3 : TableGroup(c->What);
    if (rowGroup != group) {
      group = rowGroup;
      std::printf("\n%s\n", group == 3 ? QualityTable : TableOf(c->What));
    }
    // A missing point file skips the row without making the result false, so a checkout without
    // the real sets can still pass.
    if (c->From == Source::File && access(CasePath(*c).c_str(), R_OK) != 0) {
      std::printf(
          "| %s | skipped: %s not found (the real point sets sit in shared/data beside the checkout) |\n",
          c->Id, CasePath(*c).c_str());
      continue;
    }
    bool rowOk;
    if (IsQualityCase(*c))
      rowOk = QualityRow(*c, o, s);
    else if (c->What == Kind::Solve)
      rowOk = SolveRow(*c, o, s);
    else if (c->What == Kind::Save || c->What == Kind::Load)
      rowOk = FileRow(*c, o, s);
    else
      rowOk = RouteRow(*c, o, s);
    std::fflush(stdout);
    ok = ok && rowOk;
  }
  return ok;
}

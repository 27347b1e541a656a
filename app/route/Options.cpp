/*
 * Turns the command line into RouteOptions and builds the help from the same table. ParseOptions
 * splits argv into plain arguments and options, finds an option's row with FindOption and lets the
 * row's Apply function check and store the value; an empty string means success, other text ends
 * the parse. Conflicts that depend on several options or on the input wait for SettleForInput,
 * which must run after the parse, once the file's type and node count are known. It also settles
 * the defaults, so Kind, Closed and Improve are final only after it.
 */
#include "app/route/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "formats/Printable.h"

namespace {

// HelpText puts the option rows between this text and HelpTail, so it must end with the "options:"
// heading and a line break.
const char* const HelpHead =
    "usage: norrevik-route FILE [K] [options]\n"
    "\n"
    "Finds a short route through the points of FILE.\n"
    "  A .tsp file (TYPE : TSP): a closed tour, improved as by --improve,\n"
    "    from node 1 (--from). --open gives the open path with fixed ends,\n"
    "    --no-improve the solver's route alone. stdout gets the length; the\n"
    "    route's lines only with --print-route (or --tour -).\n"
    "  A node file: the open path from the first point to the last, every\n"
    "    other point once, not improved (as in the window); stdout gets the\n"
    "    length, then the route.\n"
    "The length on stdout is the exact Euclidean one (a closed tour's with\n"
    "the edge back to the first point; an EXPLICIT .tsp file's: the sum of\n"
    "its matrix entries). The route is one point index (0-based, in file\n"
    "order) a line. stderr gets the times and a line that names the kind of\n"
    "route and its lengths:\n"
    "  route: open path with fixed ends, length L (exact Euclidean)[, M (TYPE)]\n"
    "  route: closed tour, length L (exact Euclidean)[, M (TYPE)]\n"
    "(\"open path with free end\" for --to free; an EXPLICIT file's length is\n"
    "\"M (EXPLICIT)\" alone).\n"
    "\n"
    "FILE  a node file (one point a line: X, a blank, Y; \".\" as the decimal\n"
    "      separator) or a .tsp file of the classic library (NODE_COORD_SECTION\n"
    "      with EDGE_WEIGHT_TYPE EUC_2D, CEIL_2D, ATT or GEO, or EXPLICIT\n"
    "      weights), told apart by the extension .tsp or by a \"KEY : VALUE\"\n"
    "      first line. The solve is Euclidean on the coordinates as written\n"
    "      (GEO: latitude and longitude taken as plane coordinates); for a\n"
    "      .tsp file the length in the file's own metric (M above: each edge\n"
    "      a whole number as the library defines it) is given too, and the\n"
    "      improvement shortens that length. An EXPLICIT file has no\n"
    "      coordinates: its first route is a greedy one in the matrix.\n"
    "K     groups per split, at least 3 (default 13, as in the window).\n"
    "      Larger is shorter and slower; past about 20 much slower.\n"
    "ID    a node number as in TOUR files: 1-based, a .tsp file's node id\n"
    "      or a node file's line number.\n"
    "\n"
    "options:\n";

// The exit codes are typed out here and defined again in ExitCodes.h; a change to one needs the
// same change in the other.
const char* const HelpTail =
    "Options take their value as --opt VALUE or --opt=VALUE.\n"
    "\n"
    "FILE may be \"-\" (standard input), a pipe or a FIFO: the input is read\n"
    "once, from start to end. One of --tour, --svg and --picture may be \"-\"\n"
    "(or /dev/stdout): stdout then holds that file alone, and the length and\n"
    "route are not printed. Every output is checked before the solve (its\n"
    "folder, that it is no folder, not the input, not another output). Files\n"
    "are written once the route is found and replaced together once the\n"
    "route is printed: a failure, or an interrupt that ends the run, leaves\n"
    "every old file as it was; an interrupt while they are replaced ends the\n"
    "run when all are. A file with several hard links is replaced too: its\n"
    "other names keep the old content. A device or FIFO is written directly.\n"
    "A leftover .nrv-*.tmp file (after a kill -9) can go.\n"
    "\n"
    "Ctrl+C during the solve ends the run and writes nothing; during the\n"
    "improvement the first Ctrl+C stops it within moments, and the best\n"
    "route so far is printed and written (exit code 130); a second Ctrl+C\n"
    "ends the run at once. SIGTERM and SIGHUP end the run and write nothing.\n"
    "A signal that was ignored when the run started (nohup) stays ignored.\n"
    "\n"
    "exit codes:\n"
    "  0  route printed (and every file asked for written)\n"
    "  1  the run failed: out of memory, an output cannot be written or the\n"
    "     route cannot be printed (then no file was replaced)\n"
    "  2  bad command line or bad input file; nothing was solved\n"
    "  130  interrupted by Ctrl+C (143: by SIGTERM, 129: by SIGHUP)\n"
    "Every error is one line on stderr; a node file's names its line\n"
    "(FILE:LINE: ...). --quiet: nothing on stderr unless something failed.\n"
    "\n"
    "examples:\n"
    "  norrevik-route usa13509.tsp --tour usa.tour --json -\n"
    "  norrevik-route usa13509.tsp --initial-tour usa.tour --improve=30\n"
    "  norrevik-route points.txt 13 --from 5 --to free --improve\n";

// A whole decimal number, digits only, up to max.
bool ParseWhole(const std::string& text, unsigned long long max, unsigned long long& value) {
  // Twenty digits are enough for 18446744073709551615, the largest unsigned 64-bit value. The
  // digit check comes before strtoull, which would itself accept leading blanks and a sign and
  // turn "-1" into a huge number.
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  // A 20-digit number such as 99999999999999999999 passes the length check but overflows, which
  // errno shows. value is overwritten even on false, so callers use it only on true.
  return errno != ERANGE && value <= max;
}

// Seconds: digits, optionally a point and more digits; no sign, no exponent.
bool ParseSeconds(const std::string& text, double& value) {
  // Digits on both sides of the point are counted together, so "5." and ".5" pass and "." does
  // not.
  std::size_t i = 0, digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  // These tests refuse "1e3", "-2" and "inf", all of which strtod would take.
  if (digits == 0 || i != text.size() || text.size() > 30) return false;
  value = std::strtod(text.c_str(), nullptr);
  // value is already stored when it is over the limit; the callers then return an error, which
  // ends the parse.
  return value <= 1000000;
}

// Digits with an optional minus: what K's range message is about.
bool IsWholeNumber(const std::string& text) {
  // A lone "-" leaves no digits after the sign and is refused like an empty text.
  const std::size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
  if (from == text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// K as the tool has always read it: a whole number with an optional minus.
// long long, not long: long has 32 bits on Windows and the two builds must
// say the same about a K of ten digits.
bool ParseK(const std::string& text, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  // Text left after the digits fails the *end test. Too many digits set ERANGE, so ParseOptions
  // gives such a K its range message.
  return end != text.c_str() && *end == 0 && errno != ERANGE && text[0] != ' ' && text[0] != '+';
}

// What an option's value is: none (a flag), one that must follow, or one
// that may be attached with "=" only (--improve=SECONDS; a bare --improve
// must not swallow the next argument).
enum class ValueKind { None, Needed, AttachedOnly };

// One option, named once: the table below drives parsing, the allow-list
// and --help alike.
struct OptionEntry {
  const char* Name;   // "--threads"
  // Must not be null: HelpText looks at its first character to tell whether there is a value to
  // show.
  const char* Value;  // the value's name in --help ("N", "FILE"), or ""
  // Tells ParseOptions whether to refuse an attached value, to fetch the next argument, or to
  // leave that argument alone.
  ValueKind Kind;
  // Takes the value (empty for a flag or an absent attached value; given
  // says whether one was given). Returns an error message, or "" when the
  // value is good.
  std::string (*Apply)(const std::string& value, bool given, RouteOptions& options);
  // HelpText splits this at the line breaks and indents the lines, so the text holds no
  // indentation of its own.
  const char* Help;  // lines of --help, each ending in '\n'
};

std::string SetThreads(const std::string& value, bool, RouteOptions& options) {
  unsigned long long number = 0;
  if (!ParseWhole(value, 256, number) || number < 1)
    return "--threads takes a number from 1 to 256, not " + QuotedField(value, false);
  // The range check above also makes the number fit int32_t.
  options.Threads = static_cast<int32_t>(number);
  return "";
}

std::string SetImprove(const std::string& value, bool given, RouteOptions& options) {
  options.Improve = true;
  // A bare --improve leaves ImproveSeconds as it was; "--improve=" counts as given and fails,
  // since the empty value has no digits.
  if (given && !ParseSeconds(value, options.ImproveSeconds))
    return "--improve takes a number of seconds from 0 to 1000000, not " + QuotedField(value, false);
  return "";
}

std::string SetKicks(const std::string& value, bool, RouteOptions& options) {
  unsigned long long number = 0;
  // Capped at INT64_MAX so that the cast below keeps the number; 0 is a valid count.
  if (!ParseWhole(value, INT64_MAX, number))
    return "--kicks takes a whole number from 0 to 9223372036854775807, not " + QuotedField(value, false);
  options.Kicks = static_cast<int64_t>(number);
  options.Improve = true;
  return "";
}

std::string SetSeed(const std::string& value, bool, RouteOptions& options) {
  unsigned long long number = 0;
  // The whole unsigned 64-bit range is allowed, so among digit strings only overlong or
  // overflowing ones fail.
  if (!ParseWhole(value, ULLONG_MAX, number))
    return "--seed takes a whole number from 0 to 18446744073709551615, not " + QuotedField(value, false);
  options.Seed = number;
  return "";
}

// The template argument picks the RouteOptions field to fill, so the file options share this code
// and a new one needs no function of its own.
template <std::string RouteOptions::*Path>
std::string SetPath(const std::string& value, bool, RouteOptions& options) {
  // The message leaves out the option's name: ParseOptions puts it in front, as in "--tour needs a
  // file name".
  if (value.empty()) return "needs a file name";
  options.*Path = value;
  return "";
}

std::string SetQuiet(const std::string&, bool, RouteOptions& options) {
  options.Quiet = true;
  return "";
}

std::string AskHelp(const std::string&, bool, RouteOptions& options) {
  // ParseOptions sees Asked change and returns at once, so --help works without FILE, and
  // arguments after it are not looked at.
  options.Asked = ParseResult::Help;
  return "";
}

std::string AskVersion(const std::string&, bool, RouteOptions& options) {
  options.Asked = ParseResult::Version;
  return "";
}

std::string SetClosed(const std::string&, bool, RouteOptions& options) {
  // This and SetOpen both look at Kind before setting it, so the pair is refused in either order
  // while a repeated --closed is harmless.
  if (options.Kind == RouteKind::Open) return "--open and --closed exclude each other";
  options.Kind = RouteKind::Closed;
  return "";
}

std::string SetOpen(const std::string&, bool, RouteOptions& options) {
  if (options.Kind == RouteKind::Closed) return "--open and --closed exclude each other";
  options.Kind = RouteKind::Open;
  return "";
}

std::string SetNoImprove(const std::string&, bool, RouteOptions& options) {
  // The clash with --improve is left to SettleForInput, since either flag may come first.
  options.NoImprove = true;
  return "";
}

std::string SetPrintRoute(const std::string&, bool, RouteOptions& options) {
  options.PrintRoute = true;
  return "";
}

// A node number: 1 to INT32_MAX; checked against the file once it is read.
template <int64_t RouteOptions::*Id>
std::string SetNodeId(const std::string& value, bool, RouteOptions& options) {
  unsigned long long number = 0;
  // 0 is refused because SettleForInput reads a stored 0 as "not given"; the id is kept 1-based.
  if (!ParseWhole(value, INT32_MAX, number) || number < 1)
    return "takes a node number (1-based, as in TOUR files), not " + QuotedField(value, false);
  options.*Id = static_cast<int64_t>(number);
  return "";
}

std::string SetTo(const std::string& value, bool given, RouteOptions& options) {
  if (value == "free") {
    options.FreeEnd = true;
    // The last --to wins: "free" wipes an earlier node here, and a node number clears FreeEnd
    // below.
    options.To = 0;
    return "";
  }
  options.FreeEnd = false;
  return SetNodeId<&RouteOptions::To>(value, given, options);
}

std::string SetOptimum(const std::string& value, bool, RouteOptions& options) {
  std::size_t i = 0, digits = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
  if (i < value.size() && value[i] == '.')
    for (++i; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) ++digits;
  // The same form as ParseSeconds takes, but without its upper limit, since a length can be far
  // over 1000000.
  if (digits == 0 || i != value.size() || value.size() > 40)
    return "--optimum takes a length (digits, a point allowed), not " + QuotedField(value, false);
  // A length of 0 counts as given: later tests ask for Optimum >= 0.
  options.Optimum = std::strtod(value.c_str(), nullptr);
  return "";
}

std::string SetTimeLimit(const std::string& value, bool, RouteOptions& options) {
  if (!ParseSeconds(value, options.TimeLimit))
    return "--time-limit takes a number of seconds from 0 to 1000000, not " + QuotedField(value, false);
  return "";
}

// The order of the rows is their order in --help. Flags have "" as their Value, and --improve
// carries its "[=" there, because HelpText puts no blank before an attached value.
const OptionEntry OptionTable[] = {
    {"--threads", "N", ValueKind::Needed, SetThreads,
     "threads of the solve and the improvement, 1 to 256\n"
     "(default: one per core). The route does not depend\n"
     "on N, except where a time ends the improvement\n"
     "(--improve=SECONDS, --time-limit): more threads get\n"
     "further in the time\n"},
    {"--closed", "", ValueKind::None, SetClosed,
     "a closed tour through all points from the first one\n"
     "(or --from): the solver's path, solved to end at the\n"
     "start's nearest neighbour, closed by its last edge;\n"
     "with the improvement no edge is fixed. The default\n"
     "for a .tsp file\n"},
    {"--open", "", ValueKind::None, SetOpen,
     "the open path from the first to the last point, fixed\n"
     "ends (or --from, --to), as in the window. The default\n"
     "for a node file\n"},
    {"--from", "ID", ValueKind::Needed, SetNodeId<&RouteOptions::From>,
     "the node the route starts at (default: the first)\n"},
    {"--to", "ID|free", ValueKind::Needed, SetTo,
     "the node an open route ends at (default: the last;\n"
     "implies --open); free: the route ends where it is\n"
     "shortest (the closed tour from --from, cut at the\n"
     "longer of its start's two edges, then its end moved\n"
     "while that shortens it)\n"},
    {"--improve", "[=SECONDS]", ValueKind::AttachedOnly, SetImprove,
     "shorten the route after the solve with 2-opt and\n"
     "3-opt moves (Or-opt among them), then two\n"
     "perturbations for every five points; with =SECONDS,\n"
     "improve for SECONDS in all, the moves included (0 to\n"
     "1000000, fractions allowed; 0: the moves alone); the\n"
     "start stays first, and on an open path the end\n"
     "stays last. The default for a .tsp file\n"},
    {"--no-improve", "", ValueKind::None, SetNoImprove,
     "the solver's route alone, not improved (a .tsp file)\n"},
    {"--kicks", "N", ValueKind::Needed, SetKicks,
     "perturb exactly N times instead of for SECONDS: the\n"
     "same N and seed give the same route (implies --improve)\n"},
    {"--time-limit", "SECONDS", ValueKind::Needed, SetTimeLimit,
     "bound the run after reading (solve, improvement,\n"
     "writing) to SECONDS (0 to 1000000): the improvement\n"
     "gets what the solve left, less an estimate for the\n"
     "writing. The solve cannot stop part-way: when it\n"
     "alone passes the limit it still finishes, the\n"
     "improvement is skipped, the route is written and\n"
     "stderr says so. With --kicks the count decides;\n"
     "the limit only stops the perturbations of a run\n"
     "that would pass it (every part still gets its local\n"
     "search), and stderr says so (that route is not\n"
     "reproducible)\n"},
    {"--initial-tour", "FILE", ValueKind::Needed, SetPath<&RouteOptions::InitialTourPath>,
     "start from this route instead of the solver's: a TOUR\n"
     "file (this tool's own --tour output included) or one\n"
     "node number (1-based) a line. It must hold every node\n"
     "once; an open route's must start at its start and\n"
     "end at its end (or the reverse). The improvement, if\n"
     "any, starts from it\n"},
    {"--optimum", "LENGTH", ValueKind::Needed, SetOptimum,
     "stop the improvement once the route's length in the\n"
     "file's metric reaches LENGTH (a known optimum); the\n"
     "summary gives the gap to it\n"},
    {"--seed", "N", ValueKind::Needed, SetSeed, "seed of the perturbations, 0 to 2^64-1 (default 1)\n"},
    {"--tour", "FILE", ValueKind::Needed, SetPath<&RouteOptions::TourPath>,
     "also write the route as a TOUR file (1-based ids);\n"
     "its COMMENT says closed tour or open path, and the\n"
     "lengths, \"Length = N\" in the file's metric among them\n"},
    {"--print-route", "", ValueKind::None, SetPrintRoute,
     "print the route's lines after the length for a .tsp\n"
     "file too (a node file's are always printed)\n"},
    {"--json", "FILE", ValueKind::Needed, SetPath<&RouteOptions::JsonPath>,
     "also write a summary of the run as one JSON object:\n"
     "file, n, metric, route kind, start and final length,\n"
     "optimum and gap, seed, kicks, seconds of each step,\n"
     "threads, and why the improvement stopped (\"kicks\",\n"
     "\"time\", \"optimum\", \"interrupted\", \"local\n"
     "optimum\" or \"not improved\")\n"},
    {"--svg", "FILE", ValueKind::Needed, SetPath<&RouteOptions::SvgPath>,
     "also write points and route as an SVG picture\n"},
    {"--picture", "FILE.bmp", ValueKind::Needed, SetPath<&RouteOptions::PicturePath>,
     "also write the picture as the window shows it\n"
     "(400 x 400; a .tsp file's points are scaled to fit)\n"},
    {"--quiet", "", ValueKind::None, SetQuiet, "no progress line and no times on stderr\n"},
    {"--help", "", ValueKind::None, AskHelp, "this text\n"},
    {"--version", "", ValueKind::None, AskVersion, "the version\n"},
};

// Only the exact name matches, so an abbreviation is unknown. The pointer leads into the static
// table and stays valid.
const OptionEntry* FindOption(const std::string& name) {
  for (const OptionEntry& entry : OptionTable)
    if (name == entry.Name) return &entry;
  return nullptr;
}

}  // namespace

std::string HelpText() {
  // Names in a column of 20, help beside them; continuation lines indented
  // to the help's column.
  constexpr std::size_t Column = 22;
  std::string text = HelpHead;
  for (const OptionEntry& entry : OptionTable) {
    std::string name = std::string("  ") + entry.Name;
    if (*entry.Value) name += (entry.Kind == ValueKind::AttachedOnly ? "" : " ") + std::string(entry.Value);
    // Pads to column 22: "  --threads N" has 13 characters and gets 9 blanks, "
    // --improve[=SECONDS]" has 21 and gets one. A longer name still gets one blank, so it does not
    // touch its help.
    name += name.size() + 1 < Column ? std::string(Column - name.size(), ' ') : std::string(" ");
    // Starts as the name itself and turns into 22 blanks after the first line, so the name is
    // printed once.
    std::string indent = name;
    for (const char* line = entry.Help; *line;) {
      const char* end = line;
      while (*end && *end != '\n') ++end;
      text += indent + std::string(line, end) + "\n";
      indent.assign(Column, ' ');
      // Steps over a line break but not over the terminating zero, which a last line without a
      // break would reach.
      line = *end ? end + 1 : end;
    }
  }
  return text + HelpTail;
}

ParseResult ParseOptions(int argc, char** argv, RouteOptions& options, std::string& error) {
  // FILE and K, in that order; options may stand before, between or after them.
  std::string plain[2];
  int plainCount = 0;
  bool optionsEnd = false;
  const auto fail = [&](const std::string& message) {
    error = message;
    return ParseResult::Error;
  };
  // Set right after a bare --improve: a number there past FILE and K is
  // meant as its seconds, which it takes attached only.
  bool afterBareImprove = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Copied and then cleared, so that the hint reaches only the argument directly after the bare
    // --improve.
    const bool followsImprove = afterBareImprove;
    afterBareImprove = false;
    // A lone "-" comes in here by its length and becomes a plain argument; "--" does not and is
    // handled further down. After "--" even "--x" is plain.
    if (optionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (arg == "-h" && !optionsEnd) return ParseResult::Help;
      // "-" is standard input and "-5" a (refused) K; any other "-x" is an
      // option this tool does not have, not a file name.
      if (!optionsEnd && arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9'))
        return fail("unknown option " + QuotedField(arg, false) + " (see --help)");
      // In "a.tsp 13 --improve 30" the 30 would be a third plain argument; the message then
      // suggests --improve=30.
      if (plainCount == 2 && followsImprove)
        return fail("--improve takes its seconds attached: --improve=" + PrintableText(arg, 40, false));
      // This must come before the store below, which has room for two.
      if (plainCount == 2)
        return fail("usage: norrevik-route FILE [K] [options]; one argument too many: " +
                    QuotedField(arg, false));
      plain[plainCount++] = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // Only the first "=" splits, so "--tour=a=b" names the file "a=b".
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool attached = equals != std::string::npos;
    std::string value = attached ? arg.substr(equals + 1) : std::string();
    const OptionEntry* entry = FindOption(name);
    if (!entry) return fail("unknown option " + QuotedField(name, false) + " (see --help)");
    if (entry->Kind == ValueKind::None && attached) return fail(name + " takes no value");
    if (entry->Kind == ValueKind::Needed && !attached) {
      if (i + 1 >= argc) return fail(name + " needs a value");
      // The next argument is taken whatever it begins with, which lets "--tour -" work; the index
      // moves on so that it is not parsed again.
      value = argv[++i];
    }
    // The second argument is false only for a flag or a bare --improve: a needed value has been
    // found by now, though it may be empty.
    const std::string message = entry->Apply(value, attached || entry->Kind == ValueKind::Needed, options);
    // A message that starts with the option's own name stands alone; a short
    // one is about the option named.
    if (!message.empty()) return fail(message.compare(0, 2, "--") == 0 ? message : name + " " + message);
    if (options.Asked != ParseResult::Run) return options.Asked;
    afterBareImprove = name == "--improve" && !attached;
  }
  if (plainCount == 0) return fail("usage: norrevik-route FILE [K] [options] (see --help)");
  options.InputPath = plain[0];
  // Without a second plain argument, K keeps the value that options came with.
  if (plainCount == 1) return ParseResult::Run;
  // Two steps give two messages: "abc" is not a number, while "2", "-5" and a number too long for
  // long long are out of range.
  if (!IsWholeNumber(plain[1])) return fail("K is not a number: " + QuotedField(plain[1], false));
  long long k = 0;
  // One wording for every K out of range, however far out.
  if (!ParseK(plain[1], k) || k < 3 || k > INT32_MAX)
    return fail("K must be from 3 to 2147483647, not " + PrintableText(plain[1], 40, false));
  options.K = static_cast<int32_t>(k);
  return ParseResult::Run;
}

// Returns "" or the message of the first conflict found. From and To stay 0 when not given: the
// defaults worked out for the same-node check are not stored.
std::string SettleForInput(RouteOptions& options, bool tsp, int32_t nodeCount) {
  if (options.NoImprove && (options.Improve || options.Optimum >= 0))
    return "--no-improve excludes --improve, --kicks and --optimum";
  // Tests the kind the user asked for, before the default is filled in; --to without --closed
  // makes the route open instead.
  if (options.Kind == RouteKind::Closed && (options.To > 0 || options.FreeEnd))
    return "--to is for an open route; a closed tour returns to its start (--from)";
  // An id that was not given is 0 and passes.
  for (const int64_t id : {options.From, options.To})
    if (id > nodeCount)
      return "node " + std::to_string(id) + " is not in the file, which holds nodes 1 to " +
             std::to_string(nodeCount);
  // A .tsp file without --to becomes a closed tour; with "--to 5" or "--to free" it becomes open,
  // as a node file is by default.
  if (options.Kind == RouteKind::Default)
    options.Kind = tsp && options.To == 0 && !options.FreeEnd ? RouteKind::Closed : RouteKind::Open;
  options.Closed = options.Kind == RouteKind::Closed;
  // A .tsp file of TYPE TSP asks for an optimised closed tour; every tool
  // of the field answers it with one. --open keeps it improved too.
  if (tsp && !options.NoImprove) options.Improve = true;
  // For a node file, --optimum alone is enough to turn the improvement on; together with
  // --no-improve it was refused above.
  if (options.Optimum >= 0) options.Improve = true;
  const int64_t from = options.From > 0 ? options.From : 1;
  const int64_t to = options.To > 0 ? options.To : nodeCount;
  // With 10 nodes, "--from 10" without --to gives 10 and 10 and is refused. A file of one node is
  // let through, since its start and end cannot differ.
  if (!options.Closed && !options.FreeEnd && nodeCount > 1 && from == to)
    return "--from and --to name the same node " + std::to_string(from) + "; for a tour from it use --closed";
  return "";
}

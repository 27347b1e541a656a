#include "nodes/NodeText.h"

#include <algorithm>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "nodes/Errors.h"
#include "nodes/NodeLineProblem.h"
#include "nodes/Pixels.h"
#include "nodes/NumberText.h"

namespace {

// A refused field longer than this is quoted by its first CutQuote bytes and
// "...": the whole of a huge field would cost its size twice more.
constexpr size_t CutQuote = 4096;
constexpr size_t LongestQuoted = size_t(1) << 20;

Extended Field(const char* b, const char* e) {
  Extended v;
  if (FastTextToNumber(b, e, v) || TryTextToNumber(b, e, v)) return v;
  if (static_cast<size_t>(e - b) > LongestQuoted) RaiseNumberTextError(b, b + CutQuote, "...");
  RaiseNumberTextError(b, e, "");
}

const char* FindByte(const char* b, const char* e, char c) {
  return static_cast<const char*>(std::memchr(b, c, static_cast<size_t>(e - b)));
}

// A byte that no accepted line holds (a CR is dropped, so it counts as
// held): a line with one is refused whatever follows it.
bool Foreign(char c) {
  return !(c == ' ' || c == '+' || c == '-' || c == 'E' || c == 'e' || (c >= '0' && c <= '9') ||
           c == DecimalSeparator || c == '\r');
}

// Filling tens of megabytes of fresh node array page by page is a page
// fault per 4 KiB, a sizeable part of a load (more so in a virtual
// machine); where the kernel gives huge pages on request, ask for them.
void PreferLargePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t Huge = uintptr_t(1) << 21;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Huge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

NodeTextReader::NodeTextReader(uint64_t sizeHint) : Hint(sizeHint) {
  UseExtendedPrecision();  // the pixel rounding must not depend on the caller's thread
}

bool NodeTextReader::Feed(const char* p, const char* e) {
  if (Ended) return false;
  const uint64_t before = Consumed;
  Consumed += static_cast<uint64_t>(e - p);
  // The node array: the first chunk is read with room for its own lines, so
  // that a file refused early costs nothing; from the second on, the lines
  // so far predict the whole (a line is at least 4 bytes), and only a file
  // whose lines get shorter later grows the array again.
  if (Feeds++ < 2) {
    size_t expect;
    if (Feeds == 1) {
      expect = static_cast<size_t>(std::count(p, e, '\n')) + 1;
    } else {
      const uint64_t total = std::max(Hint, Consumed);
      const double perByte =
          static_cast<double>(Out.size() + 1) / static_cast<double>(std::max<uint64_t>(before, 1));
      expect = static_cast<size_t>(std::min<double>(perByte * 1.02 * static_cast<double>(total) + 16,
                                                    static_cast<double>(total / 4 + 2)));
    }
    if (expect > Out.capacity()) {
      Out.reserve(expect);
      PreferLargePages(Out.data(), Out.capacity() * sizeof(TNode));
    }
  }

  if (SeekBlank) {
    const char* blank = FindByte(p, e, ' ');
    const char* lf = FindByte(p, blank != nullptr ? blank : e, '\n');
    if (lf != nullptr) RaiseCut("");  // no blank at all: the X text is empty
    if (blank != nullptr) RaiseCut(CutX);
    return true;
  }
  if (!Held.empty()) {
    const char* lf = FindByte(p, e, '\n');
    if (lf == nullptr) {
      Hold(p, e);
      return true;
    }
    Held.append(p, lf);
    Line(Held.data(), Held.data() + Held.size());
    ++LinesDone;
    Held.clear();
    HeldForeign = XRead = false;
    Cleaned = 0;
    Blank = std::string::npos;
    p = lf + 1;
  }
  while (p != e) {
    if (*p == '\x1A') {  // Ctrl-Z where a line begins: the end of the text
      Ended = true;
      return false;
    }
    const char* lf = FindByte(p, e, '\n');
    if (lf == nullptr) {
      Hold(p, e);
      return true;
    }
    Line(p, lf);
    ++LinesDone;
    p = lf + 1;
  }
  return true;
}

void NodeTextReader::Hold(const char* b, const char* e) {
  if (Held.size() + static_cast<size_t>(e - b) > Held.capacity() && Hint > Consumed) {
    // A long line: room for the rest of the file at once rather than
    // doubling, which would hold the line twice while copying.
    const uint64_t rest = Hint - Consumed;
    Held.reserve(Held.size() + static_cast<size_t>(e - b) +
                 static_cast<size_t>(std::min<uint64_t>(rest, SIZE_MAX / 2)));
  }
  const size_t from = Held.size();
  Held.append(b, e);
  HeldForeign =
      HeldForeign || std::any_of(Held.begin() + static_cast<std::ptrdiff_t>(from), Held.end(), Foreign);
  if (HeldForeign && Held.size() > ChunkBytes) RefuseLongLine();
}

// A line longer than a chunk is kept whole while it may still be accepted.
// Once it holds a foreign byte it is refused whatever follows, and what
// follows is not kept once the error is known: a large file picked by
// mistake (an image, a disk dump with no line ends) fails in one pass with
// little memory. Each call looks only at what came since the last one.
void NodeTextReader::RefuseLongLine() {
  Held.erase(std::remove(Held.begin() + static_cast<std::ptrdiff_t>(Cleaned), Held.end(), '\r'), Held.end());
  if (Blank == std::string::npos) Blank = Held.find(' ', Cleaned);
  Cleaned = Held.size();
  if (Blank == std::string::npos) {
    // The X text ends at a blank still to come, or is empty if none comes.
    CutX.assign(Held, 0, CutQuote);
    std::string().swap(Held);
    SeekBlank = true;
    return;
  }
  if (!XRead) {
    Field(Held.data(), Held.data() + Blank + 1);  // raises the X text's error, which comes first
    XRead = true;
  }
  // The foreign byte is in the Y text; once that is too long to quote
  // whole, the rest of the line changes nothing.
  if (Held.size() - (Blank + 1) > LongestQuoted) RaiseCut(Held.substr(Blank + 1, CutQuote));
}

void NodeTextReader::RaiseCut(const std::string& start) const {
  RaiseNumberTextError(start.data(), start.data() + start.size(), start.empty() ? "" : "...");
}

void NodeTextReader::Line(const char* b, const char* e) {
  if (e != b && e[-1] == '\r') --e;  // the CR of CR LF
  if (FindByte(b, e, '\r') != nullptr) {
    Scratch.assign(b, e);
    Scratch.erase(std::remove(Scratch.begin(), Scratch.end(), '\r'), Scratch.end());
    b = Scratch.data();
    e = b + Scratch.size();
  }
  if (b == e) return;  // an empty line is no node
  const char* blank = FindByte(b, e, ' ');
  const char* xEnd = blank != nullptr ? blank + 1 : b;  // the X text keeps its blank
  TNode node{};
  try {
    node.X = Field(b, xEnd);
    node.Y = Field(xEnd, e);
  } catch (const NorrevikError&) {
    Problem = NodeLineProblem(b, e);
    throw;
  }
  SetNodePixels(node);
  Out.push_back(node);
}

std::vector<TNode> NodeTextReader::Finish() {
  if (SeekBlank) RaiseCut("");
  if (!Ended && !Held.empty()) Line(Held.data(), Held.data() + Held.size());
  Held.clear();
  return std::move(Out);
}

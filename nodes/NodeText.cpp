#include "NodeText.h"

#include <algorithm>
#include <cstring>

#include "Errors.h"
#include "NodeSet.h"
#include "NumberText.h"

namespace {

Extended Field(const char* b, const char* e) {
  Extended v;
  if (FastTextToNumber(b, e, v)) return v;
  return TextToNumber(b, e);
}

const char* FindByte(const char* b, const char* e, char c) {
  return static_cast<const char*>(std::memchr(b, c, static_cast<size_t>(e - b)));
}

// A byte that no accepted line holds (CR and LF aside): a line with one is
// refused whatever follows it.
bool Foreign(char c) {
  return !(c == ' ' || c == '+' || c == '-' || c == 'E' || c == 'e' || (c >= '0' && c <= '9') ||
           c == DecimalSeparator);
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
      const double perByte = static_cast<double>(Out.size() + 1) / static_cast<double>(before);
      expect = static_cast<size_t>(std::min<double>(perByte * 1.02 * static_cast<double>(total) + 16,
                                                    static_cast<double>(total / 4 + 2)));
    }
    if (expect > Out.capacity()) Out.reserve(expect);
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
    Held.clear();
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
    p = lf + 1;
  }
  return true;
}

void NodeTextReader::Hold(const char* b, const char* e) {
  if (Held.size() + static_cast<size_t>(e - b) > Held.capacity() && Hint > Consumed) {
    // A long line: room for the rest of the file at once rather than
    // doubling, which would hold the line twice while copying.
    const uint64_t rest = Hint - Consumed;
    Held.reserve(Held.size() + static_cast<size_t>(e - b) + static_cast<size_t>(std::min<uint64_t>(rest, SIZE_MAX / 2)));
  }
  Held.append(b, e);
  if (Held.size() > ChunkBytes) RefuseLongLine();
}

// A line longer than a chunk is kept whole while it may still be accepted.
// Once it holds a foreign byte it is refused whatever follows, and the rest
// is not kept: a large file picked by mistake (an image, a disk dump with
// no line ends) fails in one pass with little memory. The message then
// quotes the refused field's start, cut and marked "...", unless the whole
// field is at hand.
void NodeTextReader::RefuseLongLine() {
  Held.erase(std::remove(Held.begin(), Held.end(), '\r'), Held.end());
  if (std::none_of(Held.begin(), Held.end(), Foreign)) return;
  const size_t blank = Held.find(' ');
  if (blank == std::string::npos) {
    // The X text ends at a blank still to come, or is empty if none comes.
    CutX.swap(Held);
    std::string().swap(Held);
    SeekBlank = true;
    return;
  }
  // The X text is whole: an X error is the exact one; otherwise the
  // foreign byte is in the Y text.
  Field(Held.data(), Held.data() + blank + 1);
  RaiseCut(Held.substr(blank + 1));
}

void NodeTextReader::RaiseCut(const std::string& start) const {
  if (start.empty()) throw NorrevikError(ErrorKind::Convert, "'' is not a valid floating point value");
  throw NorrevikError(ErrorKind::Convert, "'" + start + "...' is not a valid floating point value");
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
  node.X = Field(b, xEnd);
  node.Y = Field(xEnd, e);
  SetNodePixels(node);
  Out.push_back(node);
}

std::vector<TNode> NodeTextReader::Finish() {
  if (SeekBlank) RaiseCut("");
  if (!Ended && !Held.empty()) Line(Held.data(), Held.data() + Held.size());
  Held.clear();
  return std::move(Out);
}

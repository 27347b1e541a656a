#pragma once
// The node file's text read as it arrives, chunk by chunk, without copying
// its lines: what ParseNodeText and ReadNodeFile share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Core.h"

class NodeTextReader {
 public:
  // The chunk size ReadNodeFile reads with, and the line length beyond which
  // a line that is certainly refused is no longer kept whole.
  static constexpr size_t ChunkBytes = size_t(1) << 20;

  // sizeHint: the bytes to come in all, or 0 when unknown; it only sizes the
  // node array.
  explicit NodeTextReader(uint64_t sizeHint);

  // The next bytes of the text. Raises the error of the first refused line;
  // false once a Ctrl-Z has ended the text (later bytes are never read).
  bool Feed(const char* begin, const char* end);

  // The nodes, when the text has ended; a last line without LF is read here.
  std::vector<TNode> Finish();

  // The 1-based number of the line being read: after an error from Feed or
  // Finish, the refused line's.
  uint64_t LineNumber() const { return LinesDone + 1; }

  // After an error from a refused line: what is likely wrong with it, in
  // words (NodeLineProblem), or empty. The error itself is the window's.
  const std::string& RefusedLineProblem() const { return Problem; }

 private:
  void Line(const char* begin, const char* end);
  void Hold(const char* begin, const char* end);
  void RefuseLongLine();
  [[noreturn]] void RaiseCut(const std::string& start) const;

  std::vector<TNode> Out;
  std::string Held;     // the part of a line whose LF has not come yet
  std::string Scratch;  // a line with stray CRs, without them
  std::string CutX;     // SeekBlank: the start of a refused X text
  std::string Problem;  // RefusedLineProblem
  uint64_t Hint;
  uint64_t Consumed = 0;   // bytes fed so far
  uint64_t LinesDone = 0;  // lines ended by LF and read
  int Feeds = 0;
  bool HeldForeign = false;          // Held has a byte no accepted line has
  size_t Cleaned = 0;                // RefuseLongLine: Held[0, Cleaned) has no CR ...
  size_t Blank = std::string::npos;  // ... and its first blank is here
  bool XRead = false;                // ... and its X text was read
  bool Ended = false;
  bool SeekBlank =
      false;  // a refused long line without blank so far: which error it is waits for a blank or the LF
};

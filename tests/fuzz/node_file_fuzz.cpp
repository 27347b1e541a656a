// The node file reader on arbitrary bytes against the general rule written
// out here: split the lines, read each field with TextToNumber, map the
// pixels. Any quicker path of the reader must give the same nodes to the
// last bit, or the same error with the same text. A first byte ',' switches
// the decimal separator to ',' and is not part of the file.
#include <string>
#include <vector>

#include "nodes/Errors.h"
#include "tests/fuzz/FuzzSupport.h"
#include "nodes/NodeFile.h"
#include "nodes/Pixels.h"
#include "nodes/NumberText.h"

namespace {

std::vector<TNode> ReferenceRead(const std::string& bytes) {
  std::vector<TNode> nodes;
  size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] != '\x1A') {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line;
    for (size_t i = pos; i < end; ++i)
      if (bytes[i] != '\r') line += bytes[i];
    pos = end + 1;
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    const std::string x = blank == std::string::npos ? "" : line.substr(0, blank + 1);
    const std::string y = blank == std::string::npos ? line : line.substr(blank + 1);
    TNode node{};
    node.X = TextToNumber(x);
    node.Y = TextToNumber(y);
    SetNodePixels(node);
    nodes.push_back(node);
  }
  return nodes;
}

struct Outcome {
  std::vector<TNode> nodes;
  bool failed = false;
  ErrorKind kind = ErrorKind::Convert;
  std::string message;
};

template <typename F>
Outcome Run(F read) {
  Outcome o;
  try {
    o.nodes = read();
  } catch (const NorrevikError& e) {
    o.failed = true;
    o.kind = e.Kind;
    o.message = e.what();
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecimalSeparator = '.';
  if (size > 0 && data[0] == ',') {
    DecimalSeparator = ',';
    ++data;
    --size;
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome got = Run([&] { return ParseNodeText(bytes); });
  const Outcome want = Run([&] { return ReferenceRead(bytes); });
  const std::string where = "file '" + fuzz::Shown(bytes) + "': ";
  FUZZ_CHECK(got.failed == want.failed, where + (got.failed ? "refused with '" + got.message + "'"
                                                            : "accepted, expected '" + want.message + "'"));
  if (got.failed) {
    FUZZ_CHECK(
        got.kind == want.kind && got.message == want.message,
        where + "error '" + fuzz::Shown(got.message) + "', expected '" + fuzz::Shown(want.message) + "'");
    return 0;
  }
  FUZZ_CHECK(
      got.nodes.size() == want.nodes.size(),
      where + std::to_string(got.nodes.size()) + " nodes, expected " + std::to_string(want.nodes.size()));
  for (size_t i = 0; i < got.nodes.size(); ++i) {
    const TNode& a = got.nodes[i];
    const TNode& b = want.nodes[i];
    FUZZ_CHECK(fuzz::SameBits(a.X, b.X) && fuzz::SameBits(a.Y, b.Y) && a.PX == b.PX && a.PY == b.PY,
               where + "node " + std::to_string(i) + " is (" + fuzz::Hex(a.X) + ", " + fuzz::Hex(a.Y) +
                   "), expected (" + fuzz::Hex(b.X) + ", " + fuzz::Hex(b.Y) + ")");
  }
  return 0;
}

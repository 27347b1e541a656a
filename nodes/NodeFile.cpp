#include "NodeFile.h"

#include <algorithm>
#include <new>

#include "Errors.h"
#include "FileIO.h"
#include "NodeSet.h"
#include "NumberText.h"

std::vector<TNode> ParseNodeText(const std::string& bytes) {
  UseExtendedPrecision();  // the pixel rounding must not depend on the caller's thread
  std::vector<TNode> nodes;
  std::string line, xText, yText;
  const size_t size = bytes.size();
  size_t pos = 0;
  while (pos < size) {
    if (bytes[pos] == '\x1A') break;
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = size;
    line.assign(bytes, pos, end - pos);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    pos = end + 1;
    if (line.empty()) continue;

    const size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      xText.clear();
      yText = line;
    } else {
      xText.assign(line, 0, blank + 1);
      yText.assign(line, blank + 1, std::string::npos);
    }
    TNode node{};
    node.X = TextToNumber(xText);
    node.Y = TextToNumber(yText);
    SetNodePixels(node);
    nodes.push_back(node);
  }
  return nodes;
}

std::vector<TNode> ReadNodeFile(const std::string& path) {
  try {
    return ParseNodeText(ReadWholeFile(path));
  } catch (const std::bad_alloc&) {
    throw NorrevikError(ErrorKind::OutOfMemory, "Out of memory");
  }
}

std::string NodeFileText(const std::vector<TNode>& nodes, int32_t count) {
  const size_t n = std::min(nodes.size(), static_cast<size_t>(std::max<int32_t>(count, 0)));
  std::string text;
  text.reserve(n * 20);
  for (size_t i = 0; i < n; ++i) {
    text += NumberToText(nodes[i].X);
    text += ' ';
    text += NumberToText(nodes[i].Y);
    text += "\r\n";
  }
  return text;
}

void WriteNodeFile(const std::string& path, const std::vector<TNode>& nodes, int32_t count) {
  std::string text;
  try {
    text = NodeFileText(nodes, count);
  } catch (const std::bad_alloc&) {
    throw NorrevikError(ErrorKind::OutOfMemory, "Out of memory");
  }
  WriteFileAtomically(path, text);
}

std::string ForceTxtExtension(const std::string& name) {
  // "/" counts as well: Windows accepts it as a folder separator, and a dot
  // in a folder name must not be taken for the extension.
  const size_t dot = name.find_last_of('.');
  const size_t separator = name.find_last_of("\\/:");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    return name.substr(0, dot) + ".txt";
  return name + ".txt";
}

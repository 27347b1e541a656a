#include "nodes/NodeFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "nodes/Errors.h"
#include "nodes/FileIO.h"
#include "nodes/Pixels.h"
#include "nodes/NodeText.h"
#include "nodes/NumberText.h"

std::vector<TNode> ParseNodeText(const std::string& bytes) {
  NodeTextReader reader(bytes.size());
  reader.Feed(bytes.data(), bytes.data() + bytes.size());
  return reader.Finish();
}

std::vector<TNode> ReadNodeFile(const std::string& path) {
  try {
    FileReader file(path);
    NodeTextReader reader(file.Size());
    // Parsed as it arrives: memory is the nodes and one chunk, not the text.
    std::vector<char> chunk(NodeTextReader::ChunkBytes);
    for (size_t got; (got = file.Read(chunk.data(), chunk.size())) != 0;)
      if (!reader.Feed(chunk.data(), chunk.data() + got)) break;
    std::vector<TNode> nodes = reader.Finish();
    file.Close();
    return nodes;
  } catch (const std::bad_alloc&) {
    throw NorrevikError(ErrorKind::OutOfMemory, "Out of memory");
  }
}

std::string NodeFileText(const std::vector<TNode>& nodes, int32_t count) {
  const size_t n = std::min(nodes.size(), static_cast<size_t>(std::max<int32_t>(count, 0)));
  std::string text;
  // Lines of generated sets take about 18 bytes; longer ones grow the text
  // geometrically, which appending a line at a time keeps cheap.
  text.reserve(n * 20);
  char line[2 * MaxNumberTextLength + 3];
  for (size_t i = 0; i < n; ++i) {
    char* end = NumberToChars(nodes[i].X, line);
    *end++ = ' ';
    end = NumberToChars(nodes[i].Y, end);
    *end++ = '\r';
    *end++ = '\n';
    text.append(line, static_cast<size_t>(end - line));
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

#pragma once
// The node file: one node per line, "X Y", number text for both. These
// routines touch neither the node set nor any window; the commands do.
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Core.h"

// Nodes from the bytes of a node file. A line ends at LF; every CR is
// dropped; empty lines are skipped; a Ctrl-Z where a line begins ends the
// file. The line is split at its first blank (the X text keeps the blank).
// Raises the conversion error of the first bad field, or RoundHalfUp's error.
std::vector<TNode> ParseNodeText(const std::string& bytes);

// The nodes of a file, all or nothing: on any error nothing is returned and
// the caller's node set stays as it was.
std::vector<TNode> ReadNodeFile(const std::string& path);

// "X Y" CR LF for nodes[0 .. count - 1].
std::string NodeFileText(const std::vector<TNode>& nodes, int32_t count);

// Saves nodes[0 .. count - 1] to path by replacing it whole (see WriteFileAtomically).
void WriteNodeFile(const std::string& path, const std::vector<TNode>& nodes, int32_t count);

// The saved name: a "." after the last "\", "/" and ":" starts an extension
// that is cut off; then ".txt" is appended ("points.dat" -> "points.txt").
std::string ForceTxtExtension(const std::string& name);

#pragma once
// The files a run writes: checked before the solve, so that a run that
// cannot write its results does not start, written after it, and replaced
// together once the route is printed, so that a failure or a signal leaves
// every old file as it was or replaces them all.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nodes/FileIO.h"

// A path's fault in the words of this tool's messages ("no such folder").
const char* FaultText(PathFault fault);

struct OutputFile {
  const char* Option;  // "--tour", for the messages
  std::string Path;    // as typed; "-" is the standard output
};

class OutputSet {
 public:
  OutputSet();
  ~OutputSet();

  // Checks every file asked for and opens the temporary files of those
  // that are replaced: refuses a folder, a missing folder, a folder that
  // cannot take a new file, the input file, and two names for one file.
  // Returns "" or the message, with exitCode set.
  std::string Check(const std::vector<OutputFile>& files, const std::string& inputIdentity, int& exitCode);

  // Whether one of the files is the standard output, which then holds that
  // file alone (the route is not printed).
  bool TakesStandardOutput() const;

  // Writes file i's bytes, made by make(i) one file at a time: regular files
  // into their temporary files, then devices and the standard output.
  // Returns "" or the message of the first failure. No regular file is
  // replaced yet: a set destroyed before Commit leaves them all as they were.
  std::string Write(const std::function<std::string(std::size_t)>& make);

  // Renames every written temporary file over its file, with signals held
  // (HoldSignals): a signal ends the run after the last rename. Returns ""
  // or the message of a failed rename.
  std::string Commit();

 private:
  enum class Way { Replace, Device, StandardOutput };
  struct Entry {
    OutputFile File;
    Way How;
    std::unique_ptr<StagedFile> Staged;
  };
  std::vector<Entry> Entries;
};

#pragma once
// Whole-file reading and replace-by-rename writing, with failures reported
// as the file errors the user sees. Codes follow the Windows numbering on
// both targets so that both show the same message.
#include <cstddef>
#include <cstdint>
#include <string>

// Raises the file error for an operating-system error code: "File not found"
// (2), "Invalid filename" (3), "Too many open files" (4), "File access
// denied" (5), otherwise "I/O error <code>".
[[noreturn]] void RaiseFileError(int code);

// An existing file opened for reading, so that others may read it too; the
// file errors of open, read and close are raised as above.
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  // The size at opening; 0 when the file has none (a pipe, a device).
  uint64_t Size() const { return Bytes; }
  // Up to capacity bytes into buffer; 0 at the end of the file.
  size_t Read(char* buffer, size_t capacity);
  // Closes now, so that a failed close is reported.
  void Close();

 private:
  std::string Path;
  void* Handle;  // the HANDLE on Windows, the descriptor cast to a pointer elsewhere
  bool Open;
  uint64_t Bytes = 0;
};

// The bytes of an existing file, opened so that others may read it too.
std::string ReadWholeFile(const std::string& path);

// The name of a temporary file in the folder of target, drawn afresh on each
// call; a save that finds the name taken draws again.
std::string TempNameBeside(const std::string& target, uint64_t process);
// The draw behind those names; a test may replace it to force collisions.
extern uint64_t (*TempNameDraw)(uint64_t process);

// Writes bytes to a new file in the folder of path and then renames it over
// path. On any failure the temporary file is removed and an existing file at
// path keeps its old content; a failed save never leaves half a file. What
// the user had stays: a read-only file is refused ("File access denied"), a
// symbolic link keeps pointing at the file, which is the one replaced, and
// the permission bits (on Windows the attributes) carry over. A file with
// more than one hard link is rewritten in place so that all its names keep
// sharing it (see the platform code for what that costs).
void WriteFileAtomically(const std::string& path, const std::string& bytes);

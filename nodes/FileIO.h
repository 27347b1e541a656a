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
  // Standard input, taken over: closing the reader closes it.
  struct StandardInput {};
  explicit FileReader(StandardInput);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  // The size at opening; 0 when the file has none (a pipe, a device).
  uint64_t Size() const { return Bytes; }
  // Up to capacity bytes into buffer; 0 at the end of the file.
  size_t Read(char* buffer, size_t capacity);
  // Closes now, so that a failed close is reported.
  void Close();
  // What names the open file (see PathFacts::Identity); empty when unknown.
  std::string Identity() const;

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

// --- What norrevik-route needs besides: facts about a path before anything
// is written, files staged so that several are replaced together, and
// targets that cannot be replaced (a device, a FIFO) written directly.

enum class PathKind { Missing, Regular, Directory, Other };  // Other: a device, a FIFO, a socket

// Why no file can be at a path: no folder holds it (its folder is missing,
// or is a file), its symbolic links loop, or a name in it is too long.
enum class PathFault { None, NoFolder, LinkLoop, NameTooLong };

struct PathFacts {
  PathKind Kind = PathKind::Missing;
  PathFault Fault = PathFault::None;
  // Equal for two paths that name the same file, however they are spelled
  // (symbolic links followed): device and inode, or on Windows the volume
  // and file id; for a missing file, the same of its folder and its name.
  std::string Identity;
};

// The facts of path, symbolic links followed; never raises.
PathFacts ExaminePath(const std::string& path);

// The identity of what this process's standard output writes to; empty when
// it has none.
std::string StandardOutputIdentity();

// Called with a temporary file's path just before it is created (held
// true) and just after it was renamed or removed (held false), so that a
// signal handler may remove the files of writes in progress; nullptr: none.
extern void (*TempFileWatch)(const std::string& path, bool held);

// A file replaced by rename once its new content is whole on the disk: the
// old content stays until Commit, and a StagedFile destroyed before Commit
// removes its temporary file. The checks and errors are those of
// WriteFileAtomically, except that a file with several hard links is
// replaced like any other: its other names keep the old content.
class StagedFile {
 public:
  explicit StagedFile(const std::string& path);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // The next bytes of the new content.
  void Append(const char* data, size_t size);
  // Puts the new content on the disk and closes the temporary file.
  void Finish();
  // Renames the temporary file over the target (after Finish).
  void Commit();
  // Removes the temporary file now; the old file stays as it was.
  void Discard();
  const std::string& TempPath() const { return Temp; }

 private:
  std::string Path;    // as given, for the errors
  std::string Target;  // symbolic links followed
  std::string Temp;
  void* Handle = nullptr;
  bool Open = false;
  bool Pending = false;  // Temp exists and is not yet renamed
};

// Writes bytes into an existing target that is not a regular file (a
// device, a FIFO, a console), which has no folder entry to replace.
void WriteToDevice(const std::string& path, const std::string& bytes);

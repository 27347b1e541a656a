#pragma once
// Whole-file reading and replace-by-rename writing, with failures reported
// as the file errors the user sees. Codes follow the Windows numbering on
// both targets so that both show the same message.
#include <string>

// Raises the file error for an operating-system error code: "File not found"
// (2), "Invalid filename" (3), "Too many open files" (4), "File access
// denied" (5), otherwise "I/O error <code>".
[[noreturn]] void RaiseFileError(int code);

// The bytes of an existing file, opened so that others may read it too.
std::string ReadWholeFile(const std::string& path);

// Writes bytes to a new file in the folder of path and then renames it over
// path. On any failure the temporary file is removed and an existing file at
// path keeps its old content; a failed save never leaves half a file.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

#pragma once
// The errors that commands raise and the shell reports. The message is the
// user-visible text; the kind names the error in the last-resort report.
#include <stdexcept>
#include <string>

enum class ErrorKind { Convert, File, Float, Range, OutOfMemory };

class NorrevikError : public std::runtime_error {
 public:
  NorrevikError(ErrorKind kind, const std::string& message, int code = 0)
      : std::runtime_error(message), Kind(kind), Code(code) {}
  ErrorKind Kind;
  // A file error's code in the Windows numbering (2 file not found, 3 path
  // not found, 5 access denied, 112 disk full ...); 0 for the others.
  int Code;
  const char* KindName() const {
    switch (Kind) {
      case ErrorKind::Convert: return "ConvertError";
      case ErrorKind::File: return "FileError";
      case ErrorKind::Float: return "FloatError";
      case ErrorKind::Range: return "RangeError";
      case ErrorKind::OutOfMemory: return "OutOfMemoryError";
    }
    return "Error";
  }
};

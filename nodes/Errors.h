#pragma once
// The errors that commands raise and the shell reports. The message is the
// user-visible text; the kind names the error in the last-resort report.
#include <stdexcept>
#include <string>

// The file errors' codes that callers tell apart, in the Windows numbering,
// which the POSIX file layer maps errno onto.
namespace FileErrorCode {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int SharingViolation = 32;
constexpr int DiskFull = 112;
}  // namespace FileErrorCode

enum class ErrorKind { Convert, File, Float, Range, OutOfMemory };

class NorrevikError : public std::runtime_error {
 public:
  NorrevikError(ErrorKind kind, const std::string& message, int code = 0)
      : std::runtime_error(message), Kind(kind), Code(code) {}
  ErrorKind Kind;
  // A file error's code in the Windows numbering (FileErrorCode, or another
  // system error number); 0 for the others.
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

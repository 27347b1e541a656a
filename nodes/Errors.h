#pragma once
// The errors that commands raise and the shell reports. The message is the
// user-visible text; the kind names the error in the last-resort report.
#include <stdexcept>
#include <string>

enum class ErrorKind { Convert, File, Float, Range, OutOfMemory };

class NorrevikError : public std::runtime_error {
 public:
  NorrevikError(ErrorKind kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
  ErrorKind Kind;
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

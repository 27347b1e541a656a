/*
 * Turns system error codes into the exceptions users see, reads a file to its end in chunks, and
 * draws names for temporary files. TempNameBeside gets its number through the replaceable
 * TempNameDraw, by default a mix of process, clock and a shared atomic counter; it neither creates
 * the file nor checks that the name is free.
 */
#include "nodes/FileIO.h"

#include <atomic>
#include <chrono>
#include <vector>

#include "nodes/Errors.h"

void RaiseFileError(int code) {
  switch (code) {
    case FileErrorCode::FileNotFound: throw NorrevikError(ErrorKind::File, "File not found", code);
    case FileErrorCode::PathNotFound: throw NorrevikError(ErrorKind::File, "Invalid filename", code);
    case 4: throw NorrevikError(ErrorKind::File, "Too many open files", code);
    case FileErrorCode::AccessDenied: throw NorrevikError(ErrorKind::File, "File access denied", code);
    default: throw NorrevikError(ErrorKind::File, "I/O error " + std::to_string(code), code);
  }
}

std::string ReadWholeFile(const std::string& path) {
  FileReader file(path);
  std::string bytes;
  // The size only reserves room: the loop runs until Read returns 0, so a pipe reporting size 0 is
  // still read whole.
  if (file.Size() > 0) bytes.reserve(static_cast<size_t>(file.Size()));
  std::vector<char> buffer(1 << 16);
  for (size_t got; (got = file.Read(buffer.data(), buffer.size())) != 0;) bytes.append(buffer.data(), got);
  file.Close();
  return bytes;
}

namespace {

std::atomic<uint64_t> TempCounter{0};

uint64_t Mix(uint64_t z) {  // splitmix64's finaliser
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t DefaultTempDraw(uint64_t process) {
  const uint64_t clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter makes two draws within one clock tick differ.
  return Mix(process * 0x9E3779B97F4A7C15ull ^ Mix(clock + TempCounter++));
}

}  // namespace

uint64_t (*TempNameDraw)(uint64_t process) = DefaultTempDraw;
void (*TempFileWatch)(const std::string& path, bool held) = nullptr;

std::string TempNameBeside(const std::string& target, uint64_t process) {
  // A short leaf, not the target's name plus a suffix: a target name near the
  // file-system limit must still find room for its temporary file.
  static const char Hex[] = "0123456789abcdef";
  const uint64_t draw = TempNameDraw(process);
  std::string leaf = ".nrv-";
  // Uses the low 48 bits, lowest digit first: a draw of 0x1a gives a1 and ten zeros.
  for (int i = 0; i < 12; ++i) leaf += Hex[(draw >> (4 * i)) & 15];
  leaf += ".tmp";
#ifdef _WIN32
  // The colon counts too, so C:x keeps its drive prefix.
  const size_t separator = target.find_last_of("\\/:");
#else
  const size_t separator = target.find_last_of('/');
#endif
  return separator == std::string::npos ? leaf : target.substr(0, separator + 1) + leaf;
}

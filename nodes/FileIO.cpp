#include "FileIO.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "Errors.h"

void RaiseFileError(int code) {
  switch (code) {
    case 2: throw NorrevikError(ErrorKind::File, "File not found");
    case 3: throw NorrevikError(ErrorKind::File, "Invalid filename");
    case 4: throw NorrevikError(ErrorKind::File, "Too many open files");
    case 5: throw NorrevikError(ErrorKind::File, "File access denied");
    default: throw NorrevikError(ErrorKind::File, "I/O error " + std::to_string(code));
  }
}

namespace {

std::atomic<unsigned> TempCounter{0};

// A name next to path that no other save uses: same folder, so the final
// rename never crosses file systems.
std::string TempNameFor(const std::string& path, unsigned long process) {
  return path + ".~" + std::to_string(process) + "-" + std::to_string(TempCounter++) + ".tmp";
}

}  // namespace

#ifdef _WIN32

#include <windows.h>

namespace {

class HandleGuard {
 public:
  explicit HandleGuard(HANDLE h) : H(h) {}
  ~HandleGuard() {
    if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  // Closes now; false (with GetLastError set) when closing fails.
  bool Close() {
    const HANDLE h = H;
    H = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE H;
};

[[noreturn]] void RaiseLastError() { RaiseFileError(static_cast<int>(GetLastError())); }

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  HandleGuard guard(h);
  std::string bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) bytes.reserve(static_cast<size_t>(size.QuadPart));
  std::vector<char> buffer(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) RaiseLastError();
    if (got == 0) break;
    bytes.append(buffer.data(), got);
  }
  if (!guard.Close()) RaiseLastError();
  return bytes;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  // A direct write would be refused for a read-only file, a folder or a file
  // another program holds without sharing; refuse the same before writing.
  const HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) RaiseFileError(static_cast<int>(code));
  } else {
    CloseHandle(probe);
  }

  const std::string temp = TempNameFor(path, GetCurrentProcessId());
  const HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  HandleGuard guard(h);
  const auto fail = [&]() {
    const DWORD code = GetLastError();
    guard.Close();
    DeleteFileA(temp.c_str());
    RaiseFileError(static_cast<int>(code));
  };
  for (size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) fail();
    done += written;
  }
  if (!FlushFileBuffers(h)) fail();
  if (!guard.Close()) {
    const DWORD code = GetLastError();
    DeleteFileA(temp.c_str());
    RaiseFileError(static_cast<int>(code));
  }
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    DeleteFileA(temp.c_str());
    RaiseFileError(static_cast<int>(code));
  }
}

#else  // POSIX

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ParentFolderExists(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// errno mapped to the Windows code of the same failure, so that both builds
// show the same message:
//   ENOENT                          -> 2 (file not found), or 3 when the
//                                      folder itself is missing or the name
//                                      is empty (path not found)
//   ENOTDIR ENAMETOOLONG EINVAL ELOOP -> 3 (invalid name / path)
//   EMFILE ENFILE                   -> 4 (too many open files)
//   EACCES EPERM EROFS EISDIR       -> 5 (access denied)
//   EBUSY ETXTBSY                   -> 32 (sharing violation)
//   ENOSPC EDQUOT                   -> 112 (disk full)
//   EFBIG                           -> 223 (file too large)
//   EIO                             -> 1117 (I/O device error)
// Anything else is reported as "I/O error <errno>"; it never goes through
// the table, whose small numbers mean something else.
[[noreturn]] void RaiseErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: RaiseFileError(!path.empty() && ParentFolderExists(path) ? 2 : 3);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: RaiseFileError(3);
    case EMFILE:
    case ENFILE: RaiseFileError(4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: RaiseFileError(5);
    case EBUSY:
    case ETXTBSY: RaiseFileError(32);
    case ENOSPC:
    case EDQUOT: RaiseFileError(112);
    case EFBIG: RaiseFileError(223);
    case EIO: RaiseFileError(1117);
    default: throw NorrevikError(ErrorKind::File, "I/O error " + std::to_string(err));
  }
}

class FdGuard {
 public:
  explicit FdGuard(int fd) : Fd(fd) {}
  ~FdGuard() {
    if (Fd >= 0) ::close(Fd);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  // Closes now; false (with errno set) when closing fails.
  bool Close() {
    const int fd = Fd;
    Fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int Fd;
};

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseErrno(errno, path);
  FdGuard guard(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) RaiseErrno(errno, path);
  if (S_ISDIR(st.st_mode)) RaiseErrno(EISDIR, path);  // Windows refuses to open a folder as a file
  std::string bytes;
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseErrno(errno, path);
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  if (!guard.Close()) RaiseErrno(errno, path);
  return bytes;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  // Refuse what a direct write would refuse (a folder, an unwritable file)
  // before anything is written. O_NONBLOCK: a FIFO must not hang the probe.
  const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    if (errno != ENOENT) RaiseErrno(errno, path);
  } else {
    ::close(probe);
  }
  struct stat old;
  const bool keepMode = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  const std::string temp = TempNameFor(path, static_cast<unsigned long>(getpid()));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) RaiseErrno(errno, path);
  FdGuard guard(fd);
  const auto fail = [&](int err) {
    guard.Close();
    ::unlink(temp.c_str());
    RaiseErrno(err, path);
  };
  if (keepMode && fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) fail(written < 0 ? errno : EIO);
    done += static_cast<size_t>(written);
  }
  // The data must be on the disk before the name points at it.
  if (fsync(fd) != 0) fail(errno);
  if (!guard.Close()) {
    const int err = errno;
    ::unlink(temp.c_str());
    RaiseErrno(err, path);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    RaiseErrno(err, path);
  }
}

#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>
#include <cstdint>

#include "nodes/Errors.h"
#include "nodes/FileIO.h"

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
    case ENOENT:
      RaiseFileError(!path.empty() && ParentFolderExists(path) ? FileErrorCode::FileNotFound
                                                               : FileErrorCode::PathNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: RaiseFileError(FileErrorCode::PathNotFound);
    case EMFILE:
    case ENFILE: RaiseFileError(4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: RaiseFileError(FileErrorCode::AccessDenied);
    case EBUSY:
    case ETXTBSY: RaiseFileError(FileErrorCode::SharingViolation);
    case ENOSPC:
    case EDQUOT: RaiseFileError(FileErrorCode::DiskFull);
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
  int Get() const { return Fd; }
  // Closes now; false (with errno set) when closing fails.
  bool Close() {
    const int fd = Fd;
    Fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int Fd;
};

int FdOf(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// The file a save must replace: path with every symbolic link followed, also
// a last link that points nowhere yet (the save creates its target).
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (hops == 40) RaiseErrno(ELOOP, path);
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0) RaiseErrno(errno, path);
    if (static_cast<size_t>(length) >= target.size()) RaiseErrno(ENAMETOOLONG, path);  // changed under us
    const std::string link(target.data(), static_cast<size_t>(length));
    const size_t slash = current.find_last_of('/');
    current = link[0] == '/' || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
  }
}

bool WriteAll(int fd, const std::string& bytes, int& err) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      err = written < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

// Rewrites a file that has several hard links through its own inode: a
// rename would leave the other names on the old content. The price is that
// this write is not atomic; the space is claimed first so that a full disk
// fails before the old content is touched, but a device error half-way
// leaves a mixed file.
void RewriteInPlace(const std::string& target, const std::string& path, const std::string& bytes) {
  FdGuard fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.Get() < 0) RaiseErrno(errno, path);
  if (!bytes.empty()) {
    const int err = posix_fallocate(fd.Get(), 0, static_cast<off_t>(bytes.size()));
    if (err != 0 && err != EOPNOTSUPP && err != EINVAL) RaiseErrno(err, path);
  }
  int err = 0;
  if (!WriteAll(fd.Get(), bytes, err)) RaiseErrno(err, path);
  if (ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 || fsync(fd.Get()) != 0)
    RaiseErrno(errno, path);
  if (!fd.Close()) RaiseErrno(errno, path);
}

void SyncFolderOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  FdGuard fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) fsync(fd.Get());  // best effort: the data itself is already on the disk
}

}  // namespace

FileReader::FileReader(const std::string& path) : Path(path), Handle(nullptr), Open(false) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseErrno(errno, path);
  Handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  Open = true;
  struct stat st;
  if (fstat(fd, &st) != 0) RaiseErrno(errno, path);
  if (S_ISDIR(st.st_mode)) RaiseErrno(EISDIR, path);  // Windows refuses to open a folder as a file
  if (S_ISREG(st.st_mode) && st.st_size > 0) Bytes = static_cast<uint64_t>(st.st_size);
}

FileReader::~FileReader() {
  if (Open) ::close(FdOf(Handle));
}

size_t FileReader::Read(char* buffer, size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(FdOf(Handle), buffer, capacity);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) RaiseErrno(errno, Path);
  }
}

void FileReader::Close() {
  if (!Open) return;
  Open = false;
  if (::close(FdOf(Handle)) != 0) RaiseErrno(errno, Path);
}

FileReader::FileReader(StandardInput) : Path("-"), Handle(nullptr), Open(false) {
  // A duplicate, so that closing the reader leaves descriptor 0 taken and a
  // later open cannot land on it.
  const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) RaiseErrno(errno, Path);
  Handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  Open = true;
  struct stat st;
  if (fstat(fd, &st) != 0) RaiseErrno(errno, Path);
  if (S_ISDIR(st.st_mode)) RaiseErrno(EISDIR, Path);
  if (S_ISREG(st.st_mode) && st.st_size > 0) Bytes = static_cast<uint64_t>(st.st_size);
}

namespace {

std::string IdentityOf(const struct stat& st) {
  return std::to_string(static_cast<uint64_t>(st.st_dev)) + ":" +
         std::to_string(static_cast<uint64_t>(st.st_ino));
}

std::string FolderOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// What a direct write would refuse (a folder, an unwritable file), refused
// before anything is written. O_NONBLOCK: a FIFO must not hang the probe.
// The mode test: root may open a file without write bits, but Windows
// refuses a read-only file to everyone, and so does this program.
void CheckReplaceable(const std::string& target, const std::string& path, const struct stat* old) {
  if (old && S_ISREG(old->st_mode) && (old->st_mode & 0222) == 0) RaiseErrno(EACCES, path);
  const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    if (errno != ENOENT) RaiseErrno(errno, path);
  } else {
    ::close(probe);
  }
}

}  // namespace

std::string FileReader::Identity() const {
  struct stat st;
  return Open && fstat(FdOf(Handle), &st) == 0 ? IdentityOf(st) : std::string();
}

PathFacts ExaminePath(const std::string& path) {
  PathFacts facts;
  // stat first: the kernel follows every link, also the magic ones under
  // /proc (/dev/stdout into a pipe reads "pipe:[...]", which names nothing).
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    facts.Kind = S_ISREG(st.st_mode)   ? PathKind::Regular
                 : S_ISDIR(st.st_mode) ? PathKind::Directory
                                       : PathKind::Other;
    facts.Identity = IdentityOf(st);
    return facts;
  }
  const int err = errno;
  if (err == ELOOP || err == ENAMETOOLONG) {
    facts.Fault = err == ELOOP ? PathFault::LinkLoop : PathFault::NameTooLong;
    return facts;
  }
  // Missing: a dangling link names the file a write would create.
  std::string target;
  try {
    target = FollowLinks(path);
  } catch (const NorrevikError&) {
    target = path;
  }
  struct stat folder;
  if (target.empty() || stat(FolderOf(target).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    facts.Fault = PathFault::NoFolder;
    return facts;
  }
  facts.Identity = IdentityOf(folder) + "/" + target.substr(target.find_last_of('/') + 1);
  return facts;
}

std::string StandardOutputIdentity() {
  struct stat st;
  return fstat(1, &st) == 0 ? IdentityOf(st) : std::string();
}

StagedFile::StagedFile(const std::string& path) : Path(path), Target(FollowLinks(path)) {
  struct stat old;
  const bool exists = stat(Target.c_str(), &old) == 0;
  CheckReplaceable(Target, path, exists ? &old : nullptr);
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    Temp = TempNameBeside(Target, static_cast<uint64_t>(getpid()));
    if (TempFileWatch) TempFileWatch(Temp, true);
    fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      if (TempFileWatch) TempFileWatch(Temp, false);
      if (err != EEXIST || attempt == 100) RaiseErrno(err, path);
    }
  }
  Handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  Open = Pending = true;
  if (exists && S_ISREG(old.st_mode)) {
    // The owner carries over only when the saver may give it away (root);
    // otherwise the new file is the saver's, as any new file would be.
    const int kept = fchown(fd, old.st_uid, old.st_gid);
    (void)kept;
    if (fchmod(fd, old.st_mode & 07777) != 0) {
      const int err = errno;
      Discard();
      RaiseErrno(err, path);
    }
  }
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() {
  if (Open) ::close(FdOf(Handle));
  Open = false;
  if (!Pending) return;
  Pending = false;
  ::unlink(Temp.c_str());
  if (TempFileWatch) TempFileWatch(Temp, false);
}

void StagedFile::Append(const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t written = ::write(FdOf(Handle), data + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int err = written < 0 ? errno : EIO;
      Discard();
      RaiseErrno(err, Path);
    }
    done += static_cast<size_t>(written);
  }
}

void StagedFile::Finish() {
  // The data must be on the disk before the name points at it.
  const int fd = FdOf(Handle);
  Open = false;
  if (fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    Discard();
    RaiseErrno(err, Path);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    Discard();
    RaiseErrno(err, Path);
  }
}

void StagedFile::Commit() {
  if (::rename(Temp.c_str(), Target.c_str()) != 0) {
    const int err = errno;
    Discard();
    RaiseErrno(err, Path);
  }
  Pending = false;
  if (TempFileWatch) TempFileWatch(Temp, false);
  SyncFolderOf(Target);
}

void WriteToDevice(const std::string& path, const std::string& bytes) {
  // No O_CREAT and no O_TRUNC: the target exists and is no regular file.
  FdGuard fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.Get() < 0) RaiseErrno(errno, path);
  int err = 0;
  if (!WriteAll(fd.Get(), bytes, err)) RaiseErrno(err, path);
  if (!fd.Close()) RaiseErrno(errno, path);
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string target = FollowLinks(path);
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink > 1) {
    CheckReplaceable(target, path, &old);
    return RewriteInPlace(target, path, bytes);
  }
  StagedFile file(path);
  file.Append(bytes.data(), bytes.size());
  file.Finish();
  file.Commit();
}

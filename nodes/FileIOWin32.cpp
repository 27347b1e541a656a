#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "nodes/Errors.h"
#include "nodes/FileIO.h"

namespace {

class HandleGuard {
 public:
  explicit HandleGuard(HANDLE h) : H(h) {}
  ~HandleGuard() {
    if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
  }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  HANDLE Get() const { return H; }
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

// The file a save must replace: the final path of what path names, so that
// a symbolic link keeps pointing at the file and that file is the one
// replaced. A missing file is its own target.
std::string FinalPathOf(const std::string& path) {
  const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  HandleGuard guard(h);
  std::vector<char> name(MAX_PATH + 1);
  DWORD length = GetFinalPathNameByHandleA(h, name.data(), static_cast<DWORD>(name.size()), 0);
  if (length >= name.size()) {
    name.resize(length + 1);
    length = GetFinalPathNameByHandleA(h, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  if (length == 0 || length >= name.size()) return path;
  return std::string(name.data(), length);
}

bool WriteAll(HANDLE h, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data + done, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

// Several hard links: a rename would leave the other names on the old
// content, so the file is rewritten through its own handle. Not atomic: the
// size is claimed first so that a full disk fails before the old content is
// touched, but a device error half-way leaves a mixed file.
void RewriteInPlace(HANDLE h, const std::string& bytes) {
  LARGE_INTEGER size;
  size.QuadPart = static_cast<LONGLONG>(bytes.size());
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(h, size, nullptr, FILE_BEGIN) || !SetEndOfFile(h) ||
      !SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !WriteAll(h, bytes.data(), bytes.size()) ||
      !FlushFileBuffers(h))
    RaiseLastError();
}

}  // namespace

FileReader::FileReader(const std::string& path) : Path(path), Handle(nullptr), Open(false) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  Handle = h;
  Open = true;
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) Bytes = static_cast<uint64_t>(size.QuadPart);
}

FileReader::~FileReader() {
  if (Open) CloseHandle(static_cast<HANDLE>(Handle));
}

size_t FileReader::Read(char* buffer, size_t capacity) {
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(std::min<size_t>(capacity, 1u << 30));
  if (!ReadFile(static_cast<HANDLE>(Handle), buffer, ask, &got, nullptr)) RaiseLastError();
  return got;
}

void FileReader::Close() {
  if (!Open) return;
  Open = false;
  if (!CloseHandle(static_cast<HANDLE>(Handle))) RaiseLastError();
}

FileReader::FileReader(StandardInput) : Path("-"), Handle(nullptr), Open(false) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(), &h, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    RaiseLastError();
  Handle = h;
  Open = true;
  LARGE_INTEGER size;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart > 0)
    Bytes = static_cast<uint64_t>(size.QuadPart);
}

namespace {

// Volume and file id of an open disk file; empty for anything else.
std::string IdentityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) return std::string();
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// What a direct write would refuse for a read-only file, a folder or a file
// another program holds without sharing, refused before writing; the
// attributes an existing file's replacement keeps, and its link count.
DWORD CheckReplaceable(const std::string& target, DWORD& links) {
  links = 1;
  const HANDLE probe = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) RaiseFileError(static_cast<int>(code));
    return 0;
  }
  HandleGuard guard(probe);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(probe, &info)) return 0;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) RaiseFileError(ERROR_ACCESS_DENIED);
  links = info.nNumberOfLinks;
  return info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
}

}  // namespace

std::string FileReader::Identity() const {
  return Open ? IdentityOf(static_cast<HANDLE>(Handle)) : std::string();
}

PathFacts ExaminePath(const std::string& path) {
  PathFacts facts;
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // CON opens only for reading or writing (it becomes CONIN$ or CONOUT$).
  if (h == INVALID_HANDLE_VALUE)
    h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    HandleGuard guard(h);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
      facts.Kind = PathKind::Other;  // NUL, CON, a pipe
      facts.Identity = "device:" + Lower(path);
      return facts;
    }
    facts.Kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::Regular;
    facts.Identity = IdentityOf(h);
    return facts;
  }
  // Missing: the folder must be there; the full path, in one case, names it.
  std::vector<char> full(MAX_PATH + 1);
  DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  const std::string name(full.data(), length < full.size() ? length : 0);
  if (name.compare(0, 4, "\\\\.\\") == 0) {
    // A device name (CON without a console, COM9): not a file in a folder;
    // writing to it reports what is wrong.
    facts.Kind = PathKind::Other;
    facts.Identity = "device:" + Lower(name);
    return facts;
  }
  const size_t separator = name.find_last_of("\\/");
  const DWORD folder = separator == std::string::npos
                           ? INVALID_FILE_ATTRIBUTES
                           : GetFileAttributesA(name.substr(0, separator + 1).c_str());
  if (name.empty() || folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY)) {
    facts.Fault = PathFault::NoFolder;
    return facts;
  }
  facts.Identity = Lower(name);
  return facts;
}

std::string StandardOutputIdentity() { return IdentityOf(GetStdHandle(STD_OUTPUT_HANDLE)); }

StagedFile::StagedFile(const std::string& path) : Path(path), Target(FinalPathOf(path)) {
  DWORD links = 1;
  const DWORD attributes = CheckReplaceable(Target, links);
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
    Temp = TempNameBeside(Target, GetCurrentProcessId());
    if (TempFileWatch) TempFileWatch(Temp, true);
    // FILE_SHARE_DELETE: a console control handler may delete the file
    // while this handle is open (it goes when the process ends).
    h = CreateFileA(Temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (TempFileWatch) TempFileWatch(Temp, false);
      if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == 100)
        RaiseFileError(static_cast<int>(code));
    }
  }
  Handle = h;
  Open = Pending = true;
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() {
  if (Open) CloseHandle(static_cast<HANDLE>(Handle));
  Open = false;
  if (!Pending) return;
  Pending = false;
  DeleteFileA(Temp.c_str());
  if (TempFileWatch) TempFileWatch(Temp, false);
}

void StagedFile::Append(const char* data, size_t size) {
  if (!WriteAll(static_cast<HANDLE>(Handle), data, size)) {
    const DWORD code = GetLastError();
    Discard();
    RaiseFileError(static_cast<int>(code));
  }
}

void StagedFile::Finish() {
  const HANDLE h = static_cast<HANDLE>(Handle);
  Open = false;
  if (!FlushFileBuffers(h)) {
    const DWORD code = GetLastError();
    CloseHandle(h);
    Discard();
    RaiseFileError(static_cast<int>(code));
  }
  if (!CloseHandle(h)) {
    const DWORD code = GetLastError();
    Discard();
    RaiseFileError(static_cast<int>(code));
  }
}

void StagedFile::Commit() {
  if (!MoveFileExA(Temp.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    Discard();
    RaiseFileError(static_cast<int>(code));
  }
  Pending = false;
  if (TempFileWatch) TempFileWatch(Temp, false);
}

void WriteToDevice(const std::string& path, const std::string& bytes) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  HandleGuard guard(h);
  if (!WriteAll(h, bytes.data(), bytes.size())) RaiseLastError();
  if (!guard.Close()) RaiseLastError();
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string target = FinalPathOf(path);
  DWORD links = 1;
  CheckReplaceable(target, links);
  if (links > 1) {
    // Several hard links: rewritten through the file's own handle.
    const HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) RaiseLastError();
    HandleGuard guard(h);
    RewriteInPlace(h, bytes);
    if (!guard.Close()) RaiseLastError();
    return;
  }
  StagedFile file(path);
  file.Append(bytes.data(), bytes.size());
  file.Finish();
  file.Commit();
}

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

bool WriteAll(HANDLE h, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) return false;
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
      !SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !WriteAll(h, bytes) || !FlushFileBuffers(h))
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

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string target = FinalPathOf(path);
  // A direct write would be refused for a read-only file, a folder or a file
  // another program holds without sharing; refuse the same before writing.
  const HANDLE probe = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD attributes = 0;
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) RaiseFileError(static_cast<int>(code));
  } else {
    HandleGuard guard(probe);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(probe, &info)) {
      if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) RaiseFileError(ERROR_ACCESS_DENIED);
      if (info.nNumberOfLinks > 1) {
        RewriteInPlace(probe, bytes);
        if (!guard.Close()) RaiseLastError();
        return;
      }
      attributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    }
  }

  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TempNameBeside(target, GetCurrentProcessId());
    h = CreateFileA(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == 100)
        RaiseFileError(static_cast<int>(code));
    }
  }
  HandleGuard guard(h);
  const auto fail = [&]() {
    const DWORD code = GetLastError();
    guard.Close();
    DeleteFileA(temp.c_str());
    RaiseFileError(static_cast<int>(code));
  };
  if (!WriteAll(h, bytes)) fail();
  if (!FlushFileBuffers(h)) fail();
  if (!guard.Close()) {
    const DWORD code = GetLastError();
    DeleteFileA(temp.c_str());
    RaiseFileError(static_cast<int>(code));
  }
  if (!MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    DeleteFileA(temp.c_str());
    RaiseFileError(static_cast<int>(code));
  }
}

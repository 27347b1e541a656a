#include "app/route/Signals.h"

#include <cstddef>
#include <cstring>

#include "nodes/FileIO.h"

namespace {

// Slots filled before the file is created and emptied after it is gone, so
// that a handler only ever sees whole paths: Busy is set after the copy and
// cleared before the slot is reused.
constexpr int Slots = 8;
constexpr std::size_t PathBytes = 4096;
char Paths[Slots][PathBytes];
std::atomic<bool> Busy[Slots];

std::atomic<bool> Allowed{false};
std::atomic<bool> Stop{false};

}  // namespace

void AllowStop(bool allowed) { Allowed.store(allowed); }

const std::atomic<bool>* StopFlag() { return &Stop; }

void WatchTempFile(const std::string& path, bool held) {
  if (path.size() >= PathBytes) return;
  for (int i = 0; i < Slots; ++i) {
    if (held && !Busy[i].load()) {
      std::memcpy(Paths[i], path.c_str(), path.size() + 1);
      Busy[i].store(true);
      return;
    }
    if (!held && Busy[i].load() && path == Paths[i]) {
      Busy[i].store(false);
      return;
    }
  }
}

namespace signals {

void RemoveWatchedFiles() {
  for (int i = 0; i < Slots; ++i)
    if (Busy[i].exchange(false)) RemoveFileNow(Paths[i]);
}

bool TakeAsStop() { return Allowed.load() && !Stop.exchange(true); }

}  // namespace signals

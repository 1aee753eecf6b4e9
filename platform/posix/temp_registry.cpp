#include "temp_registry.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace vidmend {
namespace {

// A copy pass has one copy open at a time; a few more slots leave room for a
// front end that runs passes side by side.
constexpr int kSlots = 8;

enum SlotState : int { kFree, kFilling, kHeld };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

volatile std::sig_atomic_t stopFlag = 0;
Slot slots[kSlots];

}  // namespace

volatile std::sig_atomic_t& StopFlag() noexcept { return stopFlag; }

void RemovePendingTemporaries() noexcept {
  for (Slot& slot : slots) {
    if (slot.state.load() == kHeld) unlink(slot.path);
  }
}

int RememberTemporary(const char* path) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path, length + 1);
    slots[i].state.store(kHeld);
    return i;
  }
  return -1;
}

void ForgetTemporary(int slot) noexcept {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree);
}

}  // namespace vidmend

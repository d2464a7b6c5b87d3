// ZTStaticLock: the library's process-wide locks (the string lock and the
// factory's two locks), usable before any static object of the program is
// constructed and after its exit routine has run.
//
// A lock's exit routine runs at program end before some of the library's
// static objects are gone, and those still take the lock afterwards; so the
// exit routine only marks the lock as ended and the next entry starts it
// again. The mutex itself is never destroyed.
#ifndef ZT_ZTLOCK_H
#define ZT_ZTLOCK_H

#include <atomic>
#include <cstdint>
#include <mutex>

class ZTStaticLock {
 public:
  constexpr ZTStaticLock() = default;
  ZTStaticLock(const ZTStaticLock &) = delete;
  ZTStaticLock &operator=(const ZTStaticLock &) = delete;

  // Takes the lock (not re-entrant), starting it again first when its exit
  // routine has run.
  void enter();
  void leave();
  // The exit routine: the lock counts as ended until its next entry.
  void exitRoutine();
  // Whether the lock has been entered since the program started or since its
  // exit routine last ran.
  bool started() const { return started_.load(std::memory_order_acquire) != 0; }

 private:
  union Never {
    constexpr Never() : mutex() {}
    ~Never() {}
    std::mutex mutex;
  } storage_;
  std::atomic<uint32_t> started_{0};
};

// Holds a ZTStaticLock for a scope.
class ZTLockHold {
 public:
  explicit ZTLockHold(ZTStaticLock &lock) : lock_(lock) { lock_.enter(); }
  ~ZTLockHold() { lock_.leave(); }
  ZTLockHold(const ZTLockHold &) = delete;
  ZTLockHold &operator=(const ZTLockHold &) = delete;

 private:
  ZTStaticLock &lock_;
};

// The two locked counter operations: increment under the lock; decrement
// under the lock and return the value it had before.
void ztLockedIncrement(uint32_t &value, ZTStaticLock &lock);
uint32_t ztLockedDecrement(uint32_t &value, ZTStaticLock &lock);

#endif

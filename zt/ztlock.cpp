// The static locks and the locked counter operations over them.
#include "zt/ztlock.h"

void ZTStaticLock::enter() {
  storage_.mutex.lock();
  started_.store(1, std::memory_order_release);
}

void ZTStaticLock::leave() {
  storage_.mutex.unlock();
}

void ZTStaticLock::exitRoutine() {
  started_.store(0, std::memory_order_release);
}

void ztLockedIncrement(uint32_t &value, ZTStaticLock &lock) {
  const ZTLockHold hold(lock);
  ++value;
}

uint32_t ztLockedDecrement(uint32_t &value, ZTStaticLock &lock) {
  const ZTLockHold hold(lock);
  return value--;
}

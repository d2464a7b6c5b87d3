// What the platform layer derives from its settings and the environment may
// be kept between calls: every change made through the layer
// (plat_setting_set, SetEnvironmentVariableA) moves this count on, so a kept
// value is good while the count it was read under still holds. Changes made
// behind the layer's back (setenv) are not seen until the next such change.
#ifndef PLATFORM_INTERNAL_SETTINGS_H
#define PLATFORM_INTERNAL_SETTINGS_H

#include <atomic>
#include <cstdint>

namespace plat {

uint64_t settings_generation();
void settings_changed();

// A small value kept with the count it was read under, in one word so that
// any thread may read and refresh it without a lock. value_of must give at
// most 32 bits.
template <class F>
uint32_t kept_setting(std::atomic<uint64_t> &slot, F &&value_of) {
  const uint64_t generation = settings_generation();
  const uint64_t seen = slot.load(std::memory_order_acquire);
  // The count is kept plus one so that a slot of 0 is never taken as read.
  if ((seen >> 32) == ((generation + 1) & 0xFFFFFFFFu)) return static_cast<uint32_t>(seen);
  const uint32_t value = value_of();
  slot.store((((generation + 1) & 0xFFFFFFFFu) << 32) | value, std::memory_order_release);
  return value;
}

}  // namespace plat

#endif

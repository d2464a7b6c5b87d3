// Process-wide settings of the platform layer: an override table set by the
// program or its tests, falling back to PLATFORM_<NAME> environment variables.
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/internal/settings.h"
#include "platform/plat.h"

namespace {

std::mutex &settings_lock() {
  static std::mutex m;
  return m;
}

// Values live in the map's nodes, so the text of a setting stays put until
// that setting is changed.
std::map<std::string, std::string> &settings() {
  static std::map<std::string, std::string> table;
  return table;
}

std::atomic<uint64_t> &generation() {
  static std::atomic<uint64_t> count{0};
  return count;
}

}  // namespace

namespace plat {

uint64_t settings_generation() { return generation().load(std::memory_order_acquire); }

void settings_changed() { generation().fetch_add(1, std::memory_order_acq_rel); }

}  // namespace plat

const char *plat_setting_get(const char *name, const char *def) {
  if (name == nullptr) return def;
  {
    std::lock_guard<std::mutex> guard(settings_lock());
    auto it = settings().find(name);
    if (it != settings().end()) return it->second.c_str();
  }
  std::string var = std::string("PLATFORM_") + name;
  const char *env = std::getenv(var.c_str());
  return env != nullptr ? env : def;
}

long plat_setting_int(const char *name, long def) {
  const char *text = plat_setting_get(name, nullptr);
  if (text == nullptr || *text == '\0') return def;
  char *end = nullptr;
  long value = std::strtol(text, &end, 10);
  return (end != nullptr && *end == '\0') ? value : def;
}

void plat_setting_set(const char *name, const char *value) {
  if (name == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(settings_lock());
    if (value == nullptr)
      settings().erase(name);
    else
      settings()[name] = value;
  }
  plat::settings_changed();
}

// The registry over files of the user's configuration directory (the store
// and its format are described in platform/winreg.h): the open-key handles,
// the reading and writing of one root's file under the store's lock, and
// the five calls. A call reads the whole file, works on it in memory and,
// when it changed something, writes it whole again; the files are small and
// this keeps every program that shares the store in step without a daemon.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat.h"
#include "platform/winreg.h"

namespace {

// A store file larger than this is refused rather than read into memory.
constexpr off_t kMaxStoreBytes = 64L * 1024 * 1024;
constexpr const char *kFormatLine = "PONTAL313 REGISTRY 1";

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct Key {
  std::vector<std::string> path;  // key names below the root, as created
  std::string key_class;
  std::vector<Value> values;
};

// One root's keys, in the order they were created.
using Hive = std::vector<Key>;

struct Root {
  HKEY handle;
  const char *file;  // the store file's name, without the folder
};

const Root kRoots[] = {
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE.reg"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER.reg"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG.reg"},
};

struct OpenKey {
  const Root *root;
  std::vector<std::string> path;
  REGSAM access;
};

std::mutex &handles_lock() {
  static std::mutex m;
  return m;
}

// Never destroyed: threads still running as the process exits (the RPC
// runtime's, reading its settings) may open keys after the statics' end.
std::map<uintptr_t, OpenKey> &handles() {
  static auto &table = *new std::map<uintptr_t, OpenKey>;
  return table;
}

// Handle numbers grow from here and stay below the root keys' numbers; a
// closed handle's number is not given out again until the numbers wrap, so
// a stale handle is refused.
constexpr uintptr_t kFirstHandle = 0x100;
constexpr uintptr_t kLastHandle = 0x7FFFFFFF;
uintptr_t next_handle = kFirstHandle;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool same_path(const std::vector<std::string> &a, const std::vector<std::string> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_name(a[i], b[i])) return false;
  return true;
}

// Splits a key path at its backslashes; nothing when a component is empty.
std::optional<std::vector<std::string>> split_path(const char *sub) {
  std::vector<std::string> out;
  if (sub == nullptr || *sub == '\0') return out;
  std::string_view rest(sub);
  while (true) {
    size_t cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    if (part.empty()) return std::nullopt;
    out.emplace_back(part);
    if (cut == std::string_view::npos) return out;
    rest.remove_prefix(cut + 1);
  }
}

const Root *find_root(HKEY key) {
  for (const Root &root : kRoots)
    if (root.handle == key) return &root;
  return nullptr;
}

// The key a handle stands for: a root key, or an open handle's key.
std::optional<OpenKey> resolve(HKEY key) {
  if (const Root *root = find_root(key)) return OpenKey{root, {}, KEY_ALL_ACCESS};
  std::lock_guard<std::mutex> guard(handles_lock());
  auto it = handles().find(reinterpret_cast<uintptr_t>(key));
  if (it == handles().end()) return std::nullopt;
  return it->second;
}

HKEY add_handle(OpenKey key) {
  std::lock_guard<std::mutex> guard(handles_lock());
  while (handles().count(next_handle) != 0)
    next_handle = next_handle >= kLastHandle ? kFirstHandle : next_handle + 1;
  uintptr_t number = next_handle;
  next_handle = next_handle >= kLastHandle ? kFirstHandle : next_handle + 1;
  handles().emplace(number, std::move(key));
  return reinterpret_cast<HKEY>(number);
}

// ---- The store's folder and lock ----

std::optional<std::string> store_folder() {
  const char *xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pontal313/registry";
  const char *home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/pontal313/registry";
  return std::nullopt;
}

bool make_folders(const std::string &folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Holds the store's lock file locked (shared or exclusive) while it lives.
class StoreLock {
 public:
  StoreLock(const std::string &folder, bool exclusive) {
    std::string path = folder + "/registry.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreLock(const StoreLock &) = delete;
  StoreLock &operator=(const StoreLock &) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// ---- The file format ----

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void put_text(std::string &out, std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '%') {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void put_hex(std::string &out, std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
}

std::string format_hive(const Hive &hive) {
  std::string out = kFormatLine;
  out += '\n';
  for (const Key &key : hive) {
    std::string path;
    for (size_t i = 0; i < key.path.size(); ++i) {
      if (i != 0) path += '\\';
      path += key.path[i];
    }
    out += "key ";
    put_text(out, path);
    out += " class ";
    put_text(out, key.key_class);
    out += '\n';
    for (const Value &value : key.values) {
      out += "value ";
      put_text(out, value.name);
      out += " type " + std::to_string(value.type) + " data ";
      put_hex(out, value.data);
      out += '\n';
    }
  }
  return out;
}

// Reads one line of the store, token by token; every read is checked
// against the line's end.
class LineCursor {
 public:
  explicit LineCursor(std::string_view line) : line_(line) {}

  bool word(std::string_view expected) {
    if (line_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return at_ == line_.size() || take(' ');
  }

  std::optional<std::string> text() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < line_.size() && line_[at_] != '"') {
      char c = line_[at_++];
      if (c == '%') {
        if (at_ + 2 > line_.size()) return std::nullopt;
        int hi = hex_digit(line_[at_]), lo = hex_digit(line_[at_ + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        at_ += 2;
      } else {
        out += c;
      }
    }
    if (!take('"')) return std::nullopt;
    if (at_ < line_.size() && !take(' ')) return std::nullopt;
    return out;
  }

  std::optional<DWORD> number() {
    uint64_t value = 0;
    size_t start = at_;
    while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9') {
      value = value * 10 + static_cast<uint64_t>(line_[at_++] - '0');
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (at_ == start) return std::nullopt;
    if (at_ < line_.size() && !take(' ')) return std::nullopt;
    return static_cast<DWORD>(value);
  }

  // The rest of the line as hexadecimal byte pairs.
  std::optional<std::string> hex_rest() {
    std::string out;
    if ((line_.size() - at_) % 2 != 0) return std::nullopt;
    for (; at_ < line_.size(); at_ += 2) {
      int hi = hex_digit(line_[at_]), lo = hex_digit(line_[at_ + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
    }
    return out;
  }

  bool at_end() const { return at_ == line_.size(); }

 private:
  bool take(char c) {
    if (at_ >= line_.size() || line_[at_] != c) return false;
    ++at_;
    return true;
  }

  std::string_view line_;
  size_t at_ = 0;
};

std::optional<Hive> parse_hive(std::string_view file) {
  Hive hive;
  bool first = true;
  while (!file.empty()) {
    size_t end = file.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = file.substr(0, end);
    file.remove_prefix(end + 1);
    if (first) {
      if (line != kFormatLine) return std::nullopt;
      first = false;
      continue;
    }
    LineCursor cursor(line);
    if (cursor.word("key")) {
      auto path = cursor.text();
      if (!path || !cursor.word("class")) return std::nullopt;
      auto key_class = cursor.text();
      if (!key_class || !cursor.at_end()) return std::nullopt;
      auto parts = split_path(path->c_str());
      if (!parts || parts->empty()) return std::nullopt;
      for (const Key &other : hive)
        if (same_path(other.path, *parts)) return std::nullopt;
      hive.push_back(Key{std::move(*parts), std::move(*key_class), {}});
    } else if (cursor.word("value")) {
      if (hive.empty()) return std::nullopt;
      auto name = cursor.text();
      if (!name || !cursor.word("type")) return std::nullopt;
      auto type = cursor.number();
      if (!type || !cursor.word("data")) return std::nullopt;
      auto data = cursor.hex_rest();
      if (!data) return std::nullopt;
      if (data->size() > 0xFFFFFFFFu) return std::nullopt;
      hive.back().values.push_back(Value{std::move(*name), *type, std::move(*data)});
    } else {
      return std::nullopt;
    }
  }
  return hive;
}

// Reads a root's file; an absent file (or store) is an empty root.
LONG read_hive(const std::string &folder, const Root &root, Hive &hive) {
  std::string path = folder + "/" + root.file;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    hive.clear();
    return errno == ENOENT ? ERROR_SUCCESS : ERROR_CANTREAD;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size > kMaxStoreBytes) {
    ::close(fd);
    return ERROR_REGISTRY_CORRUPT;
  }
  std::string text;
  char buffer[8192];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return ERROR_CANTREAD;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    if (static_cast<off_t>(text.size()) > kMaxStoreBytes) {
      ::close(fd);
      return ERROR_REGISTRY_CORRUPT;
    }
  }
  ::close(fd);
  auto parsed = parse_hive(text);
  if (!parsed) return ERROR_REGISTRY_CORRUPT;
  hive = std::move(*parsed);
  return ERROR_SUCCESS;
}

bool write_all(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

LONG write_hive(const std::string &folder, const Root &root, const Hive &hive) {
  // A file the reader refuses for its size would make the whole root
  // unreadable, and unwritable, from the next call on.
  std::string text = format_hive(hive);
  if (static_cast<off_t>(text.size()) > kMaxStoreBytes) return ERROR_CANTWRITE;
  std::string path = folder + "/" + root.file;
  std::string temporary = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return ERROR_CANTWRITE;
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

Key *find_key(Hive &hive, const std::vector<std::string> &path) {
  for (Key &key : hive)
    if (same_path(key.path, path)) return &key;
  return nullptr;
}

bool key_exists(Hive &hive, const std::vector<std::string> &path) {
  return path.empty() || find_key(hive, path) != nullptr;
}

std::vector<std::string> joined(const std::vector<std::string> &base,
                                const std::vector<std::string> &sub) {
  std::vector<std::string> out = base;
  out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

// Runs work on the hive of key's root under the store's lock; writes the
// hive back when work says it changed it.
template <typename Work>
LONG with_hive(const Root &root, bool for_change, Work work) {
  auto folder = store_folder();
  if (!folder) {
    if (for_change) return ERROR_CANTWRITE;
    Hive empty;
    bool changed = false;
    return work(empty, changed);
  }
  if (for_change && !make_folders(*folder)) return ERROR_CANTWRITE;
  struct stat st;
  if (!for_change && ::stat(folder->c_str(), &st) != 0) {
    Hive empty;
    bool changed = false;
    return work(empty, changed);
  }
  StoreLock lock(*folder, for_change);
  if (!lock.held()) return for_change ? ERROR_CANTWRITE : ERROR_CANTREAD;
  Hive hive;
  LONG rc = read_hive(*folder, root, hive);
  if (rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  rc = work(hive, changed);
  if (rc == ERROR_SUCCESS && changed) rc = write_hive(*folder, root, hive);
  return rc;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD /*options*/, REGSAM access, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto base = resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  auto parts = split_path(sub);
  if (!parts) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> path = joined(base->path, *parts);
  LONG rc = with_hive(*base->root, false, [&](Hive &hive, bool &) -> LONG {
    return key_exists(hive, path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (rc == ERROR_SUCCESS) *result = add_handle(OpenKey{base->root, std::move(path), access});
  return rc;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD /*reserved*/, LPSTR key_class, DWORD /*options*/,
                     REGSAM access, LPSECURITY_ATTRIBUTES /*security*/, PHKEY result,
                     LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto base = resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  auto parts = split_path(sub);
  if (!parts) return ERROR_BAD_PATHNAME;
  std::vector<std::string> path = joined(base->path, *parts);
  DWORD how = REG_OPENED_EXISTING_KEY;
  LONG rc = with_hive(*base->root, true, [&](Hive &hive, bool &changed) -> LONG {
    if (!key_exists(hive, base->path)) return ERROR_KEY_DELETED;
    for (size_t depth = 1; depth <= path.size(); ++depth) {
      std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<long>(depth));
      if (find_key(hive, prefix) != nullptr) continue;
      hive.push_back(Key{std::move(prefix), key_class != nullptr ? key_class : "", {}});
      changed = true;
      how = REG_CREATED_NEW_KEY;
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition != nullptr) *disposition = how;
  *result = add_handle(OpenKey{base->root, std::move(path), access});
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
  auto open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  std::string_view wanted = name != nullptr ? name : "";
  return with_hive(*open->root, false, [&](Hive &hive, bool &) -> LONG {
    if (!key_exists(hive, open->path)) return ERROR_KEY_DELETED;
    Key *found = find_key(hive, open->path);
    if (found == nullptr) return ERROR_FILE_NOT_FOUND;  // a root key holds no values
    for (const Value &value : found->values) {
      if (!same_name(value.name, wanted)) continue;
      if (type != nullptr) *type = value.type;
      auto length = static_cast<DWORD>(value.data.size());
      if (data != nullptr) {
        if (length > *size) {
          *size = length;
          return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), length);
      }
      if (size != nullptr) *size = length;
      return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE *data,
                    DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  auto open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (open->path.empty()) return ERROR_ACCESS_DENIED;  // the root keys hold no values
  std::string wanted = name != nullptr ? name : "";
  std::string bytes(reinterpret_cast<const char *>(data), data != nullptr ? size : 0);
  return with_hive(*open->root, true, [&](Hive &hive, bool &changed) -> LONG {
    Key *found = find_key(hive, open->path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    changed = true;
    for (Value &value : found->values) {
      if (!same_name(value.name, wanted)) continue;
      value = Value{wanted, type, bytes};
      return ERROR_SUCCESS;
    }
    found->values.push_back(Value{wanted, type, bytes});
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  if (find_root(key) != nullptr) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> guard(handles_lock());
  return handles().erase(reinterpret_cast<uintptr_t>(key)) != 0 ? ERROR_SUCCESS
                                                                : ERROR_INVALID_HANDLE;
}

UINT plat_reg_open_keys(void) {
  std::lock_guard<std::mutex> guard(handles_lock());
  return static_cast<UINT>(handles().size());
}

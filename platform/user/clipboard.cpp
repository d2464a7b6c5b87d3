// The clipboard: opening and closing by one window at a time, ownership,
// data by format (global memory, GDI objects and metafiles, freed by the
// clipboard when it is emptied), delayed rendering through WM_RENDERFORMAT,
// the text formats made from one another on request, and registered
// formats. With an X display the text goes out as the CLIPBOARD selection
// when this process fills the clipboard, and the selection of another X
// client is read in when the clipboard is opened (clipboard_x11.cpp).
#include "platform/user/clipboard.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/codepage.h"
#include "platform/user/user.h"
#include "platform/wingdi.h"

namespace plat::user {

namespace {

struct Entry {
  UINT format = 0;
  HANDLE data = nullptr;  // null: the owner renders it on request
  bool made = false;      // made here from another text format
};

struct Clipboard {
  std::recursive_mutex lock;
  bool open = false;
  DWORD open_thread = 0;
  HWND open_window = nullptr;
  bool emptied = false;  // EmptyClipboard ran since the clipboard was opened
  HWND owner = nullptr;
  std::vector<Entry> entries;
  std::vector<std::string> names;  // registered formats from 0xC000
  int rendering = 0;               // WM_RENDERFORMAT calls in progress
};

Clipboard &board() {
  static Clipboard c;
  return c;
}

bool is_gdi_format(UINT f) {
  return f == CF_BITMAP || f == CF_DSPBITMAP || f == CF_PALETTE || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

void free_data(UINT format, HANDLE data) {
  if (data == nullptr) return;
  if (is_gdi_format(format)) {
    DeleteObject(data);
  } else if (format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT) {
    if (auto *mfp = static_cast<METAFILEPICT *>(GlobalLock(data))) {
      if (mfp->hMF != nullptr) DeleteMetaFile(mfp->hMF);
      GlobalUnlock(data);
    }
    GlobalFree(data);
  } else if (format == CF_ENHMETAFILE || format == CF_DSPENHMETAFILE) {
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
  } else if (format == CF_OWNERDISPLAY || (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST)) {
    // The owner keeps these.
  } else {
    GlobalFree(data);
  }
}

void clear_entries(Clipboard &c) {
  std::vector<Entry> old;
  old.swap(c.entries);
  for (const Entry &e : old) free_data(e.format, e.data);
}

Entry *entry_of(Clipboard &c, UINT format) {
  for (Entry &e : c.entries)
    if (e.format == format) return &e;
  return nullptr;
}

bool opened_here(const Clipboard &c) { return c.open && c.open_thread == GetCurrentThreadId(); }

// Appends code point u to out as UTF-8.
void put_utf8(uint32_t u, std::string &out) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The bytes of a global block holding a zero-terminated text (the block's
// size bounds the text, whatever the terminator).
std::string block_text(HANDLE data, size_t unit) {
  std::string out;
  SIZE_T size = GlobalSize(data);
  const auto *p = static_cast<const uint8_t *>(GlobalLock(data));
  if (p == nullptr) return out;
  if (unit == 1) {
    size_t n = strnlen(reinterpret_cast<const char *>(p), size);
    out.assign(reinterpret_cast<const char *>(p), n);
  } else {
    // Wide text: UTF-16 units, kept as UTF-8 here.
    for (size_t i = 0; i + 1 < size; i += 2) {
      uint32_t u = p[i] | (p[i + 1] << 8);
      if (u == 0) break;
      if (u >= 0xD800 && u < 0xDC00 && i + 3 < size) {
        uint32_t lo = p[i + 2] | (p[i + 3] << 8);
        if (lo >= 0xDC00 && lo < 0xE000) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      put_utf8(u, out);
    }
  }
  GlobalUnlock(data);
  return out;
}

HANDLE text_block(const std::string &text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  if (h == nullptr) return nullptr;
  auto *p = static_cast<char *>(GlobalLock(h));
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  return h;
}

HANDLE wide_block(const std::string &utf8) {
  std::vector<uint16_t> units;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t u = '?';
    size_t n = 1;
    if (c < 0x80) {
      u = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      u = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      n = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      u = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      n = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      u = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
      n = 4;
    }
    i += n;
    if (u >= 0x10000) {
      u -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (u >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (u & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(u));
    }
  }
  units.push_back(0);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, units.size() * 2);
  if (h == nullptr) return nullptr;
  auto *p = static_cast<uint8_t *>(GlobalLock(h));
  for (size_t i = 0; i < units.size(); ++i) {
    p[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
    p[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
  }
  GlobalUnlock(h);
  return h;
}

// The clipboard's text as UTF-8, from whichever text format it holds;
// false when it holds none with data.
bool text_of(Clipboard &c, std::string *utf8) {
  if (Entry *e = entry_of(c, CF_UNICODETEXT); e != nullptr && e->data != nullptr && !e->made) {
    *utf8 = block_text(e->data, 2);
    return true;
  }
  for (UINT f : {CF_TEXT, CF_OEMTEXT}) {
    Entry *e = entry_of(c, f);
    if (e != nullptr && e->data != nullptr && !e->made) {
      *utf8 = ansi_to_utf8(block_text(e->data, 1));
      return true;
    }
  }
  return false;
}

bool is_text_format(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }

bool has_text(Clipboard &c) {
  for (const Entry &e : c.entries)
    if (is_text_format(e.format)) return true;
  return false;
}

// Makes a missing text format from one the clipboard holds.
HANDLE make_text(Clipboard &c, UINT format) {
  std::string utf8;
  if (!text_of(c, &utf8)) return nullptr;
  HANDLE h = format == CF_UNICODETEXT ? wide_block(utf8) : text_block(utf8_to_ansi(utf8));
  if (h != nullptr) c.entries.push_back(Entry{format, h, true});
  return h;
}

// Another X client's selection, when it owns one, replaces what the
// clipboard held.
void refresh_from_x(Clipboard &c) {
  if (!x11_clipboard_present() || x11_clipboard_owned()) return;
  std::string utf8;
  if (!x11_clipboard_fetch(&utf8)) return;
  std::string current;
  if (text_of(c, &current) && current == utf8) return;
  clear_entries(c);
  c.owner = nullptr;
  if (HANDLE h = text_block(utf8_to_ansi(utf8))) c.entries.push_back(Entry{CF_TEXT, h, false});
}

}  // namespace

std::string ansi_to_utf8(const std::string &ansi, uint32_t mark) {
  std::string out;
  for (const plat::gdi::CodeChar &c : plat::gdi::decode_ansi(ansi.data(), ansi.size()))
    put_utf8(c.code == 0xFFFD ? mark : c.code, out);
  return out;
}

std::string utf8_to_ansi(const std::string &utf8) {
  iconv_t cd = iconv_open(GetACP() == 932 ? "CP932" : "CP1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  std::string in = utf8;
  char *inp = in.data();
  size_t inleft = in.size();
  char buffer[256];
  while (inleft > 0) {
    char *outp = buffer;
    size_t outleft = sizeof buffer;
    size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(buffer, static_cast<size_t>(outp - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // A character the code page lacks (or a broken sequence) becomes '?'.
      out += '?';
      do {
        ++inp;
        --inleft;
      } while (inleft > 0 && (static_cast<unsigned char>(*inp) & 0xC0) == 0x80);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace plat::user

using namespace plat::user;

BOOL OpenClipboard(HWND owner) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (owner != nullptr && !IsWindow(owner)) return FALSE;
  if (c.open && (c.open_thread != GetCurrentThreadId() || c.open_window != owner)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!c.open) {
    c.open = true;
    c.open_thread = GetCurrentThreadId();
    c.open_window = owner;
    c.emptied = false;
    refresh_from_x(c);
  }
  return TRUE;
}

BOOL CloseClipboard(void) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!opened_here(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.open = false;
  c.open_window = nullptr;
  if (c.emptied && x11_clipboard_present()) {
    std::string utf8;
    text_of(c, &utf8);
    x11_clipboard_publish(utf8);
  }
  c.emptied = false;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!opened_here(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  HWND old = c.owner;
  if (old != nullptr && IsWindow(old)) SendMessageA(old, WM_DESTROYCLIPBOARD, 0, 0);
  clear_entries(c);
  c.owner = c.open_window;
  c.emptied = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!opened_here(c) && c.rendering == 0) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format == 0 || (data == nullptr && c.owner == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A text format set now replaces text made earlier from another one.
  if (is_text_format(format))
    for (size_t i = 0; i < c.entries.size();) {
      if (c.entries[i].made) {
        free_data(c.entries[i].format, c.entries[i].data);
        c.entries.erase(c.entries.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  if (Entry *e = entry_of(c, format)) {
    if (e->data != data) free_data(format, e->data);
    e->data = data;
    e->made = false;
  } else {
    c.entries.push_back(Entry{format, data, false});
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!opened_here(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (Entry *e = entry_of(c, format)) {
    if (e->data == nullptr && c.owner != nullptr && IsWindow(c.owner)) {
      ++c.rendering;
      SendMessageA(c.owner, WM_RENDERFORMAT, format, 0);
      --c.rendering;
      e = entry_of(c, format);
    }
    return e != nullptr ? e->data : nullptr;
  }
  if (is_text_format(format)) {
    // Delayed text is rendered first, so there is something to convert.
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
      if (Entry *e = entry_of(c, f); e != nullptr && e->data == nullptr && c.owner != nullptr) {
        ++c.rendering;
        SendMessageA(c.owner, WM_RENDERFORMAT, f, 0);
        --c.rendering;
      }
    return make_text(c, format);
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!c.open) refresh_from_x(c);
  if (entry_of(c, format) != nullptr) return TRUE;
  return is_text_format(format) && has_text(c) ? TRUE : FALSE;
}

int CountClipboardFormats(void) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!c.open) refresh_from_x(c);
  int n = 0;
  for (const Entry &e : c.entries)
    if (!e.made) ++n;
  if (has_text(c))
    for (UINT f : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
      Entry *e = entry_of(c, f);
      if (e == nullptr || e->made) ++n;
    }
  return n;
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (!opened_here(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  // The formats set, in the order they were set, then the text formats that
  // can be made from them.
  std::vector<UINT> order;
  for (const Entry &e : c.entries)
    if (!e.made) order.push_back(e.format);
  if (has_text(c))
    for (UINT f : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
      bool listed = false;
      for (UINT o : order) listed |= o == f;
      if (!listed) order.push_back(f);
    }
  SetLastError(NO_ERROR);
  if (format == 0) return order.empty() ? 0 : order[0];
  for (size_t i = 0; i + 1 < order.size(); ++i)
    if (order[i] == format) return order[i + 1];
  return 0;
}

HWND GetClipboardOwner(void) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  return c.owner != nullptr && IsWindow(c.owner) ? c.owner : nullptr;
}

HWND GetOpenClipboardWindow(void) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  return c.open ? c.open_window : nullptr;
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  if (name == nullptr || name[0] == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  for (size_t i = 0; i < c.names.size(); ++i)
    if (strcasecmp(c.names[i].c_str(), name) == 0) return static_cast<UINT>(0xC000 + i);
  if (c.names.size() >= 0x3FFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  c.names.emplace_back(name);
  return static_cast<UINT>(0xC000 + c.names.size() - 1);
}

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size) {
  Clipboard &c = board();
  std::lock_guard<std::recursive_mutex> guard(c.lock);
  if (buffer == nullptr || size <= 0 || format < 0xC000 || format - 0xC000 >= c.names.size()) return 0;
  const std::string &n = c.names[format - 0xC000];
  size_t len = std::min(n.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, n.data(), len);
  buffer[len] = '\0';
  return static_cast<int>(len);
}

// The message catalogs as data, message formatting and the exception
// objects' text ownership. The fatal-error handler goes through the
// platform's MessageBoxA.
#include "zt/ztmsg.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/winuser.h"

namespace {

#define ZT_TOOLS_ROW(name, id, text) {"zttools7.0", id, text},
#define ZT_CORE_ROW(name, id, text) {"ztcore7.0", id, text},
constexpr ZTMessageDescriptor kTools[] = {ZT_TOOLS_MESSAGES(ZT_TOOLS_ROW)};
constexpr ZTMessageDescriptor kCore[] = {ZT_CORE_MESSAGES(ZT_CORE_ROW)};
#undef ZT_TOOLS_ROW
#undef ZT_CORE_ROW

// The row of each accessor, counted in the order of the catalog macro.
#define ZT_TOOLS_INDEX(name, id, text) kTools_##name,
#define ZT_CORE_INDEX(name, id, text) kCore_##name,
enum ToolsRow { ZT_TOOLS_MESSAGES(ZT_TOOLS_INDEX) };
enum CoreRow { ZT_CORE_MESSAGES(ZT_CORE_INDEX) };
#undef ZT_TOOLS_INDEX
#undef ZT_CORE_INDEX

// The format with every l length modifier dropped, so that %ld, %lu and
// %lx read the 32-bit int the catalogs were written for.
std::string narrowed(const char *format) {
  std::string out;
  for (const char *p = format; *p; ++p) {
    out += *p;
    if (*p != '%') continue;
    if (p[1] == '%') {
      out += *++p;
      continue;
    }
    while (p[1] && std::strchr("-+ #0123456789.*", p[1])) out += *++p;
    while (p[1] == 'l') ++p;
  }
  return out;
}

char *duplicate(const char *text) {
  return text ? strdup(text) : nullptr;
}

}  // namespace

#define ZT_DEFINE_TOOLS_ACCESSOR(name, id, text) \
  const ZTMessageDescriptor &zttools_##name() {  \
    return kTools[kTools_##name];                \
  }
#define ZT_DEFINE_CORE_ACCESSOR(name, id, text) \
  const ZTMessageDescriptor &ztcore_##name() {  \
    return kCore[kCore_##name];                 \
  }
ZT_TOOLS_MESSAGES(ZT_DEFINE_TOOLS_ACCESSOR)
ZT_CORE_MESSAGES(ZT_DEFINE_CORE_ACCESSOR)
#undef ZT_DEFINE_TOOLS_ACCESSOR
#undef ZT_DEFINE_CORE_ACCESSOR

std::span<const ZTMessageDescriptor> zttoolsCatalog() {
  return kTools;
}
std::span<const ZTMessageDescriptor> ztcoreCatalog() {
  return kCore;
}

ZTMessageText::~ZTMessageText() {
  std::free(text_);
}

ZTMessageText ztFormatMessageAt(const ZTMessageDescriptor *message, ...) {
  const std::string format = narrowed(message->text);
  va_list args, again;
  va_start(args, message);
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format.c_str(), args);
  va_end(args);
  char *text = nullptr;
  if (length >= 0) {
    text = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
    if (text) std::vsnprintf(text, static_cast<size_t>(length) + 1, format.c_str(), again);
  }
  va_end(again);
  return ZTMessageText(text);
}

ZTxmsg::ZTxmsg(const ZTMessageText &message) : text(duplicate(message.text())), ownsText(1) {}

ZTxmsg::ZTxmsg(const ZTxmsg &other)
    : text(other.ownsText ? duplicate(other.text) : other.text), ownsText(other.ownsText) {}

ZTxmsg &ZTxmsg::operator=(const ZTxmsg &other) {
  if (this == &other) return *this;
  const char *copied = other.ownsText ? duplicate(other.text) : other.text;
  if (ownsText) std::free(const_cast<char *>(text));
  text = copied;
  ownsText = other.ownsText;
  return *this;
}

ZTxmsg::~ZTxmsg() {
  if (ownsText) std::free(const_cast<char *>(text));
}

void ztThrow(const ZTxmsg &error) {
  throw error;
}
void ztThrow(const ZTExternalErr &error) {
  throw error;
}
void ztThrow(const ZTInternalErr &error) {
  throw error;
}
void ztThrow(const ZTBoundsErr &error) {
  throw error;
}

void ZTFatalErrorHandler(const ZTxmsg &error) {
  MessageBoxA(nullptr, error.why(), "Fatal Error", MB_ICONHAND | MB_TASKMODAL);
  std::exit(1);
}

ZTErrorHandler ztErrorHandler = ZTFatalErrorHandler;

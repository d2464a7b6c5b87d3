// Messages and exceptions of the container classes: the two message
// catalogs, formatting a message into text, the four exception classes the
// library throws by value, and the fatal-error handler setting.
//
// Every error of the library is raised the same way: take the message's
// descriptor, format it with its arguments, build the exception from the
// text (the exception keeps its own copy) and throw it by value.
#ifndef ZT_ZTMSG_H
#define ZT_ZTMSG_H

#include <cstddef>
#include <cstdint>
#include <span>

// One catalog message, read-only. The text begins with the message's tag in
// brackets and is a printf format.
struct ZTMessageDescriptor {
  const char *catalog;  // "zttools7.0" or "ztcore7.0"
  uint32_t id;          // unique within its catalog
  const char *text;
};

// The catalogs' rows: every message once, with its accessor's name.
#define ZT_TOOLS_MESSAGES(X)                                                                     \
  X(ALLOCOUT, 0x2000, "[ALLOCOUT] %s destructor called with allocation outstanding")             \
  X(BADRE, 0x2001, "[BADRE] Attempt to use invalid regular expression")                          \
  X(CRABS, 0x2002, "[CRABS] ZTFactory: attempting to create abstract class with ID %hu (0x%hx)") \
  X(FLIST, 0x2003, "[FLIST] Free list size error: expected %ld, got %ld")                        \
  X(ID, 0x2004, "[ID] Unexpected class ID %hu; should be %hu")                                   \
  X(INDEX, 0x2005, "[INDEX] Index (%u) out of range [0->%u]")                                    \
  X(LOCK, 0x2006, "[LOCK] Locked object deleted")                                                \
  X(LONGINDEX, 0x2007, "[LONGINDEX] Long index (%lu) out of range [0->%lu]")                     \
  X(MAGIC, 0x2008, "[MAGIC] Bad magic number: %ld (should be %ld)")                              \
  X(NEVECL, 0x2009, "[NEVECL] Unequal vector lengths: %u versus %u")                             \
  X(NOCREATE, 0x200a, "[NOCREATE] ZTFactory: no create function for class with ID %hu (0x%hx)")  \
  X(NOTALLOW, 0x200b, "[NOTALLOW] Function not allowed for derived class")                       \
  X(READERR, 0x200c, "[READERR] Read error")                                                     \
  X(REF, 0x200d, "[REF] Bad persistence reference")                                              \
  X(SEEKERR, 0x200e, "[SEEKERR] Seek error")                                                     \
  X(STREAM, 0x200f, "[STREAM] Bad input stream")                                                 \
  X(SUBSTRING, 0x2010, "[SUBSTRING] Illegal substring (%d, %u) from %u element ZTCString")       \
  X(UNLOCK, 0x2011, "[UNLOCK] Improper use of locked object")                                    \
  X(WRITEERR, 0x2012, "[WRITEERR] Write error")                                                  \
  X(INDEXERR, 0x2013, "[INDEXERR] Illegal Index (%u) for collection or string with %u elements") \
  X(NPOSINDEX, 0x2014, "[NPOSINDEX] The value ZT_NPOS cannot be used as an index.")              \
  X(NOPERSIST, 0x2015, "[NOPERSIST] Persistence not implemented for type %s.")                   \
  X(CRABSS, 0x2016, "[CRABSS] ZTFactory: attempting to create abstract class with StringID %s.") \
  X(NOCREATES, 0x2017, "[NOCREATES] ZTFactory: no create function for class with StringID %s.")

#define ZT_CORE_MESSAGES(X)                                                            \
  X(EOF, 0x1000, "[EOF] EOF on input")                                                 \
  X(GENERIC, 0x1001, "[GENERIC] Generic error number %d; %s")                          \
  X(INVADDR, 0x1002, "[INVADDR] Invalid address: %lx")                                 \
  X(LOCK, 0x1003, "[LOCK] Unable to lock memory")                                      \
  X(NOINIT, 0x1004, "[NOINIT] Memory allocated without being initialized")             \
  X(NOMEM, 0x1005, "[NOMEM] No memory")                                                \
  X(OPERR, 0x1006, "[OPERR] Could not open file %s")                                   \
  X(OUTALLOC, 0x1007, "[OUTALLOC] Memory released with allocations still outstanding") \
  X(OVFLOW, 0x1008, "[OVFLOW] Overflow error -> \"%.*s\" <- (%u max characters)")      \
  X(STREAM, 0x1009, "[STREAM] Bad input stream")                                       \
  X(SYNSTREAM, 0x100a, "[SYNSTREAM] Syntax error in input stream: expected %s, got %s")

// The accessors: zttools_MAGIC(), ztcore_OVFLOW() and so on.
#define ZT_DECLARE_TOOLS_ACCESSOR(name, id, text) const ZTMessageDescriptor &zttools_##name();
#define ZT_DECLARE_CORE_ACCESSOR(name, id, text) const ZTMessageDescriptor &ztcore_##name();
ZT_TOOLS_MESSAGES(ZT_DECLARE_TOOLS_ACCESSOR)
ZT_CORE_MESSAGES(ZT_DECLARE_CORE_ACCESSOR)
#undef ZT_DECLARE_TOOLS_ACCESSOR
#undef ZT_DECLARE_CORE_ACCESSOR

// Every row of a catalog, in id order.
std::span<const ZTMessageDescriptor> zttoolsCatalog();
std::span<const ZTMessageDescriptor> ztcoreCatalog();

// The index value that names no member.
constexpr uint32_t ZT_NPOS = 0xFFFFFFFFu;

// A formatted message: owns a heap copy of the text.
class ZTMessageText {
 public:
  explicit ZTMessageText(char *text) : text_(text) {}
  ZTMessageText(ZTMessageText &&other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  ZTMessageText(const ZTMessageText &) = delete;
  ZTMessageText &operator=(const ZTMessageText &) = delete;
  ~ZTMessageText();
  // The text, never null ("" when it could not be allocated).
  const char *text() const { return text_ ? text_ : ""; }

 private:
  char *text_;
};

// Formats a message as vsprintf would. The catalogs' %ld, %lu and %lx take
// 32-bit values, as the catalogs were written for a system whose long is 32
// bits: pass int32_t or uint32_t for them (a u32 of 0xFFFFFFFF prints as -1
// through %ld). The result is never cut.
ZTMessageText ztFormatMessageAt(const ZTMessageDescriptor *message, ...);
template <class... Args>
ZTMessageText ztFormatMessage(const ZTMessageDescriptor &message, Args... args) {
  return ztFormatMessageAt(&message, args...);
}

// The library's exceptions. Each owns a heap copy of its text when ownsText
// is nonzero; a copy duplicates an owned text and shares a borrowed one.
class ZTxmsg {
 public:
  explicit ZTxmsg(const ZTMessageText &message);
  // Borrows a text that outlives the object (ownsText 0).
  explicit ZTxmsg(const char *staticText) : text(staticText), ownsText(0) {}
  ZTxmsg(const ZTxmsg &other);
  ZTxmsg &operator=(const ZTxmsg &other);
  virtual ~ZTxmsg();
  // The message text, never null.
  const char *why() const { return text ? text : ""; }

  const char *text;
  uint32_t ownsText;
};

class ZTExternalErr : public ZTxmsg {
 public:
  using ZTxmsg::ZTxmsg;
};

class ZTInternalErr : public ZTxmsg {
 public:
  using ZTxmsg::ZTxmsg;
};

class ZTBoundsErr : public ZTInternalErr {
 public:
  using ZTInternalErr::ZTInternalErr;
};

// Throw a copy of the object by value, as its own class.
[[noreturn]] void ztThrow(const ZTxmsg &error);
[[noreturn]] void ztThrow(const ZTExternalErr &error);
[[noreturn]] void ztThrow(const ZTInternalErr &error);
[[noreturn]] void ztThrow(const ZTBoundsErr &error);

// Raises an error the way every throw site of the library does: formats
// the message with its arguments, builds an E from the text and throws it.
template <class E, class... Args>
[[noreturn]] void ztRaise(const ZTMessageDescriptor &message, Args... args) {
  const ZTMessageText text = ztFormatMessage(message, args...);
  const E error(text);
  ztThrow(error);
}

// Shows the error's text in a task-modal message box "Fatal Error" with the
// stop icon, then ends the process with status 1.
[[noreturn]] void ZTFatalErrorHandler(const ZTxmsg &error);

// The error-handler setting, ZTFatalErrorHandler until changed. The
// library's own operations throw and never call it; applications that want
// one place to end on an error call it from their handlers.
using ZTErrorHandler = void (*)(const ZTxmsg &error);
extern ZTErrorHandler ztErrorHandler;

#endif

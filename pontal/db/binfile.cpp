// The binary resource and string files (".rsb", ".txb"): big-endian streams
// read in chunks of 2048 bytes. A record cut off at the end of a chunk is
// moved to the start of the buffer and read again, from its first byte, once
// the next chunk is behind it. Records are built with the steps the text
// reader uses (ApplyParsedAttributes, BuildParsedEntity, the block rules).
//
// Every number, length and count comes from the file, so each is read
// through one checked cursor that knows how many bytes the buffer holds: a
// value that runs past them asks for the next chunk, one that could never
// fit the buffer (a list longer than it, a text of 256 bytes or more, a
// record longer than a chunk) is a format error, and so are codes without a
// keyword row and tokens that are neither blocks nor records. A record is
// decoded completely before anything of it is applied, so reading it again
// after a cut has no effect twice. The last record of the file ends where
// the file does; a file that ends inside a record (half a code, a value or
// a text cut off, half a token) fails like a text file cut inside a record.
//
// A format error shows "format error reading file `<path>'" in a "Status"
// box and fails the read; the load that called it then removes everything
// the file had added.
#include "pontal/db/binfile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/resio.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/txtfile.h"
#include "pontal/db/uimisc.h"
#include "pontal/db/uiparse.h"
#include "pontal/db/wgtres.h"

namespace {

constexpr size_t kChunk = 2048;
constexpr size_t kMarker = 2;        // the 0xFF 0xFF appended behind a last record
constexpr size_t kMaxText = 255;     // bytes of a resource text before its NUL
constexpr int32_t kTokenOpen = 400, kTokenClose = 401;
constexpr int32_t kFirstRecordToken = 600, kLastRecordToken = 700;
constexpr int32_t kResFileToken = 627;
constexpr int32_t kMaxCode = 200;

// What reading a piece of a buffer gave.
enum class Read { kDone, kMore, kBad };

// The bytes of a file opened for reading (closed when it goes), or of a
// buffer in memory: read in chunks either way.
class InFile {
 public:
  explicit InFile(const char *path) : f_(path != nullptr ? plat_fopen(path, "rb") : nullptr) {}
  InFile(const unsigned char *data, size_t size)
      : data_(data != nullptr ? data : kEmpty), size_(data ? size : 0) {}
  ~InFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  InFile(const InFile &) = delete;
  InFile &operator=(const InFile &) = delete;
  bool open() const { return f_ != nullptr || data_ != nullptr; }
  size_t read(unsigned char *to, size_t n) {
    if (f_ != nullptr) return std::fread(to, 1, n, f_);
    const size_t left = size_ - pos_;
    if (n > left) n = left;
    std::memcpy(to, data_ + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  static constexpr unsigned char kEmpty[1] = {0};
  FILE *f_ = nullptr;
  const unsigned char *data_ = nullptr;
  size_t size_ = 0, pos_ = 0;
};

void ShowCannotOpen(const char *path) {
  std::string text = std::string("File ") + (path != nullptr ? path : "") + " could not be opened!";
  UIP_ShowStatus(text.c_str());
}

void ShowFormatError(const char *path) {
  std::string text = std::string("format error reading file `") + (path != nullptr ? path : "") + "'";
  UIP_ShowStatus(text.c_str());
}

// The checked reader over the valid bytes of a buffer.
struct Cursor {
  const unsigned char *buf;
  size_t end;  // valid bytes
  size_t pos;

  bool has(size_t n) const { return end - pos >= n; }
  uint16_t peek16() const { return UIP_GetBigEndianShort(buf, static_cast<int32_t>(pos)); }
  uint16_t u16() {
    const uint16_t v = peek16();
    pos += 2;
    return v;
  }
  uint32_t u32() {
    const uint32_t v = UIP_GetBigEndianLong(buf, static_cast<int32_t>(pos));
    pos += 4;
    return v;
  }
  bool starts(const char *tag) const {
    const size_t n = std::strlen(tag);
    return has(n) && std::memcmp(buf + pos, tag, n) == 0;
  }
  // A text ended by a NUL, at most limit bytes before it: kMore while the
  // NUL is not in the buffer yet, kBad when it cannot come in time.
  Read text(size_t limit, std::string *out) {
    const size_t avail = end - pos;
    const size_t scan = avail < limit + 1 ? avail : limit + 1;
    const void *nul = std::memchr(buf + pos, '\0', scan);
    if (nul == nullptr) return avail > limit ? Read::kBad : Read::kMore;
    const size_t n = static_cast<const unsigned char *>(nul) - (buf + pos);
    out->assign(reinterpret_cast<const char *>(buf + pos), n);
    pos += n + 1;
    return Read::kDone;
  }
};

// One decoded attribute of a record.

// Reads a value of value kind kind; a kind given in the file (0) names the
// kind of the value behind it and cannot be 0 or negative itself.
Read ReadValue(Cursor &c, int32_t kind, bool given, ResBinaryValue *v) {
  v->text.clear();
  v->list.clear();
  v->number = 0;
  switch (kind) {
    case kValInFile: {
      if (given) return Read::kBad;
      if (!c.has(2)) return Read::kMore;
      const auto inner = static_cast<int16_t>(c.u16());
      if (inner <= 0) return Read::kBad;
      return ReadValue(c, inner, true, v);
    }
    case kValString: return c.text(kMaxText, &v->text);
    case kValSigned16:
      if (!c.has(2)) return Read::kMore;
      v->number = static_cast<int16_t>(c.u16());
      break;
    case kValList: {
      if (!c.has(2)) return Read::kMore;
      const size_t count = c.peek16();
      if (2 + 2 * count > kChunk) return Read::kBad;  // can never fit the buffer
      if (!c.has(2 + 2 * count)) return Read::kMore;
      c.u16();
      v->list.reserve(count);
      for (size_t i = 0; i < count; ++i) v->list.push_back(c.u16());
      return Read::kDone;
    }
    case kVal32:
    case kVal32 + 1:
      if (!c.has(4)) return Read::kMore;
      v->number = static_cast<int32_t>(c.u32());
      break;
    default:  // 3 and every kind above 6: unsigned 16-bit
      if (kind < 0) return Read::kBad;
      if (!c.has(2)) return Read::kMore;
      v->number = c.u16();
      break;
  }
  v->list.assign(1, v->number);  // a single value given to a list key is a list of one
  return Read::kDone;
}

// The kind a record token stands for. The RESFILE record has no entity
// kind, but its values belong to the file being read, as in a text file.
int16_t RecordKind(int32_t token) {
  return token == kResFileToken ? static_cast<int16_t>(KIND_RESFILE) : TokenToEntityType(token);
}

void SetFileType(int32_t env, uint32_t type) {
  EntDB *db = DbEnv(env);
  const uint32_t rfid = UIP_GetCurrentResFileId();
  if (db == nullptr || db->resfiles == nullptr || rfid < 1 || rfid > db->resfiles->highest) return;
  db->resfiles->type[rfid] = type;
}

// Decodes the values of the record whose first code is at c.pos into
// g_values: 0 with c.pos on the first value that is no code, 1 when the
// buffer ends before that, 2 on a format error.
int32_t DecodeRecord(Cursor &c, size_t *count) {
  *count = 0;
  for (;;) {
    if (!c.has(2)) return 1;
    const int32_t code = c.peek16();
    if (code < 1 || code > kMaxCode) return 0;
    c.u16();
    int32_t value_kind = 0;
    if (LookupKeywordByCode(code, &value_kind) == nullptr) return 2;
    std::vector<ResBinaryValue> &values = ResIo().values;
    if (values.size() <= *count) values.resize(*count + 1);
    ResBinaryValue &v = values[*count];
    const Read got = ReadValue(c, value_kind, false, &v);
    if (got == Read::kMore) return 1;
    if (got == Read::kBad) return 2;
    v.code = code;
    ++*count;
  }
}

// Builds an entity of kind from the first count decoded values; 0 for
// kind 0 (a record read and dropped) or when nothing is made.
Entno BuildRecord(int32_t env, int16_t kind, size_t count, Entno parent, Entno window) {
  if (kind == 0) return 0;
  WgtRes &res = ResIo().record;
  GetDefaultWgtRes(static_cast<uint16_t>(kind), &res);
  for (size_t i = 0; i < count; ++i) {
    const ResBinaryValue &v = ResIo().values[i];
    ApplyParsedAttributes(env, kind, v.code, v.text.c_str(), v.number, v.list.data(),
                          static_cast<int32_t>(v.list.size()), &res);
  }
  return BuildParsedEntity(env, kind, &res, parent, window);
}

// The tokens of one buffer from c.pos: kDone when every whole token was
// taken (c.pos stops before a cut record or a last odd byte), kBad on a
// format error.
Read ReadTokens(int32_t env, Cursor &c, ResBlockState &state) {
  while (c.has(2)) {
    const int32_t token = c.peek16();
    if (token == kTokenOpen || token == kTokenClose) {
      c.u16();
      if (token == kTokenOpen) ResOpenBlock(env, state);
      else ResCloseBlock(env, state);
      continue;
    }
    if (token < kFirstRecordToken || token > kLastRecordToken) return Read::kBad;
    int32_t offset = static_cast<int32_t>(c.pos + 2);
    Entno built = 0;
    const int32_t result = ReadEntityRecordBinary(env, c.buf, &offset, static_cast<int32_t>(c.end), state.parent,
                                                  state.window, RecordKind(token), &built);
    if (result == 2) return Read::kBad;
    if (result == 1) return Read::kDone;
    state.last = built;
    c.pos = static_cast<size_t>(offset);
  }
  return Read::kDone;
}

// The body of ReadResourceBinary once the file is open: 0, or -1 after a
// format error.
int16_t ReadResourceStream(int32_t env, InFile &file) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  DbReadScope reading;
  ResResetNesting();
  db->tabTravFlag = 0;
  ResBlockState state;
  unsigned char buf[kChunk + kMarker];
  size_t have = 0;
  bool first = true;
  for (;;) {
    const size_t n = file.read(buf + have, kChunk - have);
    if (n == 0) break;
    have += n;
    Cursor c{buf, have, 0};
    if (first) {
      first = false;
      if (c.starts("VERS") && c.has(6)) {
        c.pos += 6;
        uint32_t type = 1;
        if (c.starts("TYPE") && c.has(6)) {
          c.pos += 4;
          type = c.u16();
        }
        SetFileType(env, type);
      }
    }
    if (ReadTokens(env, c, state) == Read::kBad) return -1;
    // A record that does not end within a whole buffer never will.
    if (c.pos == 0 && have == kChunk) return -1;
    std::memmove(buf, buf + c.pos, have - c.pos);
    have -= c.pos;
  }
  // A lone byte is half a token: the file was cut there.
  if (have == 1) return -1;
  if (have >= 2) {
    // The last record waits for the value behind it: the marker ends it.
    // Only the marker may end it; a byte left before the marker is half a
    // code, and the file was cut inside the record. A cut record fails the
    // read, as it does in a text file, and the load is undone.
    buf[have] = 0xFF;
    buf[have + 1] = 0xFF;
    Cursor c{buf, have + kMarker, 2};
    size_t count = 0;
    if (DecodeRecord(c, &count) != 0 || c.pos != have) return -1;
    state.last =
        BuildRecord(env, RecordKind(UIP_GetBigEndianShort(buf, 0)), count, state.parent, state.window);
  }
  db->tabTravFlag = 1;
  return 0;
}

// Reads the string records of c.pos onwards: kDone with c.pos before the
// first incomplete record, kBad on a format error.
Read ReadStringRecords(int32_t env, int32_t mode, Cursor &c) {
  std::string name, text;
  while (c.has(6)) {
    Cursor r = c;
    if (!r.starts("ID")) return Read::kBad;
    r.pos += 2;
    const uint16_t id = r.u16();
    const bool named = r.starts("NM");
    if (!named && !r.starts("LB")) return Read::kBad;
    r.pos += 2;
    name.clear();
    if (named) {
      const Read got = r.text(kChunk, &name);
      if (got != Read::kDone) return Read::kDone;
      if (!r.has(2)) return Read::kDone;
      if (!r.starts("LB")) return Read::kBad;
      r.pos += 2;
    }
    if (r.text(kChunk, &text) != Read::kDone) return Read::kDone;
    LogParsedString(env, id, mode, text.c_str(), "LAB", name.c_str());
    c.pos = r.pos;
  }
  return Read::kDone;
}

}  // namespace

int32_t ReadResourceFileBinary(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path) try {
  UIP_SetCurrentResFileId(rfid);
  const int16_t strings = ReadStringFileBinary(env, 1, txt_path, 0);
  if (strings != 0) return strings;
  return ReadResourceBinary(env, res_path);
} catch (const std::bad_alloc &) {
  // Out of memory inside the reader: the read fails (the load undoes it).
  return -1;
}

namespace {

// The strings of an open file, named path in the format error.
int16_t ReadStringStream(int32_t env, int32_t mode, InFile &file, const char *path) {
  unsigned char buf[kChunk];
  size_t have = 0;
  bool first = true;
  for (;;) {
    const size_t n = file.read(buf + have, kChunk - have);
    // The end of the file; an incomplete last record, or one longer than
    // the buffer, is dropped.
    if (n == 0) return 0;
    have += n;
    Cursor c{buf, have, 0};
    if (first) {
      first = false;
      if (c.starts("VERS")) c.pos = c.has(6) ? 6 : have;
    }
    if (ReadStringRecords(env, mode, c) == Read::kBad) {
      ShowFormatError(path);
      return -1;
    }
    if (c.pos == 0 && have == kChunk) return 0;
    std::memmove(buf, buf + c.pos, have - c.pos);
    have -= c.pos;
  }
}

// The records of an open file, named path in the format error.
int16_t ReadResourceNamed(int32_t env, InFile &file, const char *path) {
  if (ReadResourceStream(env, file) != 0) {
    ShowFormatError(path);
    return -1;
  }
  return 0;
}

}  // namespace

int16_t ReadStringFileBinary(int32_t env, int32_t mode, const char *path, int32_t unused) {
  (void)unused;
  UIP_InitByteOrder();
  InFile file(path);
  if (!file.open()) {
    ShowCannotOpen(path);
    return -1;
  }
  return ReadStringStream(env, mode, file, path);
}

int16_t ReadResourceBinary(int32_t env, const char *path) {
  UIP_InitByteOrder();
  InFile file(path);
  if (!file.open()) {
    ShowCannotOpen(path);
    return -1;
  }
  return ReadResourceNamed(env, file, path);
}

int16_t ReadStringBinaryBuffer(int32_t env, int32_t mode, const unsigned char *data, size_t size,
                               const char *name) {
  UIP_InitByteOrder();
  InFile bytes(data, size);
  return ReadStringStream(env, mode, bytes, name);
}

int16_t ReadResourceBinaryBuffer(int32_t env, const unsigned char *data, size_t size, const char *name) {
  UIP_InitByteOrder();
  InFile bytes(data, size);
  return ReadResourceNamed(env, bytes, name);
}

int32_t ReadEntityRecordBinary(int32_t env, const unsigned char *buffer, int32_t *offset, int32_t valid,
                               Entno parent, Entno window, int16_t kind, Entno *entity) {
  if (buffer == nullptr || offset == nullptr || *offset < 0 || valid < *offset) return 2;
  Cursor c{buffer, static_cast<size_t>(valid), static_cast<size_t>(*offset)};
  size_t count = 0;
  const int32_t decoded = DecodeRecord(c, &count);
  if (decoded != 0) return decoded;
  const Entno made = BuildRecord(env, kind, count, parent, window);
  *offset = static_cast<int32_t>(c.pos);
  if (entity != nullptr) *entity = made;
  return 0;
}

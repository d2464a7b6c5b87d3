// The text string file: reading it into the string table through the
// tokenizer, and writing the table back as the file's lines, unnamed strings
// first, then the named ones, each group in ascending id order.
//
// Texts are written between double quotes; a double quote or backslash in a
// text is written with a backslash before it, so that what the reader's
// escapes give back is the text that was written (double-byte characters are
// written as they are).
#include "pontal/db/txtfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pontal/db/database.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/resio.h"
#include "pontal/db/statedb.h"
#include "pontal/db/uilang.h"
#include "pontal/db/uimisc.h"
#include "pontal/db/uiparse.h"
#include "pontal/uiheap.h"

namespace {

const char kUnit[] = "dbgen";

std::vector<SortEntry> &SortTable(int32_t which) {
  return ResIo().sortTables[which == kSortKeyElements ? 1 : 0];
}

// Replaces a leading-comment field with a copy of the comment's bytes.
void KeepComment(char *&field, const char *start, int32_t length) {
  char *copy = static_cast<char *>(UI_HeapAlloc(static_cast<size_t>(length) + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, start, static_cast<size_t>(length));
  UI_HeapFree(field);
  field = copy;
}

}  // namespace

// A text file ends at a Ctrl-Z and reads CR LF as LF, so neither a Ctrl-Z
// nor a CR that would stand right before a LF can be in a text that is to
// read back (nor the rest of the file behind a Ctrl-Z). A character is one
// byte, or a lead byte with its second byte; a character left out takes
// its whole self, and the CRs before it are then judged by what follows.
std::string QuoteResourceText(const char *text) {
  struct Char {
    char lead;   // 0 for a one-byte character
    char byte;   // the byte, or the second byte
  };
  std::vector<Char> chars;
  for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (UIP_IsDBCSLeadByte(static_cast<unsigned char>(*p), nullptr)) {
      // A lead byte with nothing after it is no character: dropped, so that
      // it cannot take the closing quote as its second byte.
      if (p[1] == '\0') break;
      if (p[1] != '\x1a') chars.push_back({p[0], p[1]});
      ++p;
    } else if (*p != '\x1a') {
      chars.push_back({0, *p});
    }
  }
  // From the end: a character ending in CR is left out while what follows
  // it is, up to the next kept character, a LF.
  std::vector<bool> keep(chars.size(), true);
  bool before_lf = false;
  for (size_t i = chars.size(); i-- > 0;) {
    if (chars[i].lead == 0 && chars[i].byte == '\n') {
      before_lf = true;
    } else if (chars[i].byte == '\r' && before_lf) {
      keep[i] = false;
    } else {
      before_lf = false;
    }
  }
  std::string out = "\"";
  for (size_t i = 0; i < chars.size(); ++i) {
    if (!keep[i]) continue;
    if (chars[i].lead != 0) {
      out += chars[i].lead;
    } else if (chars[i].byte == '"' || chars[i].byte == '\\') {
      out += '\\';
    }
    out += chars[i].byte;
  }
  out += '"';
  return out;
}

bool WritableName(const char *name) { return name != nullptr && QuoteResourceText(name).size() > 2; }

int16_t ReadStringFile(int32_t env, int32_t mode, const char *path) try {
  ParseTokens t;
  t.open(path);
  if (t.kind == UIP_PARSE_NOT_OPENED) {
    std::string bare = path != nullptr ? path : "";
    RemoveSuffix(bare.data());
    char text[UIP_PATH_SIZE + 64];
    std::snprintf(text, sizeof text, "Text file (%s) could not be opened!", bare.c_str());
    UIP_ShowStatus(text);
    return -1;
  }
  if (t.kind != UIP_PARSE_OPENED) {
    RecordErrorName(env, 15, kUnit, __LINE__, path != nullptr ? path : "");
    return -1;
  }
  ParseStringFile(env, mode);
  t.release();
  return 0;
} catch (const std::bad_alloc &) {
  // Out of memory inside the reader: the read fails, its file let go.
  ParseTokens().release();
  return -1;
}

int16_t ReadStringBuffer(int32_t env, int32_t mode, const char *data, size_t size) {
  ParseTokens t;
  if (t.open(data, size) != UIP_PARSE_OPENED) {
    RecordErrorName(env, 15, kUnit, __LINE__, "");
    return -1;
  }
  ParseStringFile(env, mode);
  t.release();
  return 0;
}

void ParseStringFile(int32_t env, int32_t mode) {
  EntDB *db = DbEnv(env);
  ParseTokens t;
  // A LAB before any ID gets id 0: the string table then gives it the next
  // free id of the file.
  int32_t id = 0;
  std::string name;
  bool first = true;
  while (t.next() != UIP_TOK_EOF) {
    if (first && t.kind == UIP_TOK_COMMENT && db != nullptr && db->appMode == 0)
      KeepComment(db->strComment, t.start, t.length);
    first = false;
    if (std::strcmp(t.upper, "ID") == 0) {
      if (t.next() == UIP_TOK_EOF) break;
      id = t.number;
      name.clear();
    } else if (std::strcmp(t.upper, "NAM") == 0) {
      name.clear();
      if (t.next() == UIP_TOK_EOF) break;
      name = t.token;
    } else if (std::strcmp(t.upper, "LAB") == 0) {
      if (t.next() == UIP_TOK_EOF) break;
      LogParsedString(env, id, mode, t.token, "LAB", name.c_str());
      name.clear();
    } else if (t.kind == UIP_TOK_HEADER) {
      if (t.next() == UIP_TOK_EOF || t.next() == UIP_TOK_EOF) break;
    }
  }
}

StringRecord *LogParsedString(int32_t env, int32_t id, int32_t mode, const char *text, const char *key,
                              const char *name) {
  if (key == nullptr || std::strcmp(key, "LAB") != 0) return nullptr;
  return DbLogString(env, text, static_cast<uint8_t>(mode), id, name, UIP_GetCurrentResFileId());
}

int16_t ReadResedResourceFile(int32_t env, uint32_t rfid, const char *path) {
  UIP_SetCurrentResFileId(rfid);
  return ReadStringFile(env, 5, path);
}

void WriteStringTable(int32_t env, FILE *stream) {
  EntDB *db = DbEnv(env);
  if (db == nullptr || stream == nullptr) return;
  if (db->strComment != nullptr) std::fprintf(stream, "%s\n", db->strComment);
  std::fprintf(stream, ";; Version %d;\n", 1);
  AllocSortTable(env, kSortStrings);
  int32_t count = 0;
  FillSortTable(env, kSortStrings, &count);
  for (const SortEntry &e : SortTable(kSortStrings)) {
    auto *s = reinterpret_cast<StringRecord *>(e.value);
    std::fprintf(stream, "id= %d,     %s= %s%c\n", s->id, "lab", QuoteResourceText(s->text).c_str(), ';');
  }
  FillSortTable(env, kSortNamedStrings, &count);
  bool heading = false;
  for (const SortEntry &e : SortTable(kSortStrings)) {
    auto *s = reinterpret_cast<StringRecord *>(e.value);
    if (!heading) std::fprintf(stream, "\n/* User defined strings */\n");
    heading = true;
    std::fprintf(stream, "id= %d, nam= %s  %s= %s%c\n", s->id, QuoteResourceText(s->name).c_str(), "lab",
                 QuoteResourceText(s->text).c_str(), ';');
  }
  FreeSortTable(kSortStrings);
}

void WriteStringFile(int32_t env, FILE *stream) {
  try {
    WriteStringTable(env, stream);
  } catch (const std::bad_alloc &) {
    // Out of memory: the strings written so far stay; the caller finds the
    // file short.
    FreeSortTable(kSortStrings);
  }
}

int32_t AllocSortTable(int32_t env, int32_t which) {
  EntDB *db = DbEnv(env);
  std::vector<SortEntry> &table = SortTable(which);
  table.clear();
  if (db == nullptr) return 0;
  if (which == kSortKeyElements) {
    if (db->kyelts != nullptr) table.reserve(db->kyelts->highest);
  } else if (db->strings != nullptr) {
    table.reserve(db->strings->count);
  }
  return 0;
}

int32_t FillSortTable(int32_t env, int32_t mode, int32_t *count) {
  EntDB *db = DbEnv(env);
  std::vector<SortEntry> &table = SortTable(mode);
  table.clear();
  if (db != nullptr && mode == kSortKeyElements && db->kyelts != nullptr) {
    KyEltDB *k = db->kyelts;
    for (uint32_t slot = 1; slot <= k->highest; ++slot)
      if (k->name[slot] != nullptr) table.push_back({static_cast<uint32_t>(k->id[slot]), slot});
  } else if (db != nullptr && db->strings != nullptr) {
    StringDB *s = db->strings;
    std::vector<SortEntry> bucket;
    for (uint32_t b = 0; b <= s->highest && b < kStringBuckets; ++b) {
      bucket.clear();
      for (StringRecord *r = s->buckets[b]; r != nullptr; r = r->next) {
        if (r->text == nullptr || r->type == 5 || r->type == 6) continue;
        bool named = WritableName(r->name);
        if (mode == kSortStrings && (named || r->type == 4)) continue;
        if (mode == kSortNamedStrings && !named) continue;
        bucket.push_back({static_cast<uint32_t>(r->id), reinterpret_cast<uintptr_t>(r)});
      }
      // A bucket holds its newest string first; strings of one id are
      // written oldest first, so that the one read last, which look-ups
      // find, is again the one read last.
      table.insert(table.end(), bucket.rbegin(), bucket.rend());
    }
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const SortEntry &a, const SortEntry &b) { return CompareSortEntries(&a, &b) < 0; });
  if (count != nullptr) *count = static_cast<int32_t>(table.size());
  return 0;
}

int32_t FreeSortTable(int32_t which) {
  std::vector<SortEntry>().swap(SortTable(which));
  return 0;
}

const SortEntry *SortTableEntries(int32_t which) {
  return SortTable(which).data();
}

int32_t CompareSortEntries(const void *a, const void *b) {
  // The keys are ids, which may be negative: they compare as signed 32-bit
  // numbers (the sign of their difference, without its overflow).
  const auto ka = static_cast<int32_t>(static_cast<const SortEntry *>(a)->key);
  const auto kb = static_cast<int32_t>(static_cast<const SortEntry *>(b)->key);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

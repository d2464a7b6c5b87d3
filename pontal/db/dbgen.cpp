// The text resource reader: walks the tokens of a ".res" file, reads each
// record's values into a WgtRes, builds its entity, and opens and closes
// blocks of children (the shared steps live in resbuild.cpp).
//
// A file that ends inside a record or a value list is cut short: the read
// fails (error 15) rather than building the half-read record, and the load
// that called it is undone.
#include "pontal/db/dbgen.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/resio.h"
#include "pontal/db/rfiledb.h"
#include "pontal/db/txtfile.h"
#include "pontal/db/uimisc.h"
#include "pontal/db/uiparse.h"
#include "pontal/db/wgtres.h"
#include "pontal/uiheap.h"

namespace {

const char kUnit[] = "dbgen";

void SetFileType(int32_t env, int32_t type) {
  EntDB *db = DbEnv(env);
  uint32_t rfid = UIP_GetCurrentResFileId();
  if (db == nullptr || db->resfiles == nullptr || rfid < 1 || rfid >= db->resfiles->capacity) return;
  db->resfiles->type[rfid] = static_cast<uint32_t>(type);
}

}  // namespace

int32_t ReadResourceFile(int32_t env, uint32_t rfid, const char *res_path, const char *txt_path) try {
  UIP_SetCurrentResFileId(rfid);
  int16_t strings = ReadStringFile(env, 1, txt_path);
  if (strings != 0) return strings;
  return ReadResourceText(env, res_path);
} catch (const std::bad_alloc &) {
  // Out of memory inside the reader: the read fails (the load undoes it).
  ParseTokens().release();
  return -1;
}

namespace {

// Reads the text the tokenizer was just asked to hold (opened: its answer),
// named name in the errors; releases it.
int16_t ReadHeldResourceText(int32_t env, int32_t opened, const char *name) {
  if (name == nullptr) name = "";
  if (opened != UIP_PARSE_OPENED) {
    RecordErrorName(env, 15, kUnit, __LINE__, name);
    return -1;
  }
  ParseTokens t;
  int32_t result = ParseResourceText(env);
  t.release();
  KyEltCreateResources();
  if (result == kReadCutShort) {
    RecordErrorName(env, 15, kUnit, __LINE__, name);
    result = -1;
  }
  return static_cast<int16_t>(result);
}

}  // namespace

int16_t ReadResourceText(int32_t env, const char *path) {
  ParseTokens t;
  return ReadHeldResourceText(env, t.open(path), path);
}

int16_t ReadResourceTextBuffer(int32_t env, const char *data, size_t size, const char *name) {
  ParseTokens t;
  return ReadHeldResourceText(env, t.open(data, size), name);
}

int32_t ParseResourceText(int32_t env) {
  EntDB *db = DbEnv(env);
  if (db == nullptr) return -1;
  DbReadScope reading;
  db->tabTravFlag = 0;
  ResResetNesting();
  ResBlockState state;
  ParseTokens t;
  bool first = true;
  for (;;) {
    t.next();
    if (first && t.kind == UIP_TOK_COMMENT && db->appMode == 0) {
      char *copy = static_cast<char *>(UI_HeapAlloc(static_cast<size_t>(t.length) + 1));
      if (copy != nullptr) {
        std::memcpy(copy, t.start, static_cast<size_t>(t.length));
        UI_HeapFree(db->resComment);
        db->resComment = copy;
      }
    }
    first = false;
    switch (t.kind) {
      case UIP_TOK_EOF: db->tabTravFlag = 1; return 0;
      case UIP_TOK_LBRACE: ResOpenBlock(env, state); break;
      case UIP_TOK_RBRACE: ResCloseBlock(env, state); break;
      case UIP_TOK_LPAREN:
      case UIP_TOK_RPAREN: break;
      case UIP_TOK_HEADER: {
        if (t.next() == UIP_TOK_EOF || t.next() == UIP_TOK_EOF) break;  // the version is not used
        if (t.next() == UIP_TOK_EOF) break;
        if (std::strcmp(t.upper, "FILE") != 0) {
          UIP_ShowStatus("Missing File Type in Resource File");
          return -1;
        }
        if (t.next() == UIP_TOK_EOF || t.next() == UIP_TOK_EOF) break;
        SetFileType(env, t.number);
        break;
      }
      default: {
        int16_t kind = LookupEntityTypeByName(t.upper);
        if (kind == 0) break;
        int32_t token_kind = t.kind;
        state.last = ReadEntityRecordText(env, kind, &token_kind, state.parent, state.window);
        if (token_kind == UIP_TOK_EOF) return kReadCutShort;
        break;
      }
    }
  }
}

Entno ReadEntityRecordText(int32_t env, int16_t kind, int32_t *token_kind, Entno parent, Entno window) {
  // WgtRes and the list are large; the readers' one of each serves every
  // record.
  WgtRes &res = ResIo().record;
  std::vector<int32_t> &list = ResIo().list;
  if (list.size() < static_cast<size_t>(kReadListSize)) list.resize(kReadListSize);
  GetDefaultWgtRes(static_cast<uint16_t>(kind), &res);
  ParseTokens t;
  char key[UIP_PARSE_TOKEN_SIZE];
  int32_t tk = token_kind != nullptr ? *token_kind : 0;
  while (tk != UIP_TOK_END && tk != UIP_TOK_RPAREN) {
    tk = t.next();
    if (tk == UIP_TOK_EOF) break;
    if (tk != UIP_TOK_KEY) continue;
    std::memcpy(key, t.upper, sizeof key);
    tk = t.next();
    if (tk == UIP_TOK_EOF) break;
    int32_t count = 0;
    if (tk == UIP_TOK_LBRACKET) {
      bool overflow = false;
      for (;;) {
        tk = t.next();
        if (tk == UIP_TOK_EOF) break;
        if (t.token[0] != '\0') {  // a lone ',' or a comment between numbers adds nothing
          if (count < kReadListSize)
            list[static_cast<size_t>(count++)] = t.number;
          else
            overflow = true;
        }
        if (tk == UIP_TOK_LIST_END) break;
      }
      if (overflow) {
        // Reported once per list, not once per dropped number.
        RecordError(env, 15, kUnit, __LINE__, 0);
        std::printf("Resource Read Error, index out of range\n");
      }
      if (tk == UIP_TOK_EOF) break;
    } else {
      // A single value given to a list key is a list of one.
      list[0] = t.number;
      count = 1;
    }
    int32_t value_kind = 0;
    int32_t code = LookupKeywordByName(key, &value_kind);
    ApplyParsedAttributes(env, kind, code, t.token, t.number, list.data(), count, &res);
  }
  if (token_kind != nullptr) *token_kind = tk;
  if (tk == UIP_TOK_EOF) {
    ReleaseWgtRes(&res);
    return 0;
  }
  return BuildParsedEntity(env, kind, &res, parent, window);
}

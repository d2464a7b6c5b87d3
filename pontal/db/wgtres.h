// The vocabulary of the resource files: WgtRes, the record through which
// every entity passes between a file and the database, the defaults of each
// kind, and the constant keyword tables (ResKeyword: the 115 attribute keys;
// EntTypeName: the record keywords of text files; EntToken: the record
// tokens of binary files).
//
// Rules a caller keeps: fill a WgtRes with GetDefaultWgtRes before anything
// else. Every WgtRes points at the one process-wide tab-traversal table, so
// only one WgtRes at a time carries a trv list. The StringRecord pointers
// belong to the string table; the two cursor names are heap copies that are
// handed on to the entity built from the record (ReleaseWgtRes frees them
// when nothing was built).
#ifndef PONTAL_DB_WGTRES_H
#define PONTAL_DB_WGTRES_H

#include <cstdint>

#include "pontal/db/database.h"
#include "pontal/db/travers.h"
#include "pontal/export.h"
#include "pontal/uientdb.h"

struct StringRecord;

// One entry of a tab order as a resource file gives it; oid 0 ends a list.
using TravEntry = TabElem;

inline constexpr int kTravTableSize = 10000;  // entries of the process-wide trv table
inline constexpr int kResListSize = 128;      // numbers of a scl, cwd, cjs, srw or kye list
inline constexpr int kResNameSize = 256;
inline constexpr int kResStrSize = 1024;
inline constexpr int kResDateSize = 16;

struct WgtRes {
  StdEnv std;
  ResBox box;  // rbx, rby, rbw, rbh (scaled)
  char name[kResNameSize];
  char ico[kResNameSize];
  char ic1[kResNameSize];
  int32_t oid;
  uint32_t string_id;  // id of the last lab, icl, lb1, alb or ach read
  StringRecord *label;
  StringRecord *comment;
  StringRecord *icon_label;
  int32_t mit;
  char str[kResStrSize];
  uint16_t opt;
  int32_t dec;
  int16_t mnx, mny;  // scaled
  int32_t gda, gdx, gdy;
  uint32_t ufl, ufl_ed, opt_ed;
  int32_t cwn, lfm;
  uint16_t jus, hvf, hvo, wkx, wky, mod, mod_ed;
  int32_t dfc, hpb;
  uint16_t scw, sch, mxl, row, col, sel, mxe, sbc, acc, ckm;
  uint16_t spare16[2];
  uint16_t sty, prt, typ, pan;
  int32_t vtp;
  uint16_t akc, akm;
  StringRecord *alb, *ach;
  int32_t cpn, hsl, kfb;
  int16_t hex, hey;  // scaled
  uint32_t scl[kResListSize], cwd[kResListSize], cjs[kResListSize], srw[kResListSize];
  TravEntry *trv;
  int32_t rht;
  uint32_t kye[kResListSize];  // key-element slots, ended by 0
  uint32_t mn1, mx1, si1, ci1;
  uint32_t spare32[4];
  int32_t hlk, qhl;
  char com[kResNameSize];
  char dfn[kResNameSize];
  char lmd[kResDateSize];
  int32_t dpu, ard, val, lpr, dit, pos, fmt, fld;
  uint8_t lay;
  int32_t gap, itw, gid, mid, iid, mnv, itv, smn, smx, ths, stp, thc, bdc, mmn, mmx, kcd, kch;
};

// Value kinds of ResKeyword.
inline constexpr int32_t kValInFile = 0;  // given in a binary file before the value
inline constexpr int32_t kValString = 1;
inline constexpr int32_t kValSigned16 = 2;
inline constexpr int32_t kValUnsigned16 = 3;
inline constexpr int32_t kValList = 4;
inline constexpr int32_t kVal32 = 5;

struct ResKeywordRow {
  const char *name;  // the key in capitals, "NAM"
  int32_t code;      // row number from 1
  int32_t kind;      // value kind
  const char *key;   // "nam="
};

struct EntTypeNameRow {
  char keyword[128];
  int16_t kind;
};

struct EntTokenRow {
  const char *keyword;
  int32_t token;
};

inline constexpr int kResKeywordCount = 115;
inline constexpr int kEntTypeCount = 35;

extern const ResKeywordRow ResKeyword[kResKeywordCount];
extern const EntTypeNameRow EntTypeName[kEntTypeCount];
extern const EntTokenRow EntToken[kEntTypeCount];

// The process-wide tab-traversal table every WgtRes points at.
TravEntry *ResTravTable();

// Frees the cursor-name copies a WgtRes still holds (a record that built no
// entity) and clears them.
void ReleaseWgtRes(WgtRes *res);

#endif

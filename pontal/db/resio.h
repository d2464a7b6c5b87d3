// The process-wide state of the resource readers and the writer, in one
// record: the file being read (its ResFile id, the blocks open, the scaling
// from its design size), the record being read or written with its values,
// and the writer's definitions header, indentation, backups and sort tables.
// One resource file is read or written at a time, as the tokenizer holds one
// file per process; the readers and the writer reach the state here and
// nowhere else. ResIoReset puts all of it back as the process starts it.
#ifndef PONTAL_DB_RESIO_H
#define PONTAL_DB_RESIO_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pontal/db/database.h"
#include "pontal/db/resbuild.h"
#include "pontal/db/txtfile.h"
#include "pontal/db/wgtres.h"

// One value of a binary record, decoded before any is applied.
struct ResBinaryValue {
  int32_t code = 0;
  std::string text;
  int32_t number = 0;
  std::vector<int32_t> list;
};

struct ResIoState {
  // Reading.
  uint32_t currentRfid = 0;      // the ResFile id the records read belong to
  Entno nest[kMaxNesting] = {};  // the blocks open, outermost first
  int32_t depth = 0;
  struct {
    bool computed = false;  // once per process: from the first file's design size
    float x = 1.0f;
    float y = 1.0f;
  } scaling;
  WgtRes record{};                     // the record being read (text or binary)
  std::vector<int32_t> list;           // the text reader's numbers of one list
  std::vector<ResBinaryValue> values;  // the binary reader's values of one record

  // Writing.
  WgtRes defaults{};                     // the defaults of the kind being written
  FILE *dfn = nullptr;                   // the definitions header of the write in progress
  bool fortran = false;                  // its form
  uint16_t indent = 0;                   // blanks before a line
  std::vector<Entno> blocks;             // blocks open, innermost last
  std::vector<std::string> backedUp;     // files backed up once this process
  std::vector<SortEntry> sortTables[2];  // strings, key elements
};

// The one state of the process.
ResIoState &ResIo();
// Back to the state the process starts with (for tests and fuzzing: the
// readers keep their scaling and backups for the life of the process).
void ResIoReset();

#endif

// Look-and-feel preferences: reads the defaults file (found along the
// resource search path) with the tokenizer in its expression mode, runs its
// SET and IF statements, collects its class sections and builds the cached
// LookPreferences record from them. The record is kept per language: a read
// under another language than the previous read starts again from the file.
//
// A file the tokenizer cannot open gives no record and caches nothing, so
// the next read tries again. Everything else in the file is taken as far as
// it is well formed: a malformed statement, an unknown section, a bad value
// or an unknown variable drops that statement (an IF whole), and the rest of
// the file still applies. Words and values longer than the tokenizer's 1023
// characters, and values that grow past that by expansion, count as
// malformed, so no statement of the file can make the reader's memory grow
// without bound; IF blocks and bracketed conditions nest at most
// kMaxNesting deep.
#include "pontal/win32/lookpref.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "pontal/db/uilang.h"
#include "pontal/db/uiparse.h"
#include "pontal/uiapi.h"
#include "pontal/uiheap.h"
#include "pontal/win32/w32font.h"
#include "pontal/win32/w32paint.h"
#include "pontal/win32/xcompat.h"

namespace {

// Section names by row of the record.
constexpr const char *kSectionNames[LOOK_ROWS] = {
    "WINDOW",       "PANEL",         "SPANL",         "PUMENU",        "TREEVIEW",      "SPLITTER",
    "DOCKSERVER",   "TOOLBAR",       "MFCLOOK",       "DRAW_AREA",     "ICON_AREA",     "LIST_BOX",
    "TEXT_AREA",    "SCROLL_BAR",    "TEXT_EDIT",     "CHOICE_BOX",    "SLIDER",        "PROPERTYSHEET",
    "PROPERTYPAGE", "MENU_ITEM",     "MENU_ROOT",     "QV_MENU_ITEM",  "QV_MENU_AREA",  "TEXT_BUTTON",
    "TOOL_TIP",     "FONT.DEFAULT",  "FONT.BOLD",     "FONT.FIXED",    "FONT.TEMPLATE", "FONT.ITALIC",
    "FONT.NORMAL",  "FONT.USERDEF1", "FONT.USERDEF2", "FONT.USERDEF3", "FONT.USERDEF4", "FONT.USERDEF5",
    "FONT.USERDEF6"};

struct NamedValue {
  const char *name;
  uint32_t value;
};

constexpr NamedValue kFontStyles[] = {{"NORMAL", 1}, {"BOLD", 2}, {"ITALIC", 4}, {"FIXED", 8}};

constexpr NamedValue kCharsets[] = {
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},
    {"JOHAB_CHARSET", JOHAB_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},
    {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},
    {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"MAC_CHARSET", MAC_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},
};

// Longest word, string or expanded value taken, as the tokenizer's buffers.
constexpr size_t kMaxText = UIP_PARSE_TOKEN_SIZE - 1;
constexpr int kMaxNesting = 32;

// The unit's process-wide state: the cached record and the language it was
// read under.
struct LookPrefState {
  LookPreferences *cached = nullptr;
  std::string language;  // of the previous read
};
LookPrefState g_state;

// ---------------------------------------------------------------- helpers

bool EqualNoCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool LookupName(const NamedValue *table, size_t count, const std::string &name, uint32_t *value) {
  for (size_t i = 0; i < count; ++i)
    if (name == table[i].name) {
      *value = table[i].value;
      return true;
    }
  return false;
}

// The decimal number a text begins with ("%d" read: an optional sign and
// digits, clamped to 32 bits), and whether the text counts as a number: one
// that reads as 0 must begin with "0", so that "X" is no number.
struct Decimal {
  int64_t value = 0;
  bool valid = false;
};

Decimal ReadDecimal(const std::string &text) {
  Decimal d;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (d.value < (int64_t{1} << 32)) d.value = d.value * 10 + (text[i] - '0');
    ++i;
  }
  if (negative) d.value = -d.value;
  d.value = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, d.value));
  d.valid = d.value != 0 || (!text.empty() && text[0] == '0');
  return d;
}

// The fields of a value split at ",", each without the blanks and tabs
// before it.
std::vector<std::string> FieldsOf(const std::string &value) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    std::string field = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t lead = field.find_first_not_of(" \t");
    out.push_back(lead == std::string::npos ? std::string() : field.substr(lead));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// ---------------------------------------------------------------- variables

struct Variable {
  std::string name;
  std::string value;
};
using Variables = std::vector<Variable>;

void Assign(Variables &vars, const std::string &name, const std::string &value) {
  for (Variable &v : vars)
    if (v.name == name) {
      v.value = value;
      return;
    }
  vars.push_back({name, value});
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The value with "$NAME" replaced by the variable's value and "!$" by "$";
// nothing when it names an unknown variable, has a "$" without a name, or
// grows past kMaxText.
std::optional<std::string> Expand(const std::string &value, const Variables &vars) {
  std::string out;
  for (size_t i = 0; i < value.size();) {
    const char c = value[i];
    if (c == '!' && i + 1 < value.size() && value[i + 1] == '$') {
      out += '$';
      i += 2;
    } else if (c == '$') {
      if (i + 1 >= value.size() || std::isalpha(static_cast<unsigned char>(value[i + 1])) == 0)
        return std::nullopt;
      size_t end = i + 1;
      while (end < value.size() && IsNameChar(value[end])) ++end;
      const std::string name = value.substr(i + 1, end - i - 1);
      const Variable *found = nullptr;
      for (const Variable &v : vars)
        if (v.name == name) found = &v;
      if (found == nullptr) return std::nullopt;
      out += found->value;
      i = end;
    } else {
      out += c;
      ++i;
    }
    if (out.size() > kMaxText) return std::nullopt;
  }
  return out;
}

// ---------------------------------------------------------------- conditions

// The locale names of the code-page classes.
const char *LocaleName() {
  switch (UIP_GetCodePageClass()) {
    case UIP_CP_JAPANESE:
      return "JAPAN";
    case UIP_CP_KOREAN:
      return "KOREA";
    case UIP_CP_TRAD_CHINESE:
      return "TRADCHINESE";
    case UIP_CP_SIMP_CHINESE:
      return "SIMPCHINESE";
    case 3:
      return "LATIN2";
    case 4:
      return "CYRILLIC";
    default:
      return "LATIN1";
  }
}

bool ResolutionMatches(const std::string &text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const Decimal w = ReadDecimal(text.substr(0, x));
  const Decimal h = ReadDecimal(text.substr(x + 1));
  return w.value == GetSystemMetrics(SM_CXSCREEN) && h.value == GetSystemMetrics(SM_CYSCREEN);
}

// 1 when the built-in name matches the text, 0 when not, -1 for a name that
// is not built in.
int32_t CompareBuiltIn(const std::string &name, const std::string &text) {
  if (name == "$RESOLUTION") return ResolutionMatches(text) ? 1 : 0;
  if (name == "$LANGUAGE") {
    char language[UIP_LANG_SIZE];
    return EqualNoCase(UIP_GetLanguage(language), text) ? 1 : 0;
  }
  if (name == "$PLATFORM") return EqualNoCase(text, "WINDOWS") ? 1 : 0;
  if (name == "$LOCALE") {
    const std::string wanted = EqualNoCase(text, "ENGLISH") ? "LATIN1" : text;
    return EqualNoCase(wanted, LocaleName()) ? 1 : 0;
  }
  return -1;
}

// ---------------------------------------------------------------- statements

struct IfStatement;

struct Statement {
  std::string name;                     // SET: the variable
  std::string value;                    // SET: the value as written
  std::unique_ptr<IfStatement> nested;  // IF
};

struct IfStatement {
  int32_t result = -1;  // of its condition
  std::vector<Statement> thenBlock;
  std::vector<Statement> elseBlock;
};

// Runs the block of an IF on vars; false when a SET's value is invalid.
bool RunIf(const IfStatement &stmt, Variables &vars) {
  const std::vector<Statement> *block = stmt.result == 1   ? &stmt.thenBlock
                                        : stmt.result == 0 ? &stmt.elseBlock
                                                           : nullptr;
  if (block == nullptr) return true;
  for (const Statement &s : *block) {
    if (s.nested != nullptr) {
      if (!RunIf(*s.nested, vars)) return false;
      continue;
    }
    const std::optional<std::string> value = Expand(s.value, vars);
    if (!value) return false;
    Assign(vars, s.name, *value);
  }
  return true;
}

struct Section {
  int row;
  std::vector<std::pair<std::string, std::string>> keys;
};

struct ParseError {};

// The statements of one file, read from the tokenizer.
class Reader {
 public:
  Reader() { Advance(); }

  void ReadFile() {
    while (tokenKind != UIP_TOK_EOF) {
      if (tokenKind != UIP_TOK_LINE || overlong) {
        Advance();
      } else if (tokenText == "SET") {
        ReadTopSet();
      } else if (tokenText == "IF") {
        ReadTopIf();
      } else if (const int row = SectionRow(); row >= 0) {
        ReadSection(row);
      } else {
        Advance();
      }
    }
  }

  std::vector<Section> sections;
  Variables vars;

 private:
  std::unique_ptr<ParseTokens> tokens = std::make_unique<ParseTokens>();
  int32_t tokenKind = UIP_TOK_EOF;
  std::string tokenText;  // the token in upper case
  bool overlong = false;
  int openIfs = 0;  // IFs read whose ENDIF is not yet read

  void Advance() {
    do {
      tokenKind = tokens->next();
    } while (tokenKind == UIP_TOK_COMMENT);
    tokenText = tokens->upper;
    overlong = tokens->length > UIP_PARSE_TOKEN_SIZE;
  }

  bool At(int32_t kind) const { return tokenKind == kind && !overlong; }
  bool AtWord(const char *word) const { return At(UIP_TOK_LINE) && tokenText == word; }

  // Takes a token of the kind and gives its text; a parse error otherwise,
  // leaving the token for the statement that may follow.
  std::string Expect(int32_t kind) {
    if (!At(kind)) throw ParseError{};
    std::string text = tokenText;
    Advance();
    return text;
  }
  void ExpectWord(const char *word) {
    if (!AtWord(word)) throw ParseError{};
    Advance();
  }

  int SectionRow() const {
    if (tokenText.size() < 2 || tokenText.back() != ':') return -1;
    const std::string name = tokenText.substr(0, tokenText.size() - 1);
    for (int row = 0; row < LOOK_ROWS; ++row)
      if (name == kSectionNames[row]) return row;
    return -1;
  }

  // SET name = value ;
  Statement ReadSet() {
    ExpectWord("SET");
    Statement s;
    s.name = Expect(UIP_TOK_LINE);
    Expect(UIP_TOK_ASSIGN);
    if (At(UIP_TOK_LINE) || At(UIP_TOK_STRING)) {
      s.value = tokenText;
      Advance();
    } else {
      throw ParseError{};
    }
    Expect(UIP_TOK_SEMICOLON);
    return s;
  }

  void ReadTopSet() {
    try {
      const Statement s = ReadSet();
      if (const std::optional<std::string> value = Expand(s.value, vars)) Assign(vars, s.name, *value);
    } catch (ParseError &) {
    }
  }

  // cond: term { "||" term }; term: factor { "&&" factor };
  // factor: "(" cond ")" | name ("==" | "!=") string.
  int32_t ReadCondition(int depth) {
    int32_t value = ReadTerm(depth);
    while (At(UIP_TOK_OR)) {
      Advance();
      const int32_t right = ReadTerm(depth);
      value = (value != 0 || right != 0) ? 1 : 0;
    }
    return value;
  }

  int32_t ReadTerm(int depth) {
    int32_t value = ReadFactor(depth);
    while (At(UIP_TOK_AND)) {
      Advance();
      const int32_t right = ReadFactor(depth);
      value = (value != 0 && right != 0) ? 1 : 0;
    }
    return value;
  }

  int32_t ReadFactor(int depth) {
    if (At(UIP_TOK_LPAREN)) {
      if (depth >= kMaxNesting) throw ParseError{};
      Advance();
      const int32_t value = ReadCondition(depth + 1);
      Expect(UIP_TOK_RPAREN);
      return value;
    }
    const std::string name = Expect(UIP_TOK_LINE);
    const bool equal = At(UIP_TOK_EQ);
    if (!equal && !At(UIP_TOK_NE)) throw ParseError{};
    Advance();
    const std::string text = Expect(UIP_TOK_STRING);
    const int32_t match = CompareBuiltIn(name, text);
    if (match < 0) return -1;
    return equal ? match : 1 - match;
  }

  // One or more SET or IF statements, up to one of the words that end the
  // block.
  std::vector<Statement> ReadBlock(int depth, bool elseMayFollow) {
    std::vector<Statement> block;
    while (!(AtWord("ENDIF") || (elseMayFollow && AtWord("ELSE")))) {
      if (AtWord("SET")) {
        block.push_back(ReadSet());
      } else if (AtWord("IF")) {
        Statement s;
        s.nested = ReadIf(depth + 1);
        block.push_back(std::move(s));
      } else {
        throw ParseError{};
      }
    }
    if (block.empty()) throw ParseError{};
    return block;
  }

  // IF ( cond ) THEN block [ ELSE block ] ENDIF
  std::unique_ptr<IfStatement> ReadIf(int depth) {
    if (depth >= kMaxNesting) throw ParseError{};
    ExpectWord("IF");
    ++openIfs;
    auto stmt = std::make_unique<IfStatement>();
    Expect(UIP_TOK_LPAREN);
    stmt->result = ReadCondition(depth);
    Expect(UIP_TOK_RPAREN);
    ExpectWord("THEN");
    stmt->thenBlock = ReadBlock(depth, true);
    if (AtWord("ELSE")) {
      Advance();
      stmt->elseBlock = ReadBlock(depth, false);
    }
    ExpectWord("ENDIF");
    --openIfs;
    return stmt;
  }

  // A dropped IF is passed over up to the ENDIF that closes it, so that no
  // statement of its blocks runs on its own.
  void SkipOpenIfs() {
    while (openIfs > 0 && tokenKind != UIP_TOK_EOF) {
      if (AtWord("IF")) ++openIfs;
      if (AtWord("ENDIF")) --openIfs;
      Advance();
    }
    openIfs = 0;
  }

  void ReadTopIf() {
    try {
      openIfs = 0;
      const std::unique_ptr<IfStatement> stmt = ReadIf(0);
      Variables trial = vars;
      if (RunIf(*stmt, trial)) vars = std::move(trial);
    } catch (ParseError &) {
      SkipOpenIfs();
    }
  }

  // NAME: ( KEY = "value" { , KEY = "value" } ) ;
  void ReadSection(int row) {
    Advance();
    if (!At(UIP_TOK_LPAREN)) return;
    Advance();
    Section section{row, {}};
    try {
      for (;;) {
        const std::string key = Expect(UIP_TOK_LINE);
        Expect(UIP_TOK_ASSIGN);
        const std::string value = Expect(UIP_TOK_STRING);
        if (const std::optional<std::string> expanded = Expand(value, vars))
          section.keys.emplace_back(key, *expanded);
        if (At(UIP_TOK_WORD)) {
          Advance();
          continue;
        }
        Expect(UIP_TOK_RPAREN);
        if (At(UIP_TOK_SEMICOLON)) Advance();
        break;
      }
    } catch (ParseError &) {
    }
    for (Section &s : sections)
      if (s.row == row) {
        s.keys = std::move(section.keys);
        return;
      }
    sections.push_back(std::move(section));
  }
};

// ---------------------------------------------------------------- the record

bool ReadColour(const std::string &value, COLORREF *out) {
  const std::vector<std::string> f = FieldsOf(value);
  if (f.size() != 3) return false;
  int64_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    const Decimal d = ReadDecimal(f[static_cast<size_t>(i)]);
    if (!d.valid || d.value < -1 || d.value > 255) return false;
    rgb[i] = d.value;
  }
  if (rgb[0] == -1 && rgb[1] == -1 && rgb[2] == -1) {
    *out = 0;
    return true;
  }
  if (rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0) return false;
  *out = UIP_win32_MakeColor(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                             static_cast<uint8_t>(rgb[2]));
  return true;
}

bool ReadFont(const std::string &value, HFONT *out) {
  const std::vector<std::string> f = FieldsOf(value);
  if (f.size() != 4 || f[0].empty()) return false;
  uint32_t style = 0, charset = 0;
  if (!LookupName(kFontStyles, std::size(kFontStyles), f[1], &style)) return false;
  const Decimal size = ReadDecimal(f[2]);
  if (!size.valid) return false;
  if (!LookupName(kCharsets, std::size(kCharsets), f[3], &charset)) return false;
  *out = UIP_win32_CreateFont(f[0].c_str(), style, static_cast<int32_t>(size.value), charset);
  return true;
}

LookPreferences *BuildRecord(const std::vector<Section> &sections) {
  auto *prefs = static_cast<LookPreferences *>(UI_HeapAlloc(sizeof(LookPreferences)));
  if (prefs == nullptr) return nullptr;
  for (const Section &s : sections) {
    LookPreferenceRow &row = prefs->row[s.row];
    for (const auto &[key, value] : s.keys) {
      if (key == "BGC") {
        ReadColour(value, &row.bgc);
      } else if (key == "FGC") {
        ReadColour(value, &row.fgc);
      } else if (key == "FNT") {
        ReadFont(value, &row.font);
      } else if (key == "REV") {
        row.rev = static_cast<int32_t>(ReadDecimal(value).value);
      }
    }
  }
  return prefs;
}

}  // namespace

namespace {

// The record of the file along the search path, read with the tokenizer
// that opener holds.
LookPreferences *ReadFromFile(ParseTokens &opener) {
  char path[UIP_PATH_SIZE];
  const char *name = UI_uiapi_GetDefaultsFileName();
  if (name == nullptr || opener.open(UIP_FindFileOnPath(name, path)) != UIP_PARSE_OPENED) return nullptr;
  std::vector<Section> sections;
  {
    Reader reader;
    reader.ReadFile();
    sections = std::move(reader.sections);
  }
  opener.release();
  return BuildRecord(sections);
}

}  // namespace

LookPreferences *ReadLookPreferences(void) {
  ParseTokens opener;
  try {
    char language[UIP_LANG_SIZE];
    const std::string current = UIP_GetLanguage(language);
    if (!EqualNoCase(current, g_state.language)) {
      UI_HeapFree(g_state.cached);
      g_state.cached = nullptr;
    }
    g_state.language = current;
    if (g_state.cached != nullptr) return g_state.cached;
    UIP_ParseExpressionMode = 1;
    LookPreferences *prefs = ReadFromFile(opener);
    UIP_ParseExpressionMode = 0;
    UIP_xcompat_SetLookPreferences(prefs);
    g_state.cached = prefs;
    return prefs;
  } catch (const std::bad_alloc &) {
    // Out of memory reads as no file: nothing is cached.
    opener.release();
    UIP_ParseExpressionMode = 0;
    return nullptr;
  }
}

LookPreferences *GetLookPreferences(void) {
  return g_state.cached;
}

void LookPreferencesReset(void) {
  UI_HeapFree(g_state.cached);
  g_state = LookPrefState{};
}

LookPreferences *SetLookPreferencesForTest(LookPreferences *preferences) {
  LookPreferences *previous = g_state.cached;
  g_state.cached = preferences;
  return previous;
}

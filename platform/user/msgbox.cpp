// Message boxes. Every box is recorded (caption, text, type) for tests. In a
// headless run, or whenever the setting MESSAGEBOX_ANSWER is set, the box is
// answered at once without being shown: with the answer the setting names
// when the box has that button, else with the box's default button. On a
// real screen the box is a modal window drawn by this layer (msgbox_window).
#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/user/user.h"

namespace plat::user {

int message_box_window(HWND owner, const char *text, const char *caption, UINT type, const std::vector<int> &buttons,
                       int default_index);

}  // namespace plat::user

namespace {

struct Record {
  std::string caption;
  std::string text;
  UINT type = 0;
};

std::vector<Record> &records() {
  static std::vector<Record> r;
  return r;
}

std::vector<int> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

struct AnswerName {
  const char *name;
  int id;
};

constexpr AnswerName kAnswers[] = {{"IDOK", IDOK},         {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT},
                                   {"IDRETRY", IDRETRY},   {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},
                                   {"IDNO", IDNO},         {"OK", IDOK},           {"CANCEL", IDCANCEL},
                                   {"ABORT", IDABORT},     {"RETRY", IDRETRY},     {"IGNORE", IDIGNORE},
                                   {"YES", IDYES},         {"NO", IDNO}};

int parse_answer(const char *text) {
  if (text == nullptr || *text == '\0') return 0;
  for (const AnswerName &a : kAnswers)
    if (strcasecmp(a.name, text) == 0) return a.id;
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  return (end != nullptr && *end == '\0') ? static_cast<int>(v) : 0;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Record r;
  r.caption = caption != nullptr ? caption : "Error";
  r.text = text != nullptr ? text : "";
  r.type = type;
  records().push_back(r);
  std::vector<int> buttons = buttons_of(type);
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def >= buttons.size()) def = 0;
  const char *setting = plat_setting_get("MESSAGEBOX_ANSWER", nullptr);
  bool headless = std::string(plat::user::screen().name) == "headless";
  if (setting != nullptr || headless) {
    int answer = parse_answer(setting);
    for (int b : buttons)
      if (b == answer) return answer;
    return buttons[def];
  }
  return plat::user::message_box_window(owner, r.text.c_str(), r.caption.c_str(), type, buttons, static_cast<int>(def));
}

UINT plat_message_box_count(void) { return static_cast<UINT>(records().size()); }

BOOL plat_message_box_last(const char **caption, const char **text, UINT *type) {
  if (records().empty()) return FALSE;
  const Record &r = records().back();
  if (caption != nullptr) *caption = r.caption.c_str();
  if (text != nullptr) *text = r.text.c_str();
  if (type != nullptr) *type = r.type;
  return TRUE;
}

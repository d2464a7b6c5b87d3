// Message boxes: MessageBoxA and MessageBoxIndirectA. Every box is recorded
// (caption, text, type) for tests. When the setting MESSAGEBOX_ANSWER is
// set, or on the headless screen unless the setting MESSAGEBOX_SHOW is 1,
// the box is answered at once without being shown: with the answer the
// setting names when the box has that button, else with the box's default
// button. Otherwise (on X11, or with MESSAGEBOX_SHOW=1) the box is a modal
// window drawn by this layer (msgbox_window.cpp); MESSAGEBOX_SHOW=0 answers
// at once on X11 too.
#include <strings.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/user/msgbox.h"
#include "platform/user/user.h"

namespace {

struct Record {
  std::string caption;
  std::string text;
  UINT type = 0;
};

// Boxes may come from any thread. A deque keeps the records where they are,
// so the texts plat_message_box_last hands out stay valid.
std::mutex g_records_lock;

std::deque<Record> &records() {
  static std::deque<Record> r;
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

HICON icon_of(UINT type, HINSTANCE instance, LPCSTR user_icon) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIconA(nullptr, IDI_HAND);
    case MB_ICONQUESTION: return LoadIconA(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION: return LoadIconA(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIconA(nullptr, IDI_ASTERISK);
    case MB_USERICON: return user_icon != nullptr ? LoadIconA(instance, user_icon) : nullptr;
    default: return nullptr;
  }
}

bool answer_at_once() {
  if (plat_setting_get("MESSAGEBOX_ANSWER", nullptr) != nullptr) return true;
  long show = plat_setting_int("MESSAGEBOX_SHOW", -1);
  if (show >= 0) return show == 0;
  return std::string(plat::user::screen().name) == "headless";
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

// Shows (or answers) one box; text and caption may be null.
int show_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type, HINSTANCE instance, LPCSTR user_icon,
             DWORD_PTR help_context, MSGBOXCALLBACK help) {
  Record r;
  r.caption = caption != nullptr ? caption : "Error";
  r.text = text != nullptr ? text : "";
  r.type = type;
  {
    std::lock_guard<std::mutex> hold(g_records_lock);
    records().push_back(r);
  }
  plat::user::MessageBoxSpec spec;
  spec.buttons = buttons_of(type);
  if (type & MB_HELP) spec.buttons.push_back(IDHELP);
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def >= spec.buttons.size()) def = 0;
  if (answer_at_once()) {
    int answer = parse_answer(plat_setting_get("MESSAGEBOX_ANSWER", nullptr));
    for (int b : spec.buttons)
      if (b == answer && b != IDHELP) return answer;
    return spec.buttons[def] != IDHELP ? spec.buttons[def] : spec.buttons.front();
  }
  spec.owner = owner;
  spec.text = r.text.c_str();
  spec.caption = r.caption.c_str();
  spec.type = type;
  spec.default_index = static_cast<int>(def);
  spec.icon = icon_of(type, instance, user_icon);
  spec.help_context = help_context;
  spec.help = help;
  return plat::user::message_box_window(spec);
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return show_box(owner, text, caption, type, nullptr, nullptr, 0, nullptr);
}

int MessageBoxIndirectA(const MSGBOXPARAMSA *params) {
  if (params == nullptr || params->cbSize < sizeof(MSGBOXPARAMSA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return show_box(params->hwndOwner, params->lpszText, params->lpszCaption, params->dwStyle, params->hInstance,
                  params->lpszIcon, params->dwContextHelpId, params->lpfnMsgBoxCallback);
}

UINT plat_message_box_count(void) {
  std::lock_guard<std::mutex> hold(g_records_lock);
  return static_cast<UINT>(records().size());
}

void plat_message_box_forget(void) {
  std::lock_guard<std::mutex> hold(g_records_lock);
  records().clear();
}

BOOL plat_message_box_last(const char **caption, const char **text, UINT *type) {
  std::lock_guard<std::mutex> hold(g_records_lock);
  if (records().empty()) return FALSE;
  const Record &r = records().back();
  if (caption != nullptr) *caption = r.caption.c_str();
  if (text != nullptr) *text = r.text.c_str();
  if (type != nullptr) *type = r.type;
  return TRUE;
}

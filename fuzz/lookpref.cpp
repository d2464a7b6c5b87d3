// The look-and-feel preferences reader on arbitrary files: every read
// either gives no record or a record; malformed statements never read
// outside the tokenizer's buffers, and nesting and expansion stay bounded.
// Each input is read under a language of its own, so no cached record
// stands in for the reading.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/plat.h"
#include "pontal/win32/lookpref.h"
#include "pontal/uiapi.h"
#include "pontal/win32/w32font.h"

namespace {

// No platform font is made for every face a file names.
HFONT stub_font(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR) {
  return reinterpret_cast<HFONT>(static_cast<uintptr_t>(0x100));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  plat_setting_set("SCREEN", "headless");
  plat_setting_set("ACP", "932");
  UIP_win32_SetFontMaker(stub_font);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = fuzzinput::scratch_path(".ini");
  static int round = 0;
  if (!fuzzinput::write_input(path, data, size)) return 0;
  UI_uiapi_SetDefaultsFileName(path.c_str());
  UI_uiapi_SetResourceSearchPath(".", (++round & 1) != 0 ? "american" : "german");
  const LookPreferences *prefs = ReadLookPreferences();
  if (prefs == nullptr || GetLookPreferences() != prefs) std::abort();
  return 0;
}

// The about box's logo palette and the finding of its files.
#include "dravik/aboutbox.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dravik/settings.h"
#include "platform/plat.h"
#include "pontal/uiapi.h"

namespace {

const uint8_t kRedGreenLevels[8] = {0, 36, 74, 110, 145, 181, 219, 255};
const uint8_t kBlueLevels[4] = {0, 84, 171, 255};

bool readable(const char *path) {
  FILE *file = plat_fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

LogoColor LogoPaletteColor(int32_t index) {
  auto i = static_cast<uint32_t>(index) & 0xFF;
  return LogoColor{kRedGreenLevels[i / 32], kRedGreenLevels[(i / 4) % 8], kBlueLevels[i % 4]};
}

int32_t FindLogoBitmapFile(const char *fileName, char *path) {
  if (path == nullptr) return 0;
  if (fileName == nullptr) fileName = "";
  std::snprintf(path, LOGO_PATH_SIZE, "%s", fileName);
  const char *setting = GetProductSetting("QVRESOURCE");
  if (setting == nullptr || *setting == '\0') return 0;
  std::string list(setting);
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string candidate = list.substr(start, end - start) + "\\" + fileName;
    if (candidate.size() < LOGO_PATH_SIZE && readable(candidate.c_str())) {
      std::snprintf(path, LOGO_PATH_SIZE, "%s", candidate.c_str());
      return 0;
    }
    start = end + 1;
  }
  return 0;
}

void SetLogoSearchPath(void) {
  const char *setting = GetProductSetting("QVRESOURCE");
  UI_uiapi_SetResourceSearchPath(setting != nullptr ? setting : LOGO_DEFAULT_SEARCH_PATH, nullptr);
}

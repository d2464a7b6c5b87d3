// The about box's resources: the logo resource file and drawing packet, the
// logo palette, and the finding and reading of the logo.
#include "dravik/aboutbox.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dravik/settings.h"
#include "platform/plat.h"
#include "pontal/uiapi.h"

AboutState gAbout = {-1, nullptr, {}, 0, 0, "", -1};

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

int32_t LoadLogoResources(void) {
  SetLogoSearchPath();
  gAbout.logoResFile = UI_uiapi_LoadResourceFile(LOGO_RESOURCE_FILE);
  if (gAbout.logoResFile == -1) return 1;
  gAbout.packet = UI_uidsp_CreateAttributePacketEx(LOGO_DEVICE_TYPE, nullptr);
  if (gAbout.packet == nullptr) {
    UI_uiapi_UnloadResourceFile(gAbout.logoResFile);
    gAbout.logoResFile = -1;
    return 1;
  }
  return 0;
}

int32_t FreeLogoResources(void) {
  if (gAbout.logoResFile != -1) {
    UI_uiapi_UnloadResourceFile(gAbout.logoResFile);
    gAbout.logoResFile = -1;
  }
  if (gAbout.packet != nullptr) {
    UI_uidsp_DestroyAttributePacket(gAbout.packet);
    gAbout.packet = nullptr;
  }
  return 0;
}

int32_t AllocateLogoPalette(void) {
  for (int32_t i = 0; i < LOGO_PALETTE_SIZE; ++i) {
    LogoColor colour = LogoPaletteColor(i);
    UI_uidsp_SetAdaptiveRGBValue(gAbout.packet, colour.red, colour.green, colour.blue, nullptr,
                                 nullptr, nullptr);
  }
  return 0;
}

int32_t ReadLogoBitmap(const char *path, MSBMPImage *image) {
  if (path == nullptr || image == nullptr) return 1;
  if (UI_uidsp_Read_MSBMP_File(path, image) != 0) return 1;
  // A palette of 2^depth entries fits the colour map only up to 8 bits; the
  // about box takes the depths a logo file has: 1, 4 and 8.
  if (image->depth != 1 && image->depth != 4 && image->depth != 8) return 1;
  int32_t map[LOGO_PALETTE_SIZE] = {};
  int32_t colours = 1 << image->depth;
  for (int32_t i = 0; i < colours; ++i)
    map[i] = UI_uidsp_SetAdaptiveRGBValue(gAbout.packet, static_cast<int32_t>(image->palette[i][0]),
                                          static_cast<int32_t>(image->palette[i][1]),
                                          static_cast<int32_t>(image->palette[i][2]), nullptr,
                                          nullptr, nullptr);
  for (int32_t y = 0; y < image->height; ++y) {
    uint8_t *row = image->pixels + static_cast<size_t>(y) * static_cast<size_t>(image->rowLength);
    for (int32_t x = 0; x < image->width; ++x) row[x] = static_cast<uint8_t>(map[row[x]] & 0xFF);
  }
  return 0;
}

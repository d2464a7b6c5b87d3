#include "drawtest.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/windows.h"
#include "pontal/db/aeutils.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/win32/w32entity.h"
#include "pontal/win32/w32hash.h"
#include "pontal/win32/wininfo.h"

namespace drawtest {

namespace {
LRESULT CALLBACK AreaProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}  // namespace

DrawArea MakeDrawArea(int x, int y, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = AreaProc;
  wc.lpszClassName = "DrawTestArea";
  RegisterClassA(&wc);
  DrawArea out{};
  out.hwnd = CreateWindowExA(0, "DrawTestArea", "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                             nullptr, nullptr);
  StdEnv std{};
  GetDefaultStdEnv(KIND_WINDOW, &std);
  const ResBox box{0, 0, static_cast<int16_t>(width * 2), static_cast<int16_t>(height * 2)};
  const Entno window = DbAddWindow(1, 0, &box, "drawtest", nullptr, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, &std);
  GetDefaultStdEnv(KIND_DRAWAREA, &std);
  const ResBox areaBox{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  out.area = DbAddDrawArea(1, window, window, &areaBox, "area", &std);
  DbRecord(1, out.area)->handle = out.hwnd;
  WinInfo *info = UIP_win32_create_win_info(out.hwnd);
  if (info) {
    info->kind = UIP_WI_WINDOW;
    info->env = 1;
    info->slot = out.area;
    // The geometry a create function gives the record: the resize box.
    UIP_win32_SetGeometry(info, x, y, width, height);
  }
  return out;
}

std::string TmpPath(const std::string &name) {
  const char *base = std::getenv("PONTAL_TEST_TMP");
  std::filesystem::path dir = base ? base : "/tmp";
  dir /= "draw-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RunImageMagick(const std::string &tool, const std::string &args, std::string *output) {
  const std::string command = "/usr/bin/" + tool + " " + args + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) {
    return -1;
  }
  std::string text;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
    text.append(buffer, n);
  }
  const int status = pclose(pipe);
  if (output) {
    *output = text;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WritePpm(const std::string &path, int width, int height, const std::vector<uint8_t> &rgb) {
  const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), rgb.begin(), rgb.end());
  WriteFile(path, bytes);
}

void Put16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace drawtest

// The printer: one "print to file" printer (there is no spooler), whose
// device context has its own page metrics and draws each page into a page
// bitmap; EndPage writes the page as a 24-bit BMP file. StartDocA,
// StartPage, EndPage, EndDoc and AbortDoc follow the system's order rules.
//
// Pages go to the document's output name when the caller gives one
// ("<output>-<page>.bmp", the name's own ".bmp" dropped), else to the
// folder of the setting PRINT_DIR (the current folder by default) as
// "<document>-<page>.bmp", where the document name is reduced to a plain
// file name so that it can never point elsewhere.
#include "platform/gdi/printer.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/plat.h"

namespace plat::gdi {

namespace {

const char kPrinterName[] = "Print to File";
constexpr int kDefaultDpi = 150;

struct Paper {
  short code;
  int width_mm10;  // tenths of a millimetre
  int height_mm10;
};

const Paper kPapers[] = {
    {DMPAPER_A4, 2100, 2970},
    {DMPAPER_LETTER, 2159, 2794},
    {DMPAPER_LEGAL, 2159, 3556},
    {DMPAPER_A5, 1480, 2100},
};

// A document name as a plain file name.
std::string file_stem(const std::string &name) {
  size_t slash = name.find_last_of("/\\:");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string out;
  for (char c : base) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.';
    out.push_back(plain ? c : '_');
  }
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  if (out.empty()) out = "document";
  return out.substr(0, 200);
}

std::string page_path(const Printer &p) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "-%d.bmp", p.page_number);
  if (!p.output.empty()) {
    std::string stem = p.output;
    if (stem.size() > 4 && strcasecmp(stem.c_str() + stem.size() - 4, ".bmp") == 0) stem.resize(stem.size() - 4);
    return stem + suffix;
  }
  std::string dir = plat_setting_get("PRINT_DIR", ".");
  if (dir.empty()) dir = ".";
  return dir + "/" + file_stem(p.doc_name) + suffix;
}

Printer *printer_of(HDC hdc) {
  DC *dc = get_dc(hdc);
  if (dc == nullptr) return nullptr;
  if (dc->kind != DcKind::Printer || !dc->printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc->printer.get();
}

}  // namespace

void PrinterDeleter::operator()(Printer *p) const { delete p; }

const char *default_printer_name() { return kPrinterName; }

std::unique_ptr<Printer, PrinterDeleter> open_printer(const char *device, const DEVMODEA *mode) {
  if (device != nullptr && *device != '\0' && strcasecmp(device, kPrinterName) != 0) return nullptr;
  std::unique_ptr<Printer, PrinterDeleter> p(new Printer);
  p->name = kPrinterName;
  const Paper *paper = &kPapers[0];
  bool landscape = false;
  int dpi_x = static_cast<int>(plat_setting_int("PRINTER_DPI", kDefaultDpi)), dpi_y = dpi_x;
  int width_mm10 = 0, height_mm10 = 0;
  if (mode != nullptr) {
    if (mode->dmFields & DM_PAPERSIZE)
      for (const Paper &k : kPapers)
        if (k.code == mode->dmPaperSize) paper = &k;
    if ((mode->dmFields & DM_PAPERWIDTH) && (mode->dmFields & DM_PAPERLENGTH) && mode->dmPaperWidth > 0 &&
        mode->dmPaperLength > 0) {
      width_mm10 = mode->dmPaperWidth;
      height_mm10 = mode->dmPaperLength;
    }
    if (mode->dmFields & DM_ORIENTATION) landscape = mode->dmOrientation == DMORIENT_LANDSCAPE;
    if ((mode->dmFields & DM_PRINTQUALITY) && mode->dmPrintQuality > 0) dpi_x = dpi_y = mode->dmPrintQuality;
    if ((mode->dmFields & DM_YRESOLUTION) && mode->dmYResolution > 0) dpi_y = mode->dmYResolution;
    if ((mode->dmFields & DM_COPIES) && mode->dmCopies > 0) p->copies = mode->dmCopies;
    if (mode->dmFields & DM_COLOR) p->color = mode->dmColor != DMCOLOR_MONOCHROME;
  }
  dpi_x = std::clamp(dpi_x, 36, 600);
  dpi_y = std::clamp(dpi_y, 36, 600);
  if (width_mm10 == 0) {
    width_mm10 = paper->width_mm10;
    height_mm10 = paper->height_mm10;
  }
  if (landscape) std::swap(width_mm10, height_mm10);
  p->dpi_x = dpi_x;
  p->dpi_y = dpi_y;
  p->width = static_cast<int>((static_cast<int64_t>(width_mm10) * dpi_x + 127) / 254);
  p->height = static_cast<int>((static_cast<int64_t>(height_mm10) * dpi_y + 127) / 254);
  return p;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

int StartDocA(HDC hdc, const DOCINFOA *info) {
  GDI_LOCK;
  Printer *p = printer_of(hdc);
  if (p == nullptr || info == nullptr || p->in_doc) {
    if (p != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  p->in_doc = true;
  p->page_number = 0;
  p->doc_name = info->lpszDocName != nullptr ? info->lpszDocName : "";
  p->output = info->lpszOutput != nullptr ? info->lpszOutput : "";
  static int job = 0;
  return ++job;
}

int StartPage(HDC hdc) {
  GDI_LOCK;
  Printer *p = printer_of(hdc);
  if (p == nullptr || !p->in_doc || p->in_page) return SP_ERROR;
  p->page.width = p->width;
  p->page.height = p->height;
  p->page.format = Format::Rgb;
  p->page.px.assign(static_cast<size_t>(p->width) * p->height, 0xFFFFFF);
  p->in_page = true;
  ++p->page_number;
  return 1;
}

int EndPage(HDC hdc) {
  GDI_LOCK;
  Printer *p = printer_of(hdc);
  if (p == nullptr || !p->in_page) return SP_ERROR;
  p->in_page = false;
  bool ok = write_bmp_file(page_path(*p), p->page, p->dpi_x, p->dpi_y);
  p->page.px.clear();
  p->page.px.shrink_to_fit();
  return ok ? 1 : SP_OUTOFDISK;
}

int EndDoc(HDC hdc) {
  GDI_LOCK;
  Printer *p = printer_of(hdc);
  if (p == nullptr || !p->in_doc) return SP_ERROR;
  int result = 1;
  if (p->in_page) result = EndPage(hdc);
  p->in_doc = false;
  return result;
}

int AbortDoc(HDC hdc) {
  GDI_LOCK;
  Printer *p = printer_of(hdc);
  if (p == nullptr || !p->in_doc) return SP_ERROR;
  p->in_doc = false;
  p->in_page = false;
  p->page.px.clear();
  return 1;
}

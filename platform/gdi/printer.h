// Printer device contexts: a "print to file" printer whose pages are drawn
// into a page bitmap and written as BMP files when each page ends.
#ifndef PLATFORM_GDI_PRINTER_H
#define PLATFORM_GDI_PRINTER_H

#include <string>

#include "platform/gdi/gdi.h"

namespace plat::gdi {

struct Printer {
  std::string name;
  int width = 0;   // printable page in device pixels
  int height = 0;
  int dpi_x = 150;
  int dpi_y = 150;
  int copies = 1;
  bool color = true;
  bool in_doc = false;
  bool in_page = false;
  int page_number = 0;
  std::string doc_name;
  std::string output;  // the document's own output name, if given
  Image page;
};

// The printer of that device name (null or empty: the default printer), set
// up from a device mode; null when no such printer exists.
std::unique_ptr<Printer, PrinterDeleter> open_printer(const char *device, const DEVMODEA *mode);
// The one printer's name.
const char *default_printer_name();

}  // namespace plat::gdi

#endif

#include "platform/ctl/ctl.h"
namespace plat::ctl {
#define STUB(n) LRESULT CALLBACK n(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
STUB(static_proc)
STUB(mdiclient_proc)
STUB(trackbar_proc)
STUB(treeview_proc)
STUB(tooltip_proc)
}

// The common dialogs of the platform: the default printer handed out
// without a dialog, dialogs answering at once as cancelled when not shown,
// and shown file dialogs driven by their owner from WM_ENTERIDLE in both
// styles (old-style names and hook order, the Explorer hook's default
// extension).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/plat.h"
#include "tests/platform/ctl/fixture.h"

namespace {

using test_ctl::CtlTest;

class CommonDialogs : public CtlTest {
 protected:
  void TearDown() override {
    plat_setting_set("COMMDLG_SHOW", nullptr);
    for (const char *name : {"a.txt", "b.txt", "new.txt"}) std::remove((dir_ + "/" + name).c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
    CtlTest::TearDown();
  }

  void Folder() {
    char pattern[] = "/tmp/commdlg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char real[4096];
    ASSERT_NE(realpath(pattern, real), nullptr);
    dir_ = real;
    for (const char *name : {"a.txt", "b.txt"}) std::fclose(std::fopen((dir_ + "/" + name).c_str(), "w"));
  }

  // Each idle of a shown dialog runs the next step with the dialog.
  void Drive(std::vector<std::function<void(HWND)>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    test_user::on(parent_, WM_ENTERIDLE, [this](HWND, WPARAM wp, LPARAM lp, LRESULT *) {
      if (wp != MSGF_DIALOGBOX) return false;
      const HWND dialog = reinterpret_cast<HWND>(lp);
      if (next_ < steps_.size()) {
        steps_[next_++](dialog);
      } else {
        plat_inject_key(VK_ESCAPE, TRUE);
        plat_inject_key(VK_ESCAPE, FALSE);
      }
      return true;
    });
  }

  static void Key(UINT key) {
    plat_inject_key(key, TRUE);
    plat_inject_key(key, FALSE);
  }
  static void Row(HWND dialog, int id, int row, bool ctrl) {
    HWND list = GetDlgItem(dialog, id);
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    if (ctrl) plat_inject_key(VK_CONTROL, TRUE);
    plat_inject_click(p.x, p.y, PLAT_BUTTON_LEFT);
    if (ctrl) plat_inject_key(VK_CONTROL, FALSE);
  }

  OPENFILENAMEA Ofn(DWORD flags) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent_;
    ofn.lpstrFilter = "Text\0*.txt\0All\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = names_;
    ofn.nMaxFile = sizeof names_;
    ofn.lpstrInitialDir = dir_.c_str();
    ofn.Flags = flags;
    return ofn;
  }

  std::string dir_;
  char names_[1024] = "";
  std::vector<std::function<void(HWND)>> steps_;
  size_t next_ = 0;
};

TEST_F(CommonDialogs, TheDefaultPrinterComesWithItsModeNamesAndDeviceContext) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  pd.nCopies = 4;
  ASSERT_TRUE(PrintDlgA(&pd));
  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(pd.nCopies, 4);
  const auto *names = static_cast<const char *>(GlobalLock(pd.hDevNames));
  ASSERT_NE(names, nullptr);
  const DEVNAMES *head = reinterpret_cast<const DEVNAMES *>(names);
  EXPECT_EQ(head->wDriverOffset, 8);
  EXPECT_EQ(head->wDeviceOffset, 17);
  EXPECT_EQ(head->wOutputOffset, 31);
  EXPECT_EQ(head->wDefault, DN_DEFAULTPRN);
  EXPECT_STREQ(names + 8, "winspool");
  EXPECT_STREQ(names + 17, "Print to File");
  EXPECT_STREQ(names + 31, "FILE:");
  GlobalUnlock(pd.hDevNames);
  const auto *mode = static_cast<const DEVMODEA *>(GlobalLock(pd.hDevMode));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->dmCopies, 4);
  EXPECT_EQ(mode->dmSize, sizeof(DEVMODEA));
  GlobalUnlock(pd.hDevMode);

  // Blocks of the caller's own would be lost: refused.
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
  DeleteDC(pd.hDC);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  pd.lStructSize = 12;
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogs, DialogsNotShownAnswerAtOnceAsCancelledAndTouchNothing) {
  Folder();
  std::strcpy(names_, "keep");
  OPENFILENAMEA ofn = Ofn(OFN_EXPLORER);
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(names_, "keep");
  COLORREF custom[16] = {};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(1, 2, 3);
  cc.lpCustColors = custom;
  EXPECT_FALSE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(pd.hDC, nullptr);
}

std::vector<UINT> g_hookSaw;
UINT_PTR CALLBACK OldStyleHook(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG || msg == WM_COMMAND) g_hookSaw.push_back(msg);
  return 0;
}

TEST_F(CommonDialogs, TheOldStyleGivesTheFolderAndNamesSeparatedByBlanksAndItsHookSeesCommandsFirst) {
  Folder();
  plat_setting_set("COMMDLG_SHOW", "1");
  g_hookSaw.clear();
  // Old style: the file list holds the files alone, a.txt then b.txt.
  Drive({[](HWND d) { Row(d, lst1, 0, false); }, [](HWND d) { Row(d, lst1, 1, true); },
         [](HWND) { Key(VK_RETURN); }});
  OPENFILENAMEA ofn = Ofn(OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_HIDEREADONLY);
  ofn.lpfnHook = OldStyleHook;
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(names_), dir_ + " a.txt b.txt");
  ASSERT_FALSE(g_hookSaw.empty());
  EXPECT_EQ(g_hookSaw.front(), static_cast<UINT>(WM_INITDIALOG));
  EXPECT_NE(std::find(g_hookSaw.begin(), g_hookSaw.end(), static_cast<UINT>(WM_COMMAND)), g_hookSaw.end());
}

UINT_PTR CALLBACK ExplorerHook(HWND dialog, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR *>(lp)->code == CDN_INITDONE)
    SendMessageA(GetParent(dialog), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>("txt"));
  return 0;
}

TEST_F(CommonDialogs, AnExplorerHooksDefaultExtensionIsAddedToANameWithout) {
  Folder();
  plat_setting_set("COMMDLG_SHOW", "1");
  Drive({[](HWND d) { SetWindowTextA(GetDlgItem(d, edt1), "new"); }, [](HWND) { Key(VK_RETURN); }});
  OPENFILENAMEA ofn = Ofn(OFN_EXPLORER | OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT);
  ofn.lpfnHook = ExplorerHook;
  char title[64] = "";
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(names_), dir_ + "/new.txt");
  EXPECT_STREQ(title, "new.txt");
  EXPECT_EQ(ofn.nFileOffset, dir_.size() + 1);
  EXPECT_EQ(ofn.nFileExtension, dir_.size() + 5);
}

}  // namespace

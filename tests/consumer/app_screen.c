/* The platform side of the program: the in-memory screen and injected
 * input, through the platform's own header. */
#include "platform/plat.h"
#include "platform/windows.h"

void app_use_headless_screen(void);
void app_click(int x, int y);
void app_press_enter(void);

void app_use_headless_screen(void) { plat_setting_set("SCREEN", "headless"); }

void app_click(int x, int y) { plat_inject_click(x, y, PLAT_BUTTON_LEFT); }

void app_press_enter(void) {
  plat_inject_key(VK_RETURN, TRUE);
  plat_inject_key(VK_RETURN, FALSE);
}

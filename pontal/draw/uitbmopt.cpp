// The toolbar manager's two kept settings, in one process-wide record.
#include "pontal/draw/uitbmopt.h"

namespace {

struct ToolbarManagerOptions {
  int32_t tips = 0;
  int32_t buttonSize = 0;
};

ToolbarManagerOptions &Options() {
  static ToolbarManagerOptions options;
  return options;
}

}  // namespace

void UIP_GetToolbarManagerOptions(int32_t *tips, int32_t *buttonSize) {
  if (tips != nullptr) *tips = Options().tips;
  if (buttonSize != nullptr) *buttonSize = Options().buttonSize;
}

void UIP_SetToolbarManagerOptions(int32_t tips, int32_t buttonSize) {
  Options().tips = tips;
  Options().buttonSize = buttonSize;
}

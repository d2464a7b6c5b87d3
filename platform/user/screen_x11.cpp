// The X11 screen (to come).
#include "platform/user/user.h"

namespace plat::user {

const ScreenOps *x11_screen_ops() { return nullptr; }

}  // namespace plat::user

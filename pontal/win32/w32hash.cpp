// The window-information hash. Window generation adds a node per native
// window it makes; start-up empties the buckets and the teardown at library
// unload frees the nodes. Nothing adds nodes yet: generation of native
// windows is not built.
#include "pontal/win32/w32hash.h"

#include <cstdlib>

namespace {

struct WinHashNode {
  WinHashNode *next;
};

constexpr int kBuckets = 1027;
WinHashNode *g_buckets[kBuckets];

}  // namespace

void UIP_win32_HashInit(void) {
  for (WinHashNode *&head : g_buckets) head = nullptr;
}

void UIP_win32_HashFree(void) {
  for (WinHashNode *&head : g_buckets) {
    while (head != nullptr) {
      WinHashNode *next = head->next;
      std::free(head);
      head = next;
    }
  }
}

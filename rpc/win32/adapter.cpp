/* The UUID node's source on this system: Linux has no NetBIOS adapter
 * status, so the node is the hardware address of the first network
 * interface in interface-index order, loopback interfaces and all-zero
 * addresses passed over. */
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <string.h>
#include <sys/socket.h>

#include "rpc/uuid.h"

boolean32 rpc__netbios_adapter_address(unsigned8 node[6]) {
  struct ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return FALSE;
  int best_index = 0;
  for (struct ifaddrs *i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const auto *ll = reinterpret_cast<const struct sockaddr_ll *>(i->ifa_addr);
    if (ll->sll_halen != 6) continue;
    static const unsigned8 zero[6] = {};
    if (memcmp(ll->sll_addr, zero, 6) == 0) continue;
    if (best_index != 0 && ll->sll_ifindex >= best_index) continue;
    best_index = ll->sll_ifindex;
    memcpy(node, ll->sll_addr, 6);
  }
  freeifaddrs(list);
  return best_index != 0 ? TRUE : FALSE;
}

// The dock-server interface (pontal/uidock.h): a dock server is made as a
// sibling of its owner, with the owner's window, parent, name and standard
// environment, on the strip beside the owner's stored box, and generated at
// once when the owner has a window. Dock servers have no resource-file
// identity: their object number is 0.
#include "pontal/uidock.h"

#include <cstdint>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtrecs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/win32/w32dock.h"

namespace {

constexpr int32_t kEnv = 1;

WgtRecord *Live(int32_t id) {
  const EntDB *db = DbEnv(kEnv);
  if (db == nullptr || id < 1 || static_cast<uint32_t>(id) > db->highest) return nullptr;
  return DbRecord(kEnv, static_cast<Entno>(id));
}

}  // namespace

int32_t UI_uiapi_CreateDockingServer(int32_t owner, uint32_t thickness, uint32_t sideFlags) {
  const WgtRecord *rec = Live(owner);
  if (owner == -1 || rec == nullptr) return -1;
  const int32_t box[4] = {rec->box.x, rec->box.y, rec->box.w, rec->box.h};
  int32_t strip[4];
  UIP_win32_DockStripRect(sideFlags, static_cast<int32_t>(thickness), box, strip);
  const ResBox at{static_cast<int16_t>(strip[0]), static_cast<int16_t>(strip[1]), static_cast<int16_t>(strip[2]),
                  static_cast<int16_t>(strip[3])};
  const Entno server = DbAddDockServer(kEnv, rec->window, rec->parent, &at, rec->name, &rec->std);
  if (server == 0) return -1;
  auto *dock = DbRecOfKind<DockServerRec>(kEnv, server, KIND_DOCKSERVER);
  if (dock == nullptr) return -1;
  dock->sideFlags = sideFlags;
  dock->thickness = thickness;
  dock->owner = static_cast<uint32_t>(owner);
  dock->hd.objectId = 0;
  rec = Live(owner);
  if (rec != nullptr && rec->handle != nullptr) DbGenAny(kEnv, server);
  return server;
}

int32_t UI_uiapi_GetDockingServerInfo(int32_t server, uint32_t *owner, uint32_t *sideFlags) {
  if (Live(server) == nullptr) return -1;
  const auto *dock = DbRecOfKind<DockServerRec>(kEnv, static_cast<Entno>(server), KIND_DOCKSERVER);
  if (dock == nullptr) return -1;
  if (owner != nullptr) *owner = dock->owner;
  if (sideFlags != nullptr) *sideFlags = dock->sideFlags;
  return 0;
}

int32_t UI_uiapi_GetDockingServer(int32_t owner, uint32_t sideFlags) {
  const EntDB *db = DbEnv(kEnv);
  for (uint32_t s = 1; db != nullptr && s <= db->highest; ++s) {
    if (db->kinds[s] != KIND_DOCKSERVER || db->records[s] == nullptr) continue;
    const auto *dock = KindRecord<DockServerRec>(db->records[s]);
    if (dock->owner == static_cast<uint32_t>(owner) && dock->sideFlags == sideFlags) return static_cast<int32_t>(s);
  }
  return -1;
}

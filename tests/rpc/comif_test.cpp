// Interface identifiers: the version word's halves and the version rules.
#include "rpc/comif.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"

namespace {

class InterfaceId : public RpcTest {};

uuid_t parse(const char *text) {
  uuid_t u;
  unsigned32 st;
  uuid_from_string(reinterpret_cast<const unsigned char *>(text), &u, &st);
  return u;
}

TEST_F(InterfaceId, TheVersionWordHoldsMajorLowAndMinorHigh) {
  rpc_if_rep_t spec = {};
  spec.vers = 0x00030002;
  spec.id = parse("afa8bd80-7d8a-11c9-bef4-08002b102989");
  rpc_if_id_t id;
  unsigned32 st;
  rpc_if_inq_id(&spec, &id, &st);
  EXPECT_EQ(st, rpc_s_ok);
  EXPECT_EQ(id.vers_major, 2);
  EXPECT_EQ(id.vers_minor, 3);
  EXPECT_EQ(id.uuid.time_low, 0xafa8bd80u);
}

TEST_F(InterfaceId, VersionRules) {
  const uuid_t u = parse("afa8bd80-7d8a-11c9-bef4-08002b102989");
  const rpc_if_id_t ref = {u, 2, 3};
  struct Case {
    unsigned16 major, minor;
    unsigned32 option;
    bool result;
  };
  const Case cases[] = {
      {9, 9, rpc_c_vers_all, true},         {2, 3, rpc_c_vers_compatible, true},
      {2, 4, rpc_c_vers_compatible, true},  {2, 2, rpc_c_vers_compatible, false},
      {3, 3, rpc_c_vers_compatible, false}, {2, 3, rpc_c_vers_exact, true},
      {2, 4, rpc_c_vers_exact, false},      {2, 0, rpc_c_vers_major_only, true},
      {1, 3, rpc_c_vers_major_only, false}, {1, 9, rpc_c_vers_upto, true},
      {2, 3, rpc_c_vers_upto, true},        {2, 4, rpc_c_vers_upto, false},
      {3, 0, rpc_c_vers_upto, false},       {2, 3, 6, false},
  };
  for (const Case &c : cases) {
    rpc_if_id_t candidate = {u, c.major, c.minor};
    unsigned32 st = 1;
    EXPECT_EQ(rpc__if_id_compare(&ref, &candidate, c.option, &st) != 0, c.result)
        << c.major << "." << c.minor << " rule " << c.option;
    EXPECT_EQ(st, rpc_s_ok);
  }
  rpc_if_id_t other = {parse("afa8bd80-7d8a-11c9-bef4-08002b10298a"), 2, 3};
  unsigned32 st;
  EXPECT_FALSE(rpc__if_id_compare(&ref, &other, rpc_c_vers_all, &st));
}

}  // namespace

// Interface identifiers: the version word's halves and the version rules.
#include <unistd.h>

#include "rpc/comif.h"
#include "rpc/ndr/mgmtstub.h"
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
  rpc_if_rep_t iface = {};
  iface.vers = 0x00030002;
  iface.id = parse("afa8bd80-7d8a-11c9-bef4-08002b102989");
  rpc_if_id_t id;
  unsigned32 st;
  rpc_if_inq_id(&iface, &id, &st);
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

// ---- The registry ----

namespace {

void mgr_a() {}
void mgr_b() {}

// Each test starts with no public interface registered and takes its own
// out again: the registry keeps pointers to interface records that live no
// longer than the test.
class Registry : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    unregister_public();
    spec_ = {};
    spec_.ifspec_vers = 1;
    spec_.opcnt = 1;
    spec_.vers = 0x00030002;  // 2.3
    spec_.stub_rtl_if_vers = 2;
    spec_.id = parse("4f1c2a10-77aa-11d0-8b01-00a0c9052cd1");
    spec_.server_epv = sepv_;
  }
  void TearDown() override { unregister_public(); }
  static void unregister_public() {
    unsigned32 status;
    rpc_server_unregister_if(nullptr, nullptr, &status);
  }
  // Looks the interface up; the manager vector's first routine, or null.
  pointer_t lookup(const rpc_if_rep_t &iface, unsigned32 version, const uuid_t *type, unsigned16 *hint,
                   unsigned32 *status) {
    pointer_t mepv = nullptr;
    rpc_if_rep_p_t found = nullptr;
    pointer_t sepv = nullptr;
    rpc__if_lookup(&iface.id, version, type, hint, &found, &sepv, &mepv, status);
    if (*status != rpc_s_ok) return nullptr;
    EXPECT_EQ(found, &iface);
    EXPECT_EQ(sepv, iface.server_epv);
    return static_cast<pointer_t *>(mepv)[0];
  }
  unsigned32 id_count() {
    rpc_if_id_vector_p_t ids = nullptr;
    unsigned32 status;
    rpc__if_mgmt_inq_if_ids(&ids, &status);
    unsigned32 count = ids ? ids->count : 0;
    if (ids) rpc_if_id_vector_free(&ids, &status);
    return count;
  }
  rpc_if_rep_t spec_;
  pointer_t sepv_[1] = {reinterpret_cast<pointer_t>(mgr_b)};
  pointer_t epv_a_[1] = {reinterpret_cast<pointer_t>(mgr_a)};
  pointer_t epv_b_[1] = {reinterpret_cast<pointer_t>(mgr_b)};
};

TEST_F(Registry, RegistrationChecksTheInterfaceAndRefusesASecondManagerForAType) {
  unsigned32 status;
  rpc_if_rep_t bad = spec_;
  bad.ifspec_vers = 2;
  rpc_server_register_if(&bad, nullptr, epv_a_, &status);
  EXPECT_EQ(status, rpc_s_wrong_ifspec_version);
  bad = spec_;
  bad.stub_rtl_if_vers = 3;
  rpc_server_register_if(&bad, nullptr, epv_a_, &status);
  EXPECT_EQ(status, rpc_s_unsupported_stub_version);
  rpc_server_register_if(&spec_, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_no_mgr_epv);
  EXPECT_EQ(id_count(), 0u);

  rpc_server_register_if(&spec_, nullptr, epv_a_, &status);
  EXPECT_EQ(status, rpc_s_ok);
  rpc_server_register_if(&spec_, nullptr, epv_b_, &status);
  EXPECT_EQ(status, rpc_s_type_already_registered);
  const uuid_t type = parse("7c5f4e3a-1111-11d0-8a7a-00a0c9052cd1");
  rpc_server_register_if(&spec_, &type, epv_b_, &status);
  EXPECT_EQ(status, rpc_s_ok);
  rpc_server_register_if(&spec_, &type, epv_a_, &status);
  EXPECT_EQ(status, rpc_s_type_already_registered);
  EXPECT_EQ(id_count(), 1u);
  // The registry keeps its own copy of a given manager vector.
  epv_a_[0] = nullptr;
  unsigned16 hint = RPC_C_INVALID_IHINT;
  EXPECT_EQ(lookup(spec_, 0x00000002, nullptr, &hint, &status), reinterpret_cast<pointer_t>(mgr_a));
  EXPECT_EQ(lookup(spec_, 0x00000002, &type, &hint, &status), reinterpret_cast<pointer_t>(mgr_b));
  pointer_t mepv = nullptr;
  rpc_server_inq_if(&spec_, &type, &mepv, &status);
  EXPECT_EQ(static_cast<pointer_t *>(mepv)[0], reinterpret_cast<pointer_t>(mgr_b));
  // Without a manager vector, the interface's default one serves.
  rpc_if_rep_t with_default = spec_;
  with_default.vers = 0x00000007;
  with_default.manager_epv = epv_b_;
  rpc_server_register_if(&with_default, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(lookup(with_default, 7, nullptr, &hint, &status), reinterpret_cast<pointer_t>(mgr_b));
}

TEST_F(Registry, ALookupFindsCompatibleMinorVersionsOnly) {
  unsigned32 status;
  rpc_server_register_if(&spec_, nullptr, epv_a_, &status);
  const struct {
    unsigned32 version;
    bool found;
  } cases[] = {{0x00000002, true}, {0x00010002, true}, {0x00020002, true}, {0x00030002, true},
               {0x00040002, false}, {0x00000003, false}, {0x00030001, false}};
  for (const auto &c : cases) {
    unsigned16 hint = 0x1234;
    pointer_t manager = lookup(spec_, c.version, nullptr, &hint, &status);
    EXPECT_EQ(status, c.found ? rpc_s_ok : rpc_s_unknown_if) << std::hex << c.version;
    EXPECT_EQ(manager != nullptr, c.found);
    if (!c.found) {
      EXPECT_EQ(hint, RPC_C_INVALID_IHINT);
    }
  }
}

TEST_F(Registry, HintsFindTheEntryAgainAndStaleOnesFallBackToTheBucket) {
  // Three interfaces in one bucket.
  unsigned32 status;
  rpc_if_rep_t ifaces[3] = {spec_, spec_, spec_};
  const unsigned32 bucket = uuid_hash(&spec_.id, &status) % RPC_C_IF_RGY_BUCKETS;
  for (int i = 1; i < 3; i++) {
    do {
      ifaces[i].id.time_low++;
    } while (uuid_hash(&ifaces[i].id, &status) % RPC_C_IF_RGY_BUCKETS != bucket ||
             ifaces[i].id.time_low == ifaces[i - 1].id.time_low);
  }
  for (rpc_if_rep_t &iface : ifaces) {
    rpc_server_register_if(&iface, nullptr, epv_a_, &status);
    ASSERT_EQ(status, rpc_s_ok);
  }
  unsigned16 hint = RPC_C_INVALID_IHINT;
  lookup(ifaces[2], 2, nullptr, &hint, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(hint, bucket | 3 << 8);
  unsigned16 again = hint;
  lookup(ifaces[2], 2, nullptr, &again, &status);
  EXPECT_EQ(again, hint);
  // A hint naming another entry of the bucket, no bucket at all, or a
  // position past the list: the bucket is walked.
  for (unsigned16 stale : {static_cast<unsigned16>(bucket | 1 << 8), static_cast<unsigned16>(31 | 3 << 8),
                           static_cast<unsigned16>(0xff | 3 << 8), static_cast<unsigned16>(bucket | 9 << 8)}) {
    unsigned16 h = stale;
    lookup(ifaces[2], 2, nullptr, &h, &status);
    EXPECT_EQ(status, rpc_s_ok) << std::hex << stale;
    EXPECT_EQ(h, hint) << std::hex << stale;
  }
  // The first registered of two versions that match wins.
  rpc_if_rep_t newer = ifaces[0];
  newer.vers = 0x00050002;
  rpc_server_register_if(&newer, nullptr, epv_b_, &status);
  rpc_if_rep_p_t found = nullptr;
  unsigned16 h = RPC_C_INVALID_IHINT;
  rpc__if_lookup(&ifaces[0].id, 0x00000002, nullptr, &h, &found, nullptr, nullptr, &status);
  EXPECT_EQ(found, &ifaces[0]);
}

TEST_F(Registry, AMissingTypeManagerFailsExceptForTheManagementInterface) {
  unsigned32 status;
  const uuid_t type = parse("7c5f4e3a-1111-11d0-8a7a-00a0c9052cd1");
  const uuid_t other = parse("7c5f4e3a-2222-11d0-8a7a-00a0c9052cd1");
  rpc_server_register_if(&spec_, &type, epv_a_, &status);
  unsigned16 hint = 0x0101;
  EXPECT_EQ(lookup(spec_, 2, &other, &hint, &status), nullptr);
  EXPECT_EQ(status, rpc_s_unknown_mgr_type);
  EXPECT_EQ(hint, RPC_C_INVALID_IHINT);
  EXPECT_EQ(lookup(spec_, 2, nullptr, &hint, &status), nullptr);  // no default manager either
  EXPECT_EQ(status, rpc_s_unknown_mgr_type);
  // Start-up registered the management interface with its default manager,
  // which serves any type.
  hint = RPC_C_INVALID_IHINT;
  rpc_if_rep_p_t found = nullptr;
  pointer_t sepv = nullptr, mepv = nullptr;
  rpc__if_lookup(&rpc_g_mgmt_if_uuid, 1, &other, &hint, &found, &sepv, &mepv, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(found, mgmt_v1_0_s_ifspec);
  ASSERT_NE(mepv, nullptr);  // a copy of the managers
  EXPECT_EQ(static_cast<const mgmt_v1_0_epv_t *>(mepv)->rpc__mgmt_inq_if_ids, mgmt_inq_if_ids);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_NE(hint, RPC_C_INVALID_IHINT);
}

TEST_F(Registry, UnregisteringLeavesInternalInterfaces) {
  unsigned32 status;
  rpc_if_rep_p_t found = nullptr;
  rpc__server_unregister_if_int(&spec_, nullptr, &found, &status);
  EXPECT_EQ(status, rpc_s_unknown_if);
  rpc_server_unregister_if(nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_unknown_mgr_type);  // nothing to remove
  // Nothing takes an internal interface out: its record outlives the test.
  static rpc_if_rep_t internal;
  internal = spec_;
  internal.id = parse("36ce399d-4000-0000-0d00-00c366000000");
  rpc__server_register_if_int(&internal, nullptr, epv_a_, TRUE, &status);
  rpc_if_id_vector_p_t ids = reinterpret_cast<rpc_if_id_vector_p_t>(1);
  rpc__if_mgmt_inq_if_ids(&ids, &status);
  EXPECT_EQ(status, rpc_s_no_interfaces);
  EXPECT_EQ(ids, nullptr);
  rpc_server_unregister_if(&internal, nullptr, &status);
  EXPECT_EQ(status, rpc_s_unknown_if);  // hidden from the public call

  const uuid_t type = parse("7c5f4e3a-1111-11d0-8a7a-00a0c9052cd1");
  rpc_server_register_if(&spec_, nullptr, epv_a_, &status);
  rpc_server_register_if(&spec_, &type, epv_b_, &status);
  EXPECT_EQ(id_count(), 1u);
  // The nil type removes the default manager only; the entry stays for the
  // type's manager.
  const uuid_t nil = {};
  rpc__server_unregister_if_int(&spec_, &nil, &found, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(found, &spec_);
  rpc_server_unregister_if(&spec_, &nil, &status);
  EXPECT_EQ(status, rpc_s_unknown_mgr_type);
  EXPECT_EQ(id_count(), 1u);
  rpc_server_unregister_if(nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(id_count(), 0u);
  unsigned16 hint = RPC_C_INVALID_IHINT;
  EXPECT_EQ(lookup(internal, 2, nullptr, &hint, &status), reinterpret_cast<pointer_t>(mgr_a));
  rpc_if_id_vector_free(nullptr, &status);
  EXPECT_EQ(status, rpc_s_invalid_arg);
  // The fork handler forgets everything (stage 3 only), freeing nothing:
  // in a child that ends without the leak check.
  EXPECT_EXIT(
      {
        rpc__if_fork_handler(1);
        lookup(internal, 2, nullptr, &hint, &status);
        bool kept = status == rpc_s_ok;
        rpc__if_fork_handler(3);
        lookup(internal, 2, nullptr, &hint, &status);
        _exit(kept && status == rpc_s_unknown_if ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Registry, IdentifiersOfEveryPublicInterface) {
  unsigned32 status;
  rpc_if_rep_t ifaces[3] = {spec_, spec_, spec_};
  ifaces[1].vers = 0x00000001;
  ifaces[2].id = parse("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1");
  for (rpc_if_rep_t &iface : ifaces) rpc_server_register_if(&iface, nullptr, epv_a_, &status);
  rpc_if_id_vector_p_t ids = nullptr;
  rpc__if_mgmt_inq_if_ids(&ids, &status);
  ASSERT_EQ(status, rpc_s_ok);
  ASSERT_EQ(ids->count, 3u);
  int found_2_3 = 0;
  for (unsigned32 i = 0; i < ids->count; i++)
    if (ids->if_id[i]->vers_major == 2 && ids->if_id[i]->vers_minor == 3) found_2_3++;
  EXPECT_EQ(found_2_3, 2);
  rpc_if_id_vector_free(&ids, &status);
  EXPECT_EQ(ids, nullptr);
}

}  // namespace

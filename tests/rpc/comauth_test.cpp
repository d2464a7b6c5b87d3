// Authentication: with every row of the table empty, only protocol 0 is
// accepted and the conversions give their sentinels; with a module placed
// behind row 1, authentication information is attached, shared through the
// cache and released with its last reference.
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fake_auth.h"
#include "fake_protocols.h"
#include "rpc/comauth.h"
#include "rpc/combind.h"
#include "rpc/cominit.h"
#include "rpc/rpcstr.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"

namespace {

using Auth = fakeprot::BoundTest;

TEST_F(Auth, OnlyProtocolNoneIsAvailableAsBuilt) {
  if (rpc__auth_inq_supported(rpc_c_authn_dce_secret))
    GTEST_SKIP() << "the runtime was started before this test with an authentication module: run it in a process "
                    "of its own";
  unsigned32 status;
  for (unsigned32 protocol : {1u, 2u, 3u, 4u, 5u, rpc_c_authn_default}) {
    rpc_binding_set_auth_info(binding_, nullptr, 0, protocol, nullptr, 0, &status);
    EXPECT_EQ(status, rpc_s_unknown_authn_service) << protocol;
    unsigned32 level = 99;
    rpc_mgmt_inq_dflt_protect_level(protocol, &level, &status);
    EXPECT_EQ(status, rpc_s_unknown_authn_service) << protocol;
    rpc_server_register_auth_info(nullptr, protocol, nullptr, nullptr, &status);
    EXPECT_EQ(status, rpc_s_unknown_authn_service) << protocol;
  }
  rpc_binding_set_auth_info(binding_, nullptr, 0, rpc_c_authn_none, nullptr, 0, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(binding_->auth_info, nullptr);
  unsigned32 level = 0;
  rpc_mgmt_inq_dflt_protect_level(rpc_c_authn_none, &level, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_EQ(level, rpc_c_protect_level_none);
  rpc_server_register_auth_info(nullptr, rpc_c_authn_none, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  // The default protocol with a get-key routine is refused before the
  // protocol is looked at.
  auto get_key = [](pointer_t, unsigned_char_p_t, unsigned32, unsigned32, pointer_t *, unsigned32 *) {};
  rpc_server_register_auth_info(nullptr, rpc_c_authn_default, get_key, nullptr, &status);
  EXPECT_EQ(status, rpc_s_key_func_not_allowed);
  rpc_binding_inq_auth_info(binding_, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_binding_has_no_auth);
  rpc_binding_inq_auth_client(binding_, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_wrong_kind_of_binding);
  rpc_binding_set_auth_info(nullptr, nullptr, 0, 0, nullptr, 0, &status);
  EXPECT_EQ(status, rpc_s_invalid_binding);

  EXPECT_EQ(rpc__auth_cvt_id_api_to_wire(5, &status), RPC_C_AUTHN_INVALID_WIRE_ID);
  EXPECT_EQ(status, rpc_s_unknown_authn_service);
  EXPECT_EQ(rpc__auth_cvt_id_api_to_wire(1, &status), RPC_C_AUTHN_INVALID_WIRE_ID);
  for (unsigned32 wire : {0u, 1u, 2u})
    EXPECT_EQ(rpc__auth_cvt_id_wire_to_api(wire, &status), RPC_C_AUTHN_INVALID_API_ID);
  EXPECT_EQ(status, rpc_s_unknown_authn_service);
  for (unsigned32 protocol = 0; protocol < RPC_C_AUTHN_PROTOCOL_ID_MAX; protocol++)
    EXPECT_FALSE(rpc__auth_inq_supported(protocol));
}


// The module comes in at the runtime's first start, behind the test
// protocols: the module's tests skip when an earlier start in the process
// went without them, and count from zero otherwise.
class AuthModule : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    rpc_authn_protocol_id_elt_t &row = rpc_g_authn_protocol_id[rpc_c_authn_dce_secret];
    if (!rpc__is_initialized()) row.auth_init = fakeauth::init;
    if (!fakeprot::start() || row.epv != &fakeauth::epv)
      GTEST_SKIP() << "the runtime was started before this test without the test protocols and authentication "
                      "module: run it in a process of its own";
    fakeauth::frees = 0;
    fakeauth::releases = 0;
  }
};

TEST_F(AuthModule, BindingsShareCachedInformationUntilTheLastReferenceGoes) {
  EXPECT_TRUE(rpc__auth_inq_supported(rpc_c_authn_dce_secret));
  unsigned32 status;
  EXPECT_EQ(rpc__auth_cvt_id_api_to_wire(rpc_c_authn_dce_secret, &status), 1u);
  EXPECT_EQ(rpc__auth_cvt_id_wire_to_api(1, &status), rpc_c_authn_dce_secret);
  unsigned char name[16];
  rpc__auth_inq_my_princ_name(1, sizeof name, name, &status);
  EXPECT_STREQ(reinterpret_cast<char *>(name), "server");

  const auto *text = reinterpret_cast<const unsigned char *>("ncadg_ip_udp:127.0.0.1[5000]");
  rpc_binding_handle_t a = nullptr, b = nullptr;
  rpc_binding_from_string_binding(text, &a, &status);
  rpc_binding_from_string_binding(text, &b, &status);
  int identity = 0;
  auto *principal = const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>("principal"));
  // The connection row has no vector of the module.
  rpc_binding_handle_t cn = nullptr;
  rpc_binding_from_string_binding(reinterpret_cast<const unsigned char *>("ncacn_ip_tcp:127.0.0.1[1]"), &cn,
                                  &status);
  rpc_binding_set_auth_info(cn, principal, 0, rpc_c_authn_dce_secret, &identity, 0, &status);
  EXPECT_EQ(status, rpc_s_proto_unsupp_by_auth);
  rpc_binding_free(&cn, &status);

  int changed = fakeprot::seen[1].changed;
  rpc_binding_set_auth_info(a, principal, 0, rpc_c_authn_default, &identity, 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  EXPECT_EQ(fakeprot::seen[1].changed, changed + 1);
  rpc_binding_set_auth_info(b, principal, 0, rpc_c_authn_dce_secret, &identity, 0, &status);
  ASSERT_EQ(status, rpc_s_ok);
  ASSERT_NE(a->auth_info, nullptr);
  EXPECT_EQ(a->auth_info, b->auth_info);  // one record from the cache
  EXPECT_EQ(a->auth_info->refcount, 3);   // two bindings and the cache
  EXPECT_EQ(fakeauth::releases.load(), 2);
  unsigned_char_p_t got_name = nullptr;
  unsigned32 level = 0, protocol = 0;
  rpc_binding_inq_auth_info(a, &got_name, &level, &protocol, nullptr, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_STREQ(reinterpret_cast<char *>(got_name), "principal");
  EXPECT_EQ(level, 5u);  // the module's default level
  EXPECT_EQ(protocol, rpc_c_authn_dce_secret);
  rpc_string_free(&got_name, &status);
  // A copy shares the record too.
  rpc_binding_handle_t c = nullptr;
  rpc_binding_copy(a, &c, &status);
  EXPECT_EQ(c->auth_info, a->auth_info);
  EXPECT_EQ(a->auth_info->refcount, 4);
  rpc_binding_free(&c, &status);
  rpc_binding_free(&a, &status);
  EXPECT_EQ(fakeauth::frees.load(), 0);
  // When the last binding lets go, the cache's reference goes too.
  rpc_binding_set_auth_info(b, nullptr, 0, rpc_c_authn_none, nullptr, 0, &status);
  EXPECT_EQ(b->auth_info, nullptr);
  EXPECT_EQ(fakeauth::frees.load(), 1);
  EXPECT_EQ(rpc__auth_info_cache_lookup(principal, 5, &identity, 0, rpc_c_authn_dce_secret), nullptr);
  rpc_binding_free(&b, &status);
}

// Threads taking and letting go of one cached record: whichever drops the
// last binding's reference takes the cache's too, while another may be
// finding the record in the cache at that moment. Each record is freed
// once, by the last holder, and never while a thread still reads it.
TEST_F(AuthModule, ThreadsSharingACachedRecordFreeItOnceAfterItsLastHolder) {
  static int identity = 0;
  static auto *principal = const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>("principal"));
  std::atomic<int> made{0};
  const int frees_before = fakeauth::frees;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&made] {
      for (int round = 0; round < 2000; round++) {
        rpc_auth_info_p_t info = rpc__auth_info_cache_lookup(principal, 5, &identity, 0, rpc_c_authn_dce_secret);
        if (!info) {
          unsigned32 status;
          fakeauth::set_auth_info(principal, 5, &identity, 0, nullptr, &info, &status);
          made++;
          rpc__auth_info_cache_add(info);
        }
        ASSERT_EQ(info->authn_level, 5u);
        ASSERT_GE(__atomic_load_n(&info->refcount, __ATOMIC_RELAXED), 2);  // this thread's and the cache's
        rpc__auth_info_release(&info);
        ASSERT_EQ(info, nullptr);
      }
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_GT(made.load(), 0);
  EXPECT_EQ(fakeauth::frees - frees_before, made.load());
  EXPECT_EQ(rpc__auth_info_cache_lookup(principal, 5, &identity, 0, rpc_c_authn_dce_secret), nullptr);
}

// The last reference to a record or a key: the module's free routine
// frees it, once; a module without one keeps its records itself, and the
// release then only lets go (a server's last call ending must not fault).
int keys_freed = 0;
void count_key_free(rpc_key_info_p_t *key) {
  keys_freed++;
  *key = nullptr;
}

TEST_F(AuthModule, TheLastReleaseFreesThroughTheModulesRoutineOnlyWhenItHasOne) {
  rpc_authn_protocol_id_elt_t &row = rpc_g_authn_protocol_id[rpc_c_authn_dce_secret];
  rpc_auth_epv_p_t module = row.epv;
  ASSERT_NE(module, nullptr);
  rpc_auth_epv_t with_key_free = *module;
  with_key_free.free_key = count_key_free;
  rpc_auth_epv_t without = *module;
  without.free_info = nullptr;
  without.free_key = nullptr;
  struct Case {
    const char *what;
    rpc_auth_epv_p_t epv;
    unsigned8 is_server;
    bool freed;
  };
  const Case cases[] = {
      {"server record, free routine", &with_key_free, 1, true},
      {"client record, free routine", &with_key_free, 0, true},
      {"server record, no free routine", &without, 1, false},
      {"client record, no free routine", &without, 0, false},
  };
  static int identity = 0;
  auto *principal = const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>("principal"));
  for (const Case &c : cases) {
    row.epv = c.epv;
    rpc_auth_info_p_t info = nullptr;
    unsigned32 status;
    fakeauth::set_auth_info(principal, 5, &identity, 0, nullptr, &info, &status);
    info->is_server = c.is_server;
    rpc_key_info_t key = {info, c.is_server ? 0x01000001u : 1u};
    rpc_key_info_p_t key_ref = &key;
    const int frees = fakeauth::frees;
    keys_freed = 0;
    rpc__key_info_release(&key_ref);
    EXPECT_EQ(key_ref, nullptr) << c.what;
    EXPECT_EQ(keys_freed, c.freed ? 1 : 0) << c.what;
    EXPECT_EQ(key.refcnt_word & 0xffff, 0u) << c.what;
    // A second holder: another binding of a server call; for a client
    // record the cache, whose reference goes with the last binding's.
    if (c.is_server)
      rpc__auth_info_reference(info);
    else
      rpc__auth_info_cache_add(info);
    rpc_auth_info_p_t ref = info;
    if (c.is_server) {
      rpc__auth_info_release(&ref);
      EXPECT_EQ(ref, nullptr) << c.what;
      EXPECT_EQ(fakeauth::frees, frees) << c.what << ": freed with a reference left";
      ref = info;
    }
    rpc__auth_info_release(&ref);
    EXPECT_EQ(ref, nullptr) << c.what;
    EXPECT_EQ(fakeauth::frees, frees + (c.freed ? 1 : 0)) << c.what;
    if (!c.freed) {
      // Still the module's, whole.
      EXPECT_EQ(info->refcount, 0) << c.what;
      EXPECT_STREQ(reinterpret_cast<char *>(info->server_princ_name), "principal") << c.what;
      fakeauth::free_info(&info);
    }
  }
  row.epv = module;
}

}  // namespace

// The object registry: types set, replaced and removed, the nil object,
// and the inquiry function for objects not registered.
#include <unistd.h>

#include "rpc/comobj.h"
#include "rpc/rpcsts.h"
#include "rpc_test.h"

namespace {

uuid_t parse(const char *text) {
  uuid_t u;
  unsigned32 st;
  uuid_from_string(reinterpret_cast<const unsigned char *>(text), &u, &st);
  return u;
}

// Each test starts with its objects unregistered and no inquiry function,
// and leaves them so.
class Objects : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    Forget();
  }
  void TearDown() override { Forget(); }
  void Forget() {
    unsigned32 status;
    rpc_object_set_inq_fn(nullptr, &status);
    for (uuid_t *object : {&object_, &other_}) rpc_object_set_type(object, nullptr, &status);
  }

  uuid_t object_ = parse("0097d2f2-3a9a-11d0-8a7a-00a0c9052cd1");
  uuid_t other_ = parse("1234abcd-3a9a-11d0-8a7a-00a0c9052cd1");
  uuid_t type_a_ = parse("7c5f4e3a-1111-11d0-8a7a-00a0c9052cd1");
  uuid_t type_b_ = parse("7c5f4e3a-2222-11d0-8a7a-00a0c9052cd1");
  uuid_t nil_ = {};

  bool type_is(uuid_t *object, const uuid_t &expected, unsigned32 expected_status) {
    uuid_t type = type_b_;
    unsigned32 status;
    rpc_object_inq_type(object, &type, &status);
    return status == expected_status && uuid_equal(&type, &expected, &status);
  }
};

TEST_F(Objects, TypesAreSetReplacedAndRemoved) {
  unsigned32 status;
  rpc_object_set_type(&nil_, &type_a_, &status);
  EXPECT_EQ(status, rpc_s_invalid_object);
  rpc_object_set_type(nullptr, &type_a_, &status);
  EXPECT_EQ(status, rpc_s_invalid_object);
  EXPECT_TRUE(type_is(&object_, nil_, rpc_s_object_not_found));
  rpc_object_set_type(&object_, &nil_, &status);  // removing an unknown object
  EXPECT_EQ(status, rpc_s_ok);
  rpc_object_set_type(&object_, &type_a_, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(type_is(&object_, type_a_, rpc_s_ok));
  rpc_object_set_type(&object_, &type_a_, &status);
  EXPECT_EQ(status, rpc_s_already_registered);
  rpc_object_set_type(&object_, &type_b_, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(type_is(&object_, type_b_, rpc_s_ok));
  rpc_object_set_type(&object_, nullptr, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(type_is(&object_, nil_, rpc_s_object_not_found));
  // The nil object has the nil type and reaches nothing.
  EXPECT_TRUE(type_is(&nil_, nil_, rpc_s_ok));
  EXPECT_TRUE(type_is(nullptr, nil_, rpc_s_ok));
  rpc_object_inq_type(&object_, nullptr, &status);
  EXPECT_EQ(status, rpc_s_object_not_found);
}

int inquiries = 0;
void inquiry(uuid_t *object, uuid_t *type, unsigned32 *status) {
  inquiries++;
  // The function may set types itself: the registry's lock is not held.
  unsigned32 set_status;
  uuid_t registered = parse("7c5f4e3a-3333-11d0-8a7a-00a0c9052cd1");
  rpc_object_set_type(object, &registered, &set_status);
  if (object->time_low == 0x0097d2f2) {
    *type = parse("7c5f4e3a-1111-11d0-8a7a-00a0c9052cd1");
    *status = rpc_s_ok;
  } else {
    *type = registered;
    *status = rpc_s_object_not_found;
  }
}

TEST_F(Objects, TheInquiryFunctionAnswersForUnregisteredObjects) {
  unsigned32 status;
  inquiries = 0;
  rpc_object_set_inq_fn(inquiry, &status);
  EXPECT_EQ(status, rpc_s_ok);
  EXPECT_TRUE(type_is(&object_, type_a_, rpc_s_ok));
  EXPECT_EQ(inquiries, 1);
  uuid_t &other = other_;
  uuid_t type;
  rpc_object_inq_type(&other, &type, &status);
  EXPECT_EQ(status, rpc_s_object_not_found);
  EXPECT_TRUE(uuid_is_nil(&type, &status));  // what the function said is not kept
  EXPECT_EQ(inquiries, 2);
  // It registered the object meanwhile: the next answer is the registry's.
  EXPECT_TRUE(type_is(&other, parse("7c5f4e3a-3333-11d0-8a7a-00a0c9052cd1"), rpc_s_ok));
  EXPECT_EQ(inquiries, 2);
  EXPECT_TRUE(type_is(&nil_, nil_, rpc_s_ok));
  EXPECT_EQ(inquiries, 2);
  // The fork handler forgets entries and function without freeing: in a
  // child that ends without the leak check.
  EXPECT_EXIT(
      {
        rpc__obj_fork_handler(3);
        _exit(type_is(&other, nil_, rpc_s_object_not_found) && inquiries == 2 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace

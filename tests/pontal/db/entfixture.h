// Test helpers for the entity layer: an environment with error recording on,
// builders of entities with default values, captured debug output, and a
// checker that walks every chain, set, tab list and reference of an
// environment and reports each place that names a freed or wrong slot, and
// each string whose holder count is not the number of labels and help blocks
// naming it.
#ifndef TESTS_PONTAL_DB_ENTFIXTURE_H
#define TESTS_PONTAL_DB_ENTFIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pontal/db/aeutils.h"
#include "pontal/db/appgendb.h"
#include "pontal/db/sets.h"
#include "pontal/db/wgtfuncs.h"
#include "pontal/db/wgtutil.h"
#include "pontal/db/errordb.h"
#include "pontal/db/kyeltdb.h"
#include "pontal/db/statedb.h"
#include "pontal/db/travers.h"

namespace enttest {

constexpr int32_t kEnv = 1;

// The recorded errors of an environment as {code, text}.
std::vector<std::pair<int32_t, std::string>> Errors(int32_t env = kEnv);
void ClearErrorList(int32_t env = kEnv);
// Codes only.
std::vector<int32_t> ErrorCodes(int32_t env = kEnv);

// Runs fn and returns what it printed on standard output.
std::string Printed(const std::function<void()> &fn);

StdEnv Std(int32_t kind);

struct Env : ::testing::Test {
  void SetUp() override;
};

Entno Window(const char *name, Entno parent = 0);
Entno Panel(Entno window, Entno parent, const char *name);
Entno SPanl(Entno window, Entno parent, const char *name);
Entno Sheet(Entno window, Entno parent, const char *name);
Entno Page(Entno window, Entno sheet, const char *name);
Entno Tab(Entno window, Entno sheet, Entno page, StringRecord *label = nullptr);
Entno Button(Entno window, Entno parent, const char *name, uint32_t defCancel = 0, StringRecord *label = nullptr);
Entno Edit(Entno window, Entno parent, const char *name);
Entno ListBox(Entno window, Entno parent, const char *name);
Entno ChoiceBox(Entno window, Entno parent, const char *name);
Entno MenuRoot(Entno window, Entno parent, const char *name, uint16_t type = 0);
Entno Set(Entno window, Entno owner, Entno parent, uint16_t setKind, const char *name);
Entno Item(Entno window, Entno set, const char *name, StringRecord *label = nullptr);
Entno Sep(Entno window, Entno set, const char *name);
StringRecord *Label(const char *text, uint32_t resFileId = 1);

WgtRecord *Head(Entno slot);
uint32_t IdOf(Entno slot);
void SetId(Entno slot, uint32_t id, uint32_t resFileId = 1);

// Every problem found in the environment's structure; empty when consistent.
std::vector<std::string> CheckConsistency(int32_t env = kEnv);
// The live slots.
std::vector<Entno> LiveSlots(int32_t env = kEnv);

}  // namespace enttest

#endif

// The help-validate slots: their fixed commands and order, setting one or
// several, and the asking of them for a key.
#include <gtest/gtest.h>

#include <vector>

#include "pontal/api/uihelp.h"
#include "pontal/uihelp.h"

namespace {

std::vector<uint32_t> &Asked() {
  static std::vector<uint32_t> asked;
  return asked;
}

int32_t Refuse(uint32_t, EventRecord *, uint32_t command) {
  Asked().push_back(command);
  return 1;
}

int32_t Accept(uint32_t, EventRecord *, uint32_t command) {
  Asked().push_back(command);
  return 0;
}

TEST(HelpValidation, SlotsAreAskedInTheirFixedOrderUntilOneAccepts) {
  EventRecord record{};
  uint32_t command = 0;
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, &command), -1);  // no callback at all
  for (uint32_t c = 1; c <= 9; ++c) EXPECT_EQ(UI_uiapi_SetHelpValidateCallback(c, Refuse), 0);
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, &command), -1);
  EXPECT_EQ(Asked(), (std::vector<uint32_t>{2, 3, 4, 5, 1, 6, 7, 9, 8}));
  Asked().clear();
  UI_uiapi_SetHelpValidateCallback(6, Accept);
  UI_uiapi_SetHelpValidateCallback(8, Accept);
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, &command), 0);
  EXPECT_EQ(command, 6u);
  EXPECT_EQ(Asked(), (std::vector<uint32_t>{2, 3, 4, 5, 1, 6}));
  EXPECT_EQ(UIP_uiapi_ValidateHelp(5, &record, nullptr), 0);
}

TEST(HelpValidation, OneSlotChangesOnlyForAKnownCommandAndACallback) {
  UI_uiapi_SetHelpValidateCallback(3, Accept);
  EXPECT_EQ(UI_uiapi_SetHelpValidateCallback(10, Refuse), 0);
  EXPECT_EQ(UI_uiapi_SetHelpValidateCallback(3, nullptr), 0);
  HelpValidateProc slots[UI_HELP_VALIDATE_SLOTS] = {};
  EXPECT_EQ(UI_uiapi_GetHelpValidateCallbacks(UI_HELP_VALIDATE_SLOTS, slots), 0);
  for (int i = 0; i < UI_HELP_VALIDATE_SLOTS; ++i) EXPECT_EQ(slots[i], i == 1 ? Accept : nullptr) << i;
}

TEST(HelpValidation, SeveralSlotsAreSetAndClearedInSlotOrder) {
  const HelpValidateProc set[] = {Accept, Refuse, nullptr, Accept};
  EXPECT_EQ(UI_uiapi_SetHelpValidateCallbacks(4, set), 0);
  HelpValidateProc got[UI_HELP_VALIDATE_SLOTS];
  for (auto &g : got) g = Refuse;
  // Only min(count, 9) slots are copied out.
  UI_uiapi_GetHelpValidateCallbacks(3, got);
  EXPECT_EQ(got[0], Accept);
  EXPECT_EQ(got[1], Refuse);
  EXPECT_EQ(got[2], nullptr);
  EXPECT_EQ(got[3], Refuse);
  const HelpValidateProc none[12] = {};
  UI_uiapi_SetHelpValidateCallbacks(12, none);
  EventRecord record{};
  EXPECT_EQ(UIP_uiapi_ValidateHelp(1, &record, nullptr), -1);
  EXPECT_EQ(UIP_HelpValidateSet(), 0);
}

}  // namespace

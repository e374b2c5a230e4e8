// What the screens read of a parsed control on the fake firmware: its shown options, widths and
// limits, date fields kept valid, and a value that its driver changed behind setup's back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/engine/config_actions.h"
#include "browser/engine/control_callbacks.h"
#include "browser/engine/date_time_value.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/option_list.h"
#include "browser/engine/password_encoding.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/value_refresh.h"
#include "browser/string_tokens.h"
#include "browser/variables/setup_value.h"
#include "tests/browser/support/forms_fixture.h"
#include "uefi/ifr_builder.h"

namespace {

void EFIAPI NotifyNothing(EFI_EVENT, void*) {}

constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_QUESTION_ID kMode = 1;
constexpr EFI_QUESTION_ID kFan = 2;

class ControlModel : public FormsFixture {
 protected:
  CONTROL_RECORD* Control(UINTN index) { return FormsFixture::Control(1, index); }
  const uint8_t* Opcode(UINTN index) {
    return reinterpret_cast<const uint8_t*>(Control(index)->question_opcode);
  }

  // Mode, then Fan with three options of which the second shows only while Mode is 1, a 16-bit
  // numeric, a checkbox, an ordered list and a date, all in the driver's buffer store.
  void ParseQuestions() {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.Form(1, 20);
    b.OneOf({.prompt = 30, .id = kMode, .var_store_id = kStore, .var_store_info = 0},
            EFI_IFR_NUMERIC_SIZE_1)
        .Option(40, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .Option(41, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .End();
    b.OneOf({.prompt = 31,
             .id = kFan,
             .var_store_id = kStore,
             .var_store_info = 2,
             .flags = EFI_IFR_FLAG_CALLBACK},
            EFI_IFR_NUMERIC_SIZE_2)
        .Option(42, 0, EFI_IFR_TYPE_NUM_SIZE_16, 10);
    b.SuppressIf().EqIdVal(kMode, 0).Option(43, 0, EFI_IFR_TYPE_NUM_SIZE_16, 20).End();
    b.Option(44, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0x3000).End();
    b.Numeric({.id = 3, .var_store_id = kStore, .var_store_info = 4}, EFI_IFR_NUMERIC_SIZE_2,
              {5, 0x1234, 7})
        .End();
    b.Checkbox({.id = 4, .var_store_id = kStore, .var_store_info = 6}).End();
    b.OrderedList({.id = 5, .var_store_id = kStore, .var_store_info = 8}, 3)
        .Option(45, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .Option(46, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
        .End();
    b.Date({.id = 6, .var_store_id = kStore, .var_store_info = 12}).End();
    Parse(b.Build());
  }
};

TEST_F(ControlModel, OptionsHiddenByASuppressIfAreNotListed) {
  ParseQuestions();
  const UINTN slot = Control(0)->variable_slot;
  struct CASE {
    uint8_t mode;
    std::vector<uint64_t> values;
  };
  for (const CASE& c : {CASE{1, {10, 20, 0x3000}}, CASE{0, {10, 0x3000}}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(SetSetupValue(slot, 0, 1, &c.mode), EFI_SUCCESS);
    OPTION_LIST list;
    ASSERT_EQ(GetOptionList(Control(1), &list), EFI_SUCCESS);
    EXPECT_EQ(std::vector<uint64_t>(list.values.get(), list.values.get() + list.count), c.values);
    EXPECT_EQ(list.tokens.get()[list.count - 1], 44);
    EXPECT_TRUE(list.interactive);
    EXPECT_EQ(list.question_id, kFan);
    EXPECT_EQ(list.handle, hii_);
  }

  OPTION_LIST checkbox;
  ASSERT_EQ(GetOptionList(Control(3), &checkbox), EFI_SUCCESS);
  ASSERT_EQ(checkbox.count, 2u);
  EXPECT_EQ(checkbox.tokens.get()[0], kStrDisabled);
  EXPECT_EQ(checkbox.tokens.get()[1], kStrEnabled);
  EXPECT_FALSE(checkbox.interactive);
}

TEST_F(ControlModel, WidthsAndLimitsFollowTheQuestion) {
  ParseQuestions();
  EXPECT_EQ(GetMinimum(Opcode(2)), 5u);
  EXPECT_EQ(GetMaximum(Opcode(2)), 0x1234u);
  EXPECT_EQ(GetStep(Opcode(2)), 7u);
  EXPECT_EQ(GetStorageWidth(Opcode(2)), 2u);
  EXPECT_EQ(GetStorageWidth(Opcode(4)), 0u);  // an ordered list
  EXPECT_EQ(GetControlWidth(Control(4)), 3u);
  uint8_t type = 0;
  UINTN width = 0;
  ASSERT_EQ(GetOptionValueType(Control(1), &type, &width), EFI_SUCCESS);
  EXPECT_EQ(type, EFI_IFR_TYPE_NUM_SIZE_16);
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(GetVariableOffset(Control(2)), 4u);
}

TEST_F(ControlModel, DateFieldsOutOfRangeKeepTheStoredOnes) {
  ParseQuestions();
  const CONTROL_RECORD* date = Control(5);
  struct CASE {
    EFI_HII_DATE stored;
    EFI_TIME given;
    EFI_HII_DATE written;
  };
  const CASE cases[] = {
      {{2024, 5, 9}, {.year = 2025, .month = 13, .day = 3}, {2025, 5, 3}},
      {{2024, 14, 40}, {.year = 2025, .month = 13, .day = 32}, {2025, 1, 1}},
      {{2024, 5, 9}, {.year = 1999, .month = 12, .day = 31}, {1999, 12, 31}},
  };
  for (const CASE& c : cases) {
    ASSERT_EQ(SetSetupValue(date->variable_slot, 12, sizeof(c.stored), &c.stored), EFI_SUCCESS);
    ASSERT_EQ(SetDateTimeValue(date, c.given), EFI_SUCCESS);
    EFI_TIME read = {};
    ASSERT_EQ(GetDateTimeValue(date, &read), EFI_SUCCESS);
    EXPECT_EQ(read.year, c.written.year);
    EXPECT_EQ(read.month, c.written.month);
    EXPECT_EQ(read.day, c.written.day);
  }
}

TEST_F(ControlModel, ADriverChangedValueReachesTheCache) {
  ParseQuestions();
  const CONTROL_RECORD* fan = Control(1);
  store_[2] = 0x00;
  store_[3] = 0x30;
  ASSERT_EQ(RefreshControlValue(fan), EFI_SUCCESS);
  uint16_t cached = 0;
  ASSERT_EQ(GetSetupValue(fan->variable_slot, 2, sizeof(cached), &cached, false), EFI_SUCCESS);
  EXPECT_EQ(cached, 0x3000);

  // An ordered list reads its options' width times its containers.
  store_[8] = 2;
  store_[9] = 1;
  store_[10] = 2;
  ASSERT_EQ(RefreshControlValue(Control(4)), EFI_SUCCESS);
  uint8_t order[3] = {};
  ASSERT_EQ(GetSetupValue(fan->variable_slot, 8, sizeof(order), order, false), EFI_SUCCESS);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(order[2], 2);
}

TEST_F(ControlModel, ASignalledRefreshGroupBringsTheDriversValue) {
  constexpr EFI_GUID kGroup = {0x77777777, 0x8888, 0x9999, {1, 1, 2, 2, 3, 3, 4, 4}};
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(1, 20);
  b.Numeric(
       {.id = kFan, .var_store_id = kStore, .var_store_info = 2, .flags = EFI_IFR_FLAG_CALLBACK},
       EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1})
      .RefreshId(kGroup)
      .End();
  b.End();
  Parse(b.Build());
  gFormRegistration.registered = true;
  const CONTROL_RECORD* fan = Control(0);
  EXPECT_NE(fan->flags & kControlRefreshGroup, 0u);
  SetCurrentPageIndex(1);
  TakePageRedrawRequest();
  callbacks_.changing_answer = EFI_SUCCESS;
  callbacks_.other_answer = EFI_SUCCESS;

  store_[2] = 0x34;
  store_[3] = 0x12;
  EFI_EVENT signal = nullptr;
  ASSERT_EQ(BootServices()->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyNothing, nullptr,
                                            &kGroup, &signal),
            EFI_SUCCESS);
  // Signalled three times before the loop comes round: read once.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(BootServices()->signal_event(signal), EFI_SUCCESS);
  BootServices()->close_event(signal);
  ProcessPendingRefreshes();

  uint16_t cached = 0;
  ASSERT_EQ(GetSetupValue(fan->variable_slot, 2, sizeof(cached), &cached, false), EFI_SUCCESS);
  EXPECT_EQ(cached, 0x1234);
  EXPECT_TRUE(gPageRedrawRequested);
  int changing = 0;
  for (const auto& call : callbacks_.calls) changing += call.action == EFI_BROWSER_ACTION_CHANGING;
  EXPECT_EQ(changing, 1);
  gFormRegistration.registered = false;
}

TEST_F(ControlModel, ADriverSeesChangingThenChangedAndItsRefusalKeepsTheOldValue) {
  struct CASE {
    EFI_STATUS answer;
    std::vector<EFI_BROWSER_ACTION> calls;
    uint16_t cached;
  };
  const CASE cases[] = {
      {EFI_SUCCESS, {EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, 20},
      // The changing call is not handled by the driver: the change stands, and the changed
      // call follows, the one on which such a driver acts (the IPv4 driver's pages do).
      {EFI_NOT_FOUND, {EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, 20},
      {EFI_UNSUPPORTED, {EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, 20},
      {EFI_ACCESS_DENIED, {EFI_BROWSER_ACTION_CHANGING}, 10},
  };
  ParseQuestions();
  // The tables stand as a registration leaves them, which a driver's callback refreshes.
  gFormRegistration.registered = true;
  const CONTROL_RECORD* fan = Control(1);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.answer);
    const uint16_t old_value = 10;
    ASSERT_EQ(SetSetupValue(fan->variable_slot, 2, sizeof(old_value), &old_value), EFI_SUCCESS);
    callbacks_ = {};
    callbacks_.changing_answer = c.answer;
    callbacks_.other_answer = EFI_SUCCESS;

    // The front end keeps the old value, writes the new one, then tells the driver.
    SaveControlOldValue(fan);
    const uint16_t new_value = 20;
    ASSERT_EQ(SetSetupValue(fan->variable_slot, 2, sizeof(new_value), &new_value), EFI_SUCCESS);
    ProcessControlCallback(fan, kFan, 0, kCallbackChanging);

    std::vector<EFI_BROWSER_ACTION> actions;
    for (const auto& call : callbacks_.calls) {
      actions.push_back(call.action);
      EXPECT_EQ(call.question, kFan);
      EXPECT_EQ(call.value, new_value) << "the driver is told the value chosen";
    }
    EXPECT_EQ(actions, c.calls);
    uint16_t cached = 0;
    ASSERT_EQ(GetSetupValue(fan->variable_slot, 2, sizeof(cached), &cached, false), EFI_SUCCESS);
    EXPECT_EQ(cached, c.cached);
  }
  gFormRegistration.registered = false;
}

// A system password that a driver's callback leaves in place is stored in the board's encoding;
// one left empty is stored empty, so that clearing it leaves no password installed.
TEST_F(ControlModel, ASystemPasswordFromACallbackIsStoredEncodedAndAnEmptyOneStaysEmpty) {
  constexpr uint16_t kCharacters = 4;
  constexpr UINTN kSystemPasswordSlots[] = {5, 6};
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(1, 20);
  b.Password({.id = kMode, .var_store_id = kStore, .flags = EFI_IFR_FLAG_CALLBACK}, 0, kCharacters)
      .End();
  b.End();
  Parse(b.Build());
  gFormRegistration.registered = true;
  callbacks_.changing_answer = EFI_SUCCESS;
  callbacks_.other_answer = EFI_SUCCESS;
  CONTROL_RECORD* password = Control(0);
  for (const UINTN slot : kSystemPasswordSlots) {
    SCOPED_TRACE(slot);
    password->variable_slot = static_cast<uint32_t>(slot);
    struct TYPED {
      std::u16string text;
      std::u16string stored;
    };
    std::u16string encoded = u"abc";
    encoded.resize(kCharacters, u'\0');
    EncodePassword(encoded.data(), encoded.size() * sizeof(CHAR16));
    for (const TYPED& typed :
         {TYPED{u"abc", encoded}, TYPED{u"", std::u16string(kCharacters, u'\0')}}) {
      std::u16string text = typed.text;
      text.resize(kCharacters + 1, u'\0');
      SetPendingStringValue(password, text.data());
      ProcessControlCallback(password, kMode, 0, kCallbackChanging);
      std::u16string stored(kCharacters, u'x');
      ASSERT_EQ(GetSetupValue(slot, 0, stored.size() * sizeof(CHAR16), stored.data(), false),
                EFI_SUCCESS);
      EXPECT_EQ(stored, typed.stored);
    }
  }
  gFormRegistration.registered = false;
}

// A driver told of a change by a list entry hears it as a changed call; forms it withdrew during
// the call are taken in afterwards, as after any callback.
TEST_F(ControlModel, AChangedCallTakesInTheFormsTheDriverChanged) {
  ParseQuestions();
  gFormRegistration.registered = true;
  callbacks_.other_answer = EFI_SUCCESS;
  PAGE_RECORD* page = nullptr;
  ASSERT_EQ(GetPageRecord(1, &page), EFI_SUCCESS);
  page->hii_handle = kFormSetWithdrawn;  // as the driver's removal of its package leaves it

  constexpr uint64_t kEntry = 3;
  EXPECT_EQ(CallConfigAccessChanged(hii_, kFan, kEntry), EFI_SUCCESS);
  ASSERT_EQ(callbacks_.calls.size(), 1u);
  EXPECT_EQ(callbacks_.calls[0].action, EFI_BROWSER_ACTION_CHANGED);
  EXPECT_EQ(callbacks_.calls[0].question, kFan);
  EXPECT_EQ(callbacks_.calls[0].value, kEntry);
  EXPECT_EQ(page->hii_handle, kFormSetAbsent);
  gFormRegistration.registered = false;
}

}  // namespace

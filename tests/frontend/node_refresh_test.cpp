// What a setup page's value items show, from forms written with the IFR builder: a one-of whose
// stored value is not among its options falls back to its default, else to its smallest option,
// and writes that back at the question's full width; a password never shows what is stored; a
// number keeps its full range and step for the edit box; a question whose driver signals its
// refresh group is read again by the main loop's next pass.
#include "frontend/node_refresh.h"

#include <gmock/gmock.h>

#include <cstring>
#include <map>

#include "browser/engine/ifr_accessors.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/front_end_pass_work.h"
#include "gui/framework/setup_value_text.h"
#include "gui/widgets/edit_range.h"
#include "tests/browser/support/forms_fixture.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_FORM_ID kForm = 1;
constexpr uint16_t kWideOneOfOffset = 0;  // 4 bytes
constexpr uint16_t kPlainOneOfOffset = 4;
constexpr uint16_t kPasswordOffset = 8;  // 2 characters
constexpr uint16_t kNumberOffset = 12;   // 2 bytes
constexpr uint32_t kWideDefault = 0x10030;

enum Token : EFI_STRING_ID { kTitle = 20, kPrompt = 30, kLow = 40, kHigh = 41 };

class NodeValues : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{kTitle, u"Page"}, {kPrompt, u"Prompt"}, {kLow, u"Low"}, {kHigh, u"High"}};
  }

  // One form: a 4-byte one-of with a default, a 1-byte one-of without one, a password and a
  // 2-byte number that steps by 256.
  void ParseForms() {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.DefaultStore(kTitle, EFI_HII_DEFAULT_CLASS_STANDARD);
    b.Form(kForm, kTitle);
    b.OneOf(
         {.prompt = kPrompt, .id = 1, .var_store_id = kStore, .var_store_info = kWideOneOfOffset},
         EFI_IFR_NUMERIC_SIZE_4)
        .Option(kLow, 0, EFI_IFR_TYPE_NUM_SIZE_32, 0x10020)
        .Option(kHigh, 0, EFI_IFR_TYPE_NUM_SIZE_32, kWideDefault)
        .Default(EFI_HII_DEFAULT_CLASS_STANDARD, EFI_IFR_TYPE_NUM_SIZE_32, kWideDefault)
        .End();
    b.OneOf(
         {.prompt = kPrompt, .id = 2, .var_store_id = kStore, .var_store_info = kPlainOneOfOffset},
         EFI_IFR_NUMERIC_SIZE_1)
        .Option(kHigh, 0, EFI_IFR_TYPE_NUM_SIZE_8, 9)
        .Option(kLow, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3)
        .End();
    b.Password(
         {.prompt = kPrompt, .id = 3, .var_store_id = kStore, .var_store_info = kPasswordOffset}, 0,
         2)
        .End();
    b.Numeric({.prompt = kPrompt, .id = 4, .var_store_id = kStore, .var_store_info = kNumberOffset},
              EFI_IFR_NUMERIC_SIZE_2, {0, 0xF000, 256})
        .End();
    b.End();
    b.End();
    Parse(b.Build());
    BuildDefaultsCaches();
  }

  CONTROL_RECORD* ControlAt(uint16_t offset) {
    for (UINTN page = 0;; ++page) {
      PAGE_RECORD* record = nullptr;
      if (GetPageRecord(page, &record) != EFI_SUCCESS) return nullptr;
      for (UINTN i = 0; i < record->control_count; ++i) {
        CONTROL_RECORD* control = Control(page, i);
        if (control != nullptr && control->hii_handle != 0 &&
            (control->control_type & kControlTypeMask) != kControlSubtitle &&
            GetVariableOffset(control) == offset && control->question_opcode != 0) {
          return control;
        }
      }
    }
  }

  std::vector<uint8_t> Shown(CONTROL_RECORD* control) {
    ITEM_RECORD record = {.kind = kItemSetup, .code = kCodeControlValue, .data = control};
    uint32_t size = 0;
    auto* value = static_cast<uint8_t*>(ComputeNodeText(&record, &size));
    std::vector<uint8_t> bytes(value, value + (value != nullptr ? size : 0));
    FreePoolBuffer(value);
    return bytes;
  }

  template <typename T>
  T Cached(UINTN slot, uint16_t offset) {
    T value = {};
    GetSetupValue(slot, offset, sizeof(T), &value, false);
    return value;
  }

  static uint64_t AsIndex(const std::vector<uint8_t>& bytes) {
    uint64_t index = ~uint64_t{0};
    if (bytes.size() == sizeof(index)) std::memcpy(&index, bytes.data(), sizeof(index));
    return index;
  }
};

TEST_F(NodeValues, AnUnlistedOneOfValueFallsBackAndIsWrittenAtItsFullWidth) {
  const uint32_t stray = 0xABCD0005;
  std::memcpy(store_.data() + kWideOneOfOffset, &stray, sizeof(stray));
  store_[kPlainOneOfOffset] = 7;
  ParseForms();
  CONTROL_RECORD* wide = ControlAt(kWideOneOfOffset);
  CONTROL_RECORD* plain = ControlAt(kPlainOneOfOffset);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(plain, nullptr);

  // The default is listed: it is shown and all four bytes of it reach the cache.
  EXPECT_EQ(AsIndex(Shown(wide)), 1u);
  EXPECT_EQ(Cached<uint32_t>(wide->variable_slot, kWideOneOfOffset), kWideDefault);
  // No default: the smallest option, though it is listed second.
  EXPECT_EQ(AsIndex(Shown(plain)), 1u);
  EXPECT_EQ(Cached<uint8_t>(plain->variable_slot, kPlainOneOfOffset), 3);
  // Once written, the value is found as it stands.
  EXPECT_EQ(AsIndex(Shown(wide)), 1u);
}

TEST_F(NodeValues, APasswordShowsZerosAndANumberKeepsItsStep) {
  store_[kPasswordOffset] = 'a';
  store_[kPasswordOffset + 2] = 'b';
  ParseForms();
  CONTROL_RECORD* password = ControlAt(kPasswordOffset);
  ASSERT_NE(password, nullptr);
  const std::vector<uint8_t> shown = Shown(password);
  EXPECT_THAT(shown, testing::Each(0));
  EXPECT_FALSE(shown.empty());

  CONTROL_RECORD* number = ControlAt(kNumberOffset);
  ASSERT_NE(number, nullptr);
  ITEM_RECORD record = {.kind = kItemSetup, .code = kCodeControlValue, .data = number};
  ITEM_NODE node = {.record = &record, .control_data_kind = 209};
  std::unique_ptr<CControlData> data = BuildNumericItem(&node);
  auto* range = static_cast<CEditRange*>(data.get());
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->step, 256);
  EXPECT_EQ(range->maximum, 0xF000);
}

void EFIAPI NotifyNothing(EFI_EVENT, void*) {}

// A driver that signals its refresh group has its question read again by the main loop's next
// pass, and the page that shows it asks to be shown again.
TEST_F(NodeValues, ASignalledRefreshGroupIsReadAgainByTheNextPass) {
  constexpr EFI_GUID kGroup = {0x77777777, 0x8888, 0x9999, {1, 1, 2, 2, 3, 3, 4, 4}};
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kForm, kTitle);
  b.Numeric({.prompt = kPrompt, .id = 4, .var_store_id = kStore, .var_store_info = kNumberOffset},
            EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1})
      .RefreshId(kGroup)
      .End();
  b.End();
  b.End();
  Parse(b.Build());
  CONTROL_RECORD* number = ControlAt(kNumberOffset);
  ASSERT_NE(number, nullptr);
  SetCurrentPageIndex(number->page_index);
  TakePageRedrawRequest();
  const std::vector<uint8_t> shown(store_.size(), 0);
  ASSERT_EQ(SetSetupValue(number->variable_slot, 0, shown.size(), shown.data()), EFI_SUCCESS);

  store_[kNumberOffset] = 0x34;
  store_[kNumberOffset + 1] = 0x12;
  EFI_EVENT signal = nullptr;
  ASSERT_EQ(BootServices()->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyNothing, nullptr,
                                            &kGroup, &signal),
            EFI_SUCCESS);
  ASSERT_EQ(BootServices()->signal_event(signal), EFI_SUCCESS);
  BootServices()->close_event(signal);
  EXPECT_EQ(Cached<uint16_t>(number->variable_slot, kNumberOffset), 0);

  CFrontEndPassWork::GetInstance()->RunQueuedPageSwitch();
  EXPECT_EQ(Cached<uint16_t>(number->variable_slot, kNumberOffset), 0x1234);
}

// The edit box counts a number as its value item shows it: signed only for the signed display,
// and both display bits together read as unsigned decimal.
TEST_F(NodeValues, ANumbersEditRangeCountsItAsItsDisplayShowsIt) {
  constexpr uint8_t kBothDisplayBits = 0x30;
  const struct {
    uint8_t display;
    uint32_t mode;
  } cases[] = {{EFI_IFR_DISPLAY_INT_DEC, kIntegerDecimal},
               {EFI_IFR_DISPLAY_UINT_DEC, kIntegerDecimalUnsigned},
               {EFI_IFR_DISPLAY_UINT_HEX, kIntegerHex},
               {kBothDisplayBits, kIntegerDecimalUnsigned}};
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kForm, kTitle);
  uint16_t offset = 0;
  for (const auto& test : cases) {
    b.Numeric({.prompt = kPrompt,
               .id = static_cast<EFI_QUESTION_ID>(offset + 1),
               .var_store_id = kStore,
               .var_store_info = offset},
              static_cast<uint8_t>(EFI_IFR_NUMERIC_SIZE_2 | test.display), {0, 1000, 1})
        .End();
    offset += 2;
  }
  b.End();
  b.End();
  Parse(b.Build());
  offset = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.display);
    ITEM_RECORD record = {.kind = kItemSetup, .code = kCodeControlValue, .data = ControlAt(offset)};
    ASSERT_NE(record.data, nullptr);
    ITEM_NODE node = {.record = &record, .control_data_kind = 209};
    std::unique_ptr<CControlData> data = BuildNumericItem(&node);
    auto* range = static_cast<CEditRange*>(data.get());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->mode, test.mode);
    offset += 2;
  }
}

// The wizard's address boxes: the first octet of the address, the gateway and the name server
// keeps to a unicast class, every other octet takes a whole byte.
TEST(WizardAddressRanges, TheFirstOctetsStopAt223) {
  const struct {
    uint32_t code;
    int64_t maximum;
  } cases[] = {{kCodeWizardAddressFirst, 223},      {kCodeWizardAddressFirst + 1, 255},
               {kCodeWizardAddressFirst + 4, 255},  {kCodeWizardAddressFirst + 8, 223},
               {kCodeWizardAddressFirst + 12, 223}, {kCodeWizardAddressFirst + 15, 255}};
  for (const auto& test : cases) {
    ITEM_RECORD record = {.kind = kItemWindow, .code = test.code};
    ITEM_NODE node = {.record = &record, .control_data_kind = 111};
    std::unique_ptr<CControlData> data = BuildNumericItem(&node);
    auto* range = static_cast<CEditRange*>(data.get());
    ASSERT_NE(range, nullptr) << test.code;
    EXPECT_EQ(range->minimum, 0) << test.code;
    EXPECT_EQ(range->maximum, test.maximum) << test.code;
  }
}

}  // namespace

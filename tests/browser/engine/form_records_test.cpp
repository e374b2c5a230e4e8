// Records the forms parser makes where the owner's strings and stores matter: names of a
// name/value store, the default area and refresh count of a question, page parents without
// cycles, and references that name their target by the owner's device path.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "browser/engine/cross_form_references.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/device_path_text.h"
#include "browser/lib/pool.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/fake/device_path_bytes.h"
#include "uefi/ifr_builder.h"

namespace {

// Checks the records that parsing leaves behind for variables, defaults, refresh counts, page
// parents and references. Each test builds a package, hands it to the fixture's parser and then
// inspects the control, page or variable records by index. References need one more step after
// parsing: they are resolved control by control before their target page is read. Controls count
// from 0 within a page, while the first form is page 1, since a parent of 0 ends a chain of pages.
constexpr EFI_VARSTORE_ID kNames = 6;
constexpr EFI_VARSTORE_ID kEfiStore = 7;
enum : EFI_STRING_ID { kAlpha = 20, kBeta, kGamma, kOwnerPath, kOtherPath };

class FormRecords : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    // The fixture's driver has this path; without a firmware converter the engine names it.
    const std::vector<uint8_t> path =
        DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, {9, 9, 9, {9}}).Build();
    // The text comes from the engine's own conversion, so it matches what the engine derives from
    // the same path. The pool memory is freed on return, which is why the map below takes a copy;
    // a failed conversion leaves an empty string.
    const PoolPtr<CHAR16> owner(DevicePathToText(ByteSpan(path)));
    return {{kAlpha, u"Alpha"},
            {kBeta, u"Beta"},
            {kGamma, u"Gamma"},
            {kOwnerPath, std::u16string(owner != nullptr ? owner.get() : u"")},
            {kOtherPath, u"PCI(1F|2)\\"}};
  }
};

TEST_F(FormRecords, EachNameOfANameValueStoreIsAVariableOfItsOwn) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStoreNameValue(kStoreGuid, kNames);
  b.VarStoreEfi(kStoreGuid, kEfiStore, 7, 8, "Efi");
  b.Form(1, 20);
  // For a question of a name/value store, var_store_info carries the string id of the name, not an
  // offset.
  b.Numeric({.id = 1, .var_store_id = kNames, .var_store_info = kAlpha}, EFI_IFR_NUMERIC_SIZE_2,
            {0, 9, 1})
      .End();
  // Sits between the named questions on purpose: it is control 1, which the table of names below
  // skips, and its offset of 4 must survive.
  b.Numeric({.id = 2, .var_store_id = kEfiStore, .var_store_info = 4}, EFI_IFR_NUMERIC_SIZE_1,
            {0, 9, 1})
      .End();
  b.Checkbox({.id = 3, .var_store_id = kNames, .var_store_info = kBeta}).End();
  b.Numeric({.id = 4, .var_store_id = kNames, .var_store_info = kGamma}, EFI_IFR_NUMERIC_SIZE_4,
            {0, 9, 1})
      .End();
  b.End();
  Parse(b.Build());

  struct NAMED {
    UINTN control;
    const char16_t* name;
    uint16_t size;
  };
  UINTN slots[3] = {};
  // The sizes follow from the questions: two bytes and four for the numerics, one for the
  // checkbox.
  const NAMED named[] = {{0, u"Alpha", 2}, {2, u"Beta", 1}, {3, u"Gamma", 4}};
  for (UINTN i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CONTROL_RECORD* control = Control(1, named[i].control);
    const VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
    EXPECT_EQ(std::u16string(variable->name), named[i].name);
    EXPECT_EQ(variable->size, named[i].size);
    EXPECT_EQ(variable->flags, kVariableNameValueStore);
    EXPECT_EQ(variable->guid, kStoreGuid);
    // Each name is its own variable: the question's offset in it is 0, not the name's token.
    EXPECT_EQ(GetVariableOffset(control), 0u);
    slots[i] = control->variable_slot;
  }
  EXPECT_NE(slots[0], slots[1]);
  EXPECT_NE(slots[1], slots[2]);
  // A question of another store on the same page keeps its offset.
  EXPECT_EQ(GetVariableOffset(Control(1, 1)), 4u);
}

TEST_F(FormRecords, DefaultsFillTheAreaAfterTheHeader) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, 5, 16, "Cfg");
  b.Form(1, 20);
  b.Numeric({.id = 1, .var_store_id = 5}, EFI_IFR_NUMERIC_SIZE_2, {0, 99, 1})
      .Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 5)
      .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 7)
      .Default(3, EFI_IFR_TYPE_NUM_SIZE_16, 9)
      .End();
  // Four bytes for a question of one byte, to show that the extra ones are dropped.
  const uint8_t wide[] = {1, 2, 3, 4};
  b.Numeric({.id = 2, .var_store_id = 5, .var_store_info = 2}, EFI_IFR_NUMERIC_SIZE_1, {0, 9, 1})
      .DefaultBuffer(0, wide)
      .End();
  b.End();
  Parse(b.Build());

  const CONTROL_RECORD* numeric = Control(1, 0);
  ASSERT_EQ(numeric->default_count, 3);
  ASSERT_EQ(numeric->default_width, 2);
  EXPECT_EQ(numeric->Size(), CONTROL_RECORD::SizeFor(2, 3));
  // Every value takes two bytes, low byte first. Two leading values come first, 7 from default
  // 0x20 and 5 from default 0. Then each default follows as an id and a value in package order: 0
  // with 5, 0x20 with 7, 3 with 9. That makes 4 + 3 * 4 = 16 bytes.
  const uint8_t expected[] = {7, 0, 5, 0, 0, 0, 5, 0, 0x20, 0, 7, 0, 3, 0, 9, 0};
  EXPECT_EQ(std::memcmp(numeric->DefaultArea(), expected, sizeof(expected)), 0);

  // A default wider than the question's size is cut to it.
  const CONTROL_RECORD* small = Control(1, 1);
  EXPECT_EQ(small->default_width, 1);
  // With a width of 1 the second leading value is at index 1. It holds the value of default 0, cut
  // to the first byte of the buffer.
  EXPECT_EQ(small->DefaultArea()[1], 1);
}

// A refresh interval counts in fifths of a second, and one-of and checkbox questions take none.
TEST_F(FormRecords, RefreshIntervalsOfNumbersButNotOfChoices) {
  constexpr uint8_t kSeconds = 2;
  constexpr uint32_t kFifths = kSeconds * 5;
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, 5, 16, "Cfg");
  b.Form(1, 20);
  b.Numeric({.id = 1, .var_store_id = 5}, EFI_IFR_NUMERIC_SIZE_2, {0, 99, 1})
      .Refresh(kSeconds)
      .End();
  b.OneOf({.id = 2, .var_store_id = 5, .var_store_info = 2}, EFI_IFR_NUMERIC_SIZE_1)
      .Option(kAlpha, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .Refresh(kSeconds)
      .End();
  b.Checkbox({.id = 3, .var_store_id = 5, .var_store_info = 3}).Refresh(kSeconds).End();
  b.End();
  Parse(b.Build());
  // The count shares the flags word with other bits, so it is masked out first and then shifted
  // down: two seconds should read as 10.
  const auto count = [this](UINTN index) {
    return (Control(1, index)->flags & kControlRefreshCountMask) >> kControlRefreshCountShift;
  };
  EXPECT_EQ(count(0), kFifths);
  EXPECT_EQ(count(1), 0u);
  EXPECT_EQ(count(2), 0u);
}

TEST_F(FormRecords, ReferencesBackToAParentMakeNoCycle) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11);
  b.Form(1, 20).Ref({.prompt = 30}, 2).End();
  b.Form(2, 21).Ref({.prompt = 31}, 3).End();
  // Form 3 points back at form 2, which already refers to form 3. Taking 3 as the parent of 2
  // would make the two pages each other's parent.
  b.Form(3, 22).Ref({.prompt = 32}, 2).End();
  Parse(b.Build());
  // Three forms and the entry at index 0.
  ASSERT_EQ(gSetupTables.page_list->count, 4u);
  for (UINTN index = 1; index < 4; ++index) {
    SCOPED_TRACE(index);
    PAGE_RECORD* page = nullptr;
    UINTN steps = 0;
    // Climbs from each page towards 0. The longest valid chain, 3 to 2 to 1 to 0, takes three
    // steps, so the bound of four both stops an endless climb and reveals it.
    for (UINTN at = index; at != 0 && steps < 4; ++steps) {
      ASSERT_EQ(GetPageRecord(at, &page), EFI_SUCCESS);
      at = page->parent_page;
    }
    EXPECT_LT(steps, 4u);  // the chain of parents reaches the root
  }
  PAGE_RECORD* first = nullptr;
  ASSERT_EQ(GetPageRecord(1, &first), EFI_SUCCESS);
  // No form refers to the first one, so it has no parent.
  EXPECT_EQ(first->parent_page, 0);
}

TEST_F(FormRecords, AReferenceToAnUnknownFormSetFindsItsFormByTheOwnersDevicePath) {
  // A form set GUID that differs from the one in the package, so it cannot lead to the form by
  // itself.
  constexpr EFI_GUID kElsewhere = {0x12345678, 0x9abc, 0xdef0, {1, 1, 1, 1, 1, 1, 1, 1}};
  constexpr EFI_QUESTION_ID kTarget = 0x21;
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11);
  b.Form(1, 20);
  // The three references share form id, question and form set GUID. They differ only in the device
  // path: the owner's, one that belongs to nobody, and none at all.
  b.Ref4({.prompt = 30, .id = 1}, 2, kTarget, kElsewhere, kOwnerPath);
  b.Ref4({.prompt = 31, .id = 2}, 2, kTarget, kElsewhere, kOtherPath);
  b.Ref3({.prompt = 32, .id = 3}, 2, kTarget, kElsewhere);
  b.End();
  b.Form(2, 21).Checkbox({.prompt = 33, .id = kTarget}).End().End();
  Parse(b.Build());
  PAGE_RECORD* first = nullptr;
  ASSERT_EQ(GetPageRecord(1, &first), EFI_SUCCESS);
  // Resolves the whole page before anything is checked, because the expectations read what this
  // step leaves in the records.
  for (UINTN i = 0; i < first->control_count; ++i) {
    ResolveCrossFormReferences(first, Control(1, i));
  }
  EXPECT_EQ(Control(1, 0)->target_page_index, 2) << "the owner with that path holds the form";
  EXPECT_EQ(Control(1, 1)->target_page_index, 1) << "no owner has that path: its own page";
  EXPECT_EQ(Control(1, 2)->target_page_index, 2) << "found by form id in its own form set";
  // The question id is kept in each case, even for the second reference, whose page falls back to
  // its own.
  for (UINTN i = 0; i < first->control_count; ++i) {
    EXPECT_EQ(Control(1, i)->reference_question_id, kTarget);
  }
}

}  // namespace

// A driver's form apply and form discard requests act on the page shown and the pages its
// submenus lead to, and on nothing else; a load of defaults takes a driver's question whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "tests/browser/support/forms_fixture.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_FORM_ID kMainForm = 1;
constexpr EFI_FORM_ID kSubForm = 2;
constexpr EFI_FORM_ID kOtherForm = 3;
// Byte offsets in the driver's store of the three forms' numerics.
constexpr uint16_t kMainOffset = 0;
constexpr uint16_t kSubOffset = 2;
constexpr uint16_t kOtherOffset = 4;

// Three forms share one store: the main form leads to the sub form, and nothing leads to the other
// form. Edits go to the cache with Edit, while Stored looks at the driver's own bytes.
class PageRequests : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    IfrPackageBuilder b;
    // Lets Number add to the local builder while SetUp runs. It is cleared before the builder goes
    // out of scope, so Number must not be called from a test body.
    b_ = &b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    // Built ahead of the main form, so page order does not follow the form ids and the tests find
    // pages with PageOf.
    b.Form(kSubForm, 21);
    Number(2, kSubOffset);
    b.End();
    b.Form(kMainForm, 20);
    Number(1, kMainOffset);
    b.Ref({.prompt = 40, .id = 9}, kSubForm);
    b.Ref({.prompt = 41, .id = 10}, kSubForm);  // the same page twice
    b.Ref({.prompt = 42, .id = 11}, 0x7777);    // unresolved: a form that does not exist
    b.End();
    b.Form(kOtherForm, 22);
    Number(3, kOtherOffset);
    b.End();
    b.End();
    Parse(b.Build());
    b_ = nullptr;
    slot_ = PageControl(kMainForm, 0)->variable_slot;
    // Requests carry no page of their own and act on the current one, so it has to be the main
    // form before any dispatch.
    SetCurrentPageIndex(PageOf(kMainForm));
  }

  void Number(EFI_QUESTION_ID id, uint16_t offset) {
    builder().Numeric({.id = id, .var_store_id = kStore, .var_store_info = offset},
                      EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1});
    builder().End();
  }
  IfrPackageBuilder& builder() { return *b_; }

  UINTN PageOf(EFI_FORM_ID form) {
    for (UINTN i = 0; i < gSetupTables.page_list->count; ++i) {
      PAGE_RECORD* page = nullptr;
      // The package handle is compared too, because a form id is unique only within its own form
      // set.
      if (!EFI_ERROR(GetPageRecord(i, &page)) && page->form_id == form &&
          page->hii_handle == reinterpret_cast<uint64_t>(hii_)) {
        return i;
      }
    }
    // A function with a return value cannot use ASSERT, so a missing form is recorded as a failure
    // and page 0 stands in.
    ADD_FAILURE() << "no page for form " << form;
    return 0;
  }
  CONTROL_RECORD* PageControl(EFI_FORM_ID form, UINTN n) { return Control(PageOf(form), n); }

  void Edit(uint16_t offset, uint16_t value) {
    ASSERT_EQ(SetSetupValue(slot_, offset, sizeof(value), &value), EFI_SUCCESS);
  }
  uint16_t Cached(uint16_t offset) {
    uint16_t value = 0;
    // The last argument, false, asks for the current value instead of the default.
    GetSetupValue(slot_, offset, sizeof(value), &value, false);
    return value;
  }
  uint16_t Stored(uint16_t offset) {
    return static_cast<uint16_t>(store_[offset] | store_[offset + 1] << 8);
  }

  UINTN slot_ = 0;

 private:
  IfrPackageBuilder* b_ = nullptr;
};

TEST_F(PageRequests, ApplyStoresThePageAndItsSubpagesOnly) {
  Edit(kMainOffset, 0x1111);
  Edit(kSubOffset, 0x2222);
  Edit(kOtherOffset, 0x3333);

  // Success is expected even though one reference leads nowhere and two lead to the same page.
  EXPECT_EQ(DispatchActionRequest(EFI_BROWSER_ACTION_REQUEST_FORM_APPLY), EFI_SUCCESS);

  EXPECT_EQ(Stored(kMainOffset), 0x1111);
  EXPECT_EQ(Stored(kSubOffset), 0x2222);
  EXPECT_EQ(Stored(kOtherOffset), 0);
  // The other page's edit is still waiting for a save.
  EXPECT_EQ(Cached(kOtherOffset), 0x3333);
}

TEST_F(PageRequests, DiscardRestoresThePageAndItsSubpagesOnly) {
  // Written behind the cache's back, so a discarded value of 1 or 2 shows that the store was read
  // again, and not just that the edit was cleared to 0.
  store_[kMainOffset] = 0x01;
  store_[kSubOffset] = 0x02;
  store_[kOtherOffset] = 0x03;
  Edit(kMainOffset, 0x1111);
  Edit(kSubOffset, 0x2222);
  Edit(kOtherOffset, 0x3333);

  EXPECT_EQ(DispatchActionRequest(EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD), EFI_SUCCESS);

  EXPECT_EQ(Cached(kMainOffset), 0x01);
  EXPECT_EQ(Cached(kSubOffset), 0x02);
  EXPECT_EQ(Cached(kOtherOffset), 0x3333);
}

class DriverDefaults : public FormsFixture {};

TEST_F(DriverDefaults, AnOrderedListOfWideElementsIsLoadedWhole) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kMainForm, 20);
  b.OrderedList({.id = 1, .var_store_id = kStore, .var_store_info = 2}, 3)
      .Option(40, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
      .Option(41, 0, EFI_IFR_TYPE_NUM_SIZE_16, 2)
      .Option(42, 0, EFI_IFR_TYPE_NUM_SIZE_16, 3)
      .End();
  b.End();
  b.End();
  Parse(b.Build());
  const UINTN slot = Control(1, 0)->variable_slot;
  const uint16_t current[3] = {1, 2, 3};
  ASSERT_EQ(SetSetupValue(slot, 2, sizeof(current), current), EFI_SUCCESS);

  std::vector<uint8_t> standard(16, 0);
  // Three 16-bit elements fill six bytes from offset 2. Copying only one byte per element would
  // take 3, 0, 1 over the current 1, 2, 3 and give 3, 1, 3, so the last check would catch it.
  const uint8_t order[] = {3, 0, 1, 0, 2, 0};
  std::copy(std::begin(order), std::end(order), standard.begin() + 2);
  // Indexed by slot, with one entry for each slot in the cache; all but the driver's stay empty.
  // The entry points into standard, which must outlive the load.
  std::vector<VARIABLE_CACHE_ENTRY> defaults(gVariableCacheCount, VARIABLE_CACHE_ENTRY{});
  defaults[slot] = {standard.data(), standard.size()};
  gDefaultsCacheCount = defaults.size();
  LoadOptimalDefaults(defaults.data(), nullptr);
  // The entries are about to go with this test, so the global count must not describe them any
  // longer.
  gDefaultsCacheCount = 0;

  uint16_t loaded[3] = {};
  ASSERT_EQ(GetSetupValue(slot, 2, sizeof(loaded), loaded, false), EFI_SUCCESS);
  EXPECT_EQ(loaded[0], 3);
  EXPECT_EQ(loaded[1], 1);
  EXPECT_EQ(loaded[2], 2);
}

}  // namespace

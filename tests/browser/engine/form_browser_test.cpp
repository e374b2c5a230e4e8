// Another driver shows its forms through the form browser protocol, or reaches the browser's
// copy of its store, at the wrong time or without forms.
#include <gtest/gtest.h>

#include <string>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/control_callbacks.h"
#include "browser/engine/form_browser.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/fake/firmware_test.h"
#include "uefi/ifr_builder.h"

namespace {

class FormBrowser : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  }
};

TEST_F(FormBrowser, SendFormWantsHandlesThatCarryForms) {
  EXPECT_EQ(SendForm(&gFormBrowser2Interface, nullptr, 0, nullptr, 0, nullptr, nullptr),
            EFI_INVALID_PARAMETER);
  EFI_HII_HANDLE unknown = reinterpret_cast<EFI_HII_HANDLE>(uintptr_t{0x77});
  EXPECT_EQ(SendForm(&gFormBrowser2Interface, &unknown, 1, nullptr, 0, nullptr, nullptr),
            EFI_NOT_FOUND);
}

TEST_F(FormBrowser, RefusesInsideSetupAndOutsideACallback) {
  // A POST that runs setup.
  POST_SERVICES post = kDefaultPostServices;
  post.status = []() -> const POST_STATUS& {
    static constexpr POST_STATUS kInSetup = {.in_setup = true};
    return kInSetup;
  };
  gPostServices = &post;
  EFI_HII_HANDLE unknown = reinterpret_cast<EFI_HII_HANDLE>(uintptr_t{0x77});
  EXPECT_EQ(SendForm(&gFormBrowser2Interface, &unknown, 1, nullptr, 0, nullptr, nullptr),
            EFI_UNSUPPORTED);
  gPostServices = &kDefaultPostServices;
  UINTN size = 0;
  EXPECT_EQ(BrowserCallback(&gFormBrowser2Interface, &size, nullptr, true, nullptr, nullptr),
            EFI_UNSUPPORTED);
}

// A driver's store that the browser could not read holds, in the cache, only the bytes that
// were written since; the driver reading it back during its callback sees those bytes and zeros
// for the rest of its store, never memory beyond the cached value.
class BrowserCallbackOfAStore : public FormsFixture {};

TEST_F(BrowserCallbackOfAStore, ACacheShorterThanTheStoreReadsAsZerosBeyondIt) {
  constexpr EFI_VARSTORE_ID kStore = 5;
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(1, 20);
  b.Numeric({.id = 1, .var_store_id = kStore, .var_store_info = 0}, EFI_IFR_NUMERIC_SIZE_2,
            {0, 0xFFFF, 1})
      .End();
  b.End();
  Parse(b.Build());
  const UINTN slot = Control(1, 0)->variable_slot;
  const uint16_t value = 0xA55A;
  ASSERT_EQ(SetSetupValue(slot, 0, sizeof(value), &value), EFI_SUCCESS);

  gBrowserCallbackAllowed = true;
  UINTN size = 0;
  CHAR16 store_name[] = u"Cfg";
  EXPECT_EQ(BrowserCallback(&gFormBrowser2Interface, &size, nullptr, true, &kStoreGuid, store_name),
            EFI_BUFFER_TOO_SMALL);
  std::u16string results(size / sizeof(CHAR16), u'\0');
  EXPECT_EQ(BrowserCallback(&gFormBrowser2Interface, &size, results.data(), true, &kStoreGuid,
                            store_name),
            EFI_SUCCESS);
  results.resize(size / sizeof(CHAR16) - 1);
  EXPECT_EQ(results, u"OFFSET=0&WIDTH=10&VALUE=0000000000000000000000000000a55a");

  // Sent back, the whole store lands in the cache.
  CHAR16 change[] = u"OFFSET=000e&WIDTH=0002&VALUE=1234";
  size = sizeof(change);
  EXPECT_EQ(BrowserCallback(&gFormBrowser2Interface, &size, change, false, &kStoreGuid, store_name),
            EFI_SUCCESS);
  uint16_t last = 0;
  ASSERT_EQ(GetSetupValue(slot, 14, sizeof(last), &last, false), EFI_SUCCESS);
  EXPECT_EQ(last, 0x1234);
  gBrowserCallbackAllowed = false;
}

// A driver that sends the legacy order while the group shown is no longer among the boot options
// (they were enumerated anew) changes nothing and is told nothing went wrong; the group shown is
// then forgotten. One that is still listed is kept, and the value goes to the cache's write.
TEST_F(BrowserCallbackOfAStore, TheLegacyOrderIsTakenOnlyWhileItsGroupIsAmongTheBootOptions) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11);
  b.Form(1, 20).End();
  b.End();
  Parse(b.Build());
  const uint32_t order = 0x00010000;
  ASSERT_TRUE(SetCacheEntry(&gVariableCache[kLegacyDevOrderSlot], &order, sizeof(order)));
  // A board whose legacy order is a buffer store of the calling driver.
  GetVariableRecord(kLegacyDevOrderSlot)->hii_handle = reinterpret_cast<uint64_t>(hii_);
  BOOT_OPTION options[1] = {};
  options[0].number = 3;
  gBootOptions = options;
  gBootOptionCount = 1;
  BOOT_OPTION stale = options[0];  // the group as it was before the enumeration
  gBrowserCallbackAllowed = true;
  PushConfigContext(hii_, kLegacyDevOrderSlot);
  struct CASE {
    BOOT_OPTION* shown;
    BOOT_OPTION* shown_after;
  };
  const CASE cases[] = {{nullptr, nullptr}, {&stale, nullptr}, {&options[0], &options[0]}};
  for (const CASE& c : cases) {
    SetCurrentBbsGroup(c.shown);
    CHAR16 change[] = u"OFFSET=0000&WIDTH=0004&VALUE=00000001";
    UINTN size = sizeof(change);
    const EFI_STATUS sent =
        BrowserCallback(&gFormBrowser2Interface, &size, change, false, nullptr, nullptr);
    EXPECT_EQ(gCurrentBbsGroup, c.shown_after);
    if (c.shown_after != nullptr) continue;  // what the write makes of the value is its own
    EXPECT_EQ(sent, EFI_SUCCESS);
    uint32_t cached = 0;
    ASSERT_EQ(GetSetupValue(kLegacyDevOrderSlot, 0, sizeof(cached), &cached, false), EFI_SUCCESS);
    EXPECT_EQ(cached, order);
  }
  PopConfigContext();
  gBrowserCallbackAllowed = false;
  SetCurrentBbsGroup(nullptr);
  gBootOptions = nullptr;
  gBootOptionCount = 0;
}

}  // namespace

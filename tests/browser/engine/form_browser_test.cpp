// Another driver shows its forms through the form browser protocol, or reaches the browser's
// copy of its store, at the wrong time or without forms.
#include <gtest/gtest.h>

#include "browser/engine/form_browser.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "browser/lib/firmware_services.h"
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
  gInSetup = true;
  EFI_HII_HANDLE unknown = reinterpret_cast<EFI_HII_HANDLE>(uintptr_t{0x77});
  EXPECT_EQ(SendForm(&gFormBrowser2Interface, &unknown, 1, nullptr, 0, nullptr, nullptr),
            EFI_UNSUPPORTED);
  gInSetup = false;
  UINTN size = 0;
  EXPECT_EQ(BrowserCallback(&gFormBrowser2Interface, &size, nullptr, true, nullptr, nullptr),
            EFI_UNSUPPORTED);
}

}  // namespace

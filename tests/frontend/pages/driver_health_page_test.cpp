// The board's Driver Health page over a driver that reports its health: one row per driver,
// named with its state, and once the driver's row is chosen, one row per controller.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browser/engine/cross_form_references.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "post/health/driver_health.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_forms.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/component_name.h"
#include "uefi/driver_health.h"

namespace {

using testing::Contains;

// Handle that carries the controller's device path. SetUp fills it in once the path is installed.
// It is a global because GetHealthStatus is a plain protocol function without access to the
// fixture, and it needs the handle to recognise the one controller it answers for.
EFI_HANDLE gController = nullptr;

EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller,
                                  EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* state,
                                  EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE* form) {
  // Both optional outputs are cleared before the handles are checked, so a caller that is refused
  // still reads null and not whatever its variables held.
  if (messages != nullptr) *messages = nullptr;
  if (form != nullptr) *form = nullptr;
  // A null controller asks about the driver as a whole and passes this check, so the driver itself
  // also reports Repair Required. With a controller given, only gController without a child is
  // accepted; other handles are refused and get no state.
  if (controller != nullptr && (controller != gController || child != nullptr)) {
    return EFI_UNSUPPORTED;
  }
  *state = EfiDriverHealthStatusRepairRequired;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE, EFI_HANDLE,
                         EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DriverName(EFI_COMPONENT_NAME2_PROTOCOL*, const CHAR8*, CHAR16** name) {
  static CHAR16 kName[] = u"Disk Health Driver";
  *name = kName;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI ControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE, EFI_HANDLE,
                                 const CHAR8*, CHAR16**) {
  return EFI_UNSUPPORTED;
}

class DriverHealthPage : public BoardScenario {
 protected:
  void SetUp() override {
    SetUpBoard(/*qx_mode=*/false);
    health_ = {GetHealthStatus, Repair};
    names_.get_driver_name = DriverName;
    names_.get_controller_name = ControllerName;
    names_.supported_languages = const_cast<char*>("en-US");
    controller_path_ = DevicePathBuilder().Pci(3, 0).Build();
    gController = firmware().protocols().InstallPlatformProtocol(nullptr, kDevicePathProtocolGuid,
                                                                 controller_path_.data());
    // The handle returned here is passed to the next call, so health and name sit on the same
    // handle. On two handles the name could not be matched to this driver.
    EFI_HANDLE driver = firmware().protocols().InstallPlatformProtocol(
        nullptr, kDriverHealthProtocolGuid, &health_);
    firmware().protocols().InstallPlatformProtocol(driver, kComponentName2ProtocolGuid, &names_);
  }
  void TearDown() override {
    FreeDriverHealthNodes();
    BoardScenario::TearDown();
  }

  static void OpenDriverHealthPage() {
    UINTN page = 0;
    ASSERT_EQ(FindPageByFormSet(kSetupFormSetGuid, kDriverHealthForm, &page), EFI_SUCCESS);
    GoToPage(page);
  }

  EFI_DRIVER_HEALTH_PROTOCOL health_{};
  EFI_COMPONENT_NAME2_PROTOCOL names_{};
  // The protocol database is given a pointer into this buffer, so it must not be resized or freed
  // while the board runs.
  std::vector<uint8_t> controller_path_;
};

TEST_F(DriverHealthPage, TheDriversRowNamesItsStateAndLeadsToItsControllers) {
  std::vector<std::u16string> drivers, controllers;
  RunSetup({[] { OpenDriverHealthPage(); },
            [&] {
              drivers = ShownTexts();
              // The page's one driver row: Enter on it counts the driver's controllers.
              Press(SCAN_DOWN);
            },
            [&] { Press(SCAN_NULL, u'\r'); }, [&] { controllers = ShownTexts(); }});
  EXPECT_THAT(drivers, Contains(std::u16string(u"Disk Health Driver     Repair Required")));
  const std::u16string controller = u"Controller";
  // rfind with position 0 matches only at the start of the text. The row must begin with
  // "Controller" and end with the state; what stands between is left open.
  EXPECT_TRUE(std::any_of(controllers.begin(), controllers.end(), [&](const std::u16string& text) {
    return text.rfind(controller, 0) == 0 && text.ends_with(u"Repair Required");
  })) << "no controller row";
}

}  // namespace

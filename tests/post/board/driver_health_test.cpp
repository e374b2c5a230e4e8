// The driver-health page against a stand-in driver: its rows, the repair of a controller that
// needs one, the reboot a controller asks for, and the repair the boot launch tries.
#include <cstring>

#include "browser/engine/post_services.h"
#include "browser/lib/pool.h"
#include "post/health/driver_health.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/post/boot/boot_test.h"
#include "uefi/component_name.h"
#include "uefi/form_browser.h"

namespace {

// One driver that manages one controller, whose state the test sets.
struct FakeHealthDriver {
  EFI_DRIVER_HEALTH_PROTOCOL health{};
  EFI_COMPONENT_NAME2_PROTOCOL names{};
  EFI_HANDLE controller = nullptr;
  EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusRepairRequired;
  int repairs = 0;
};
FakeHealthDriver* gDriver = nullptr;
uint8_t gAnswer = 0;  // the button the person chooses in a message box
std::vector<std::u16string> gBoxes;

EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller,
                                  EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* state,
                                  EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE* form) {
  if (messages != nullptr) *messages = nullptr;
  if (form != nullptr) *form = nullptr;
  if (controller == nullptr) {
    *state = gDriver->state;
    return EFI_SUCCESS;
  }
  if (controller != gDriver->controller || child != nullptr) return EFI_UNSUPPORTED;
  *state = gDriver->state;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE,
                         EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
  if (controller != gDriver->controller) return EFI_UNSUPPORTED;
  ++gDriver->repairs;
  gDriver->state = EfiDriverHealthStatusHealthy;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DriverName(EFI_COMPONENT_NAME2_PROTOCOL*, const CHAR8* language, CHAR16** name) {
  static CHAR16 kName[] = u"Disk Health Driver";
  if (std::strcmp(language, "en-US") != 0) return EFI_UNSUPPORTED;
  *name = kName;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI ControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE, EFI_HANDLE,
                                 const CHAR8*, CHAR16**) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ShowBox(const CHAR16*, const CHAR16* text, uint8_t, uint8_t* chosen) {
  gBoxes.emplace_back(text);
  *chosen = gAnswer;
  return EFI_SUCCESS;
}

class DriverHealthTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    gDriver = &driver_;
    gBoxes.clear();
    driver_.health = {GetHealthStatus, Repair};
    driver_.names.get_driver_name = DriverName;
    driver_.names.get_controller_name = ControllerName;
    driver_.names.supported_languages = const_cast<char*>("en-US;fr-FR");
    controller_path_ = DevicePathBuilder().Pci(3, 0).Build();
    driver_.controller = firmware().protocols().InstallPlatformProtocol(
        nullptr, kDevicePathProtocolGuid, controller_path_.data());
    driver_handle_ = firmware().protocols().InstallPlatformProtocol(
        nullptr, kDriverHealthProtocolGuid, &driver_.health);
    firmware().protocols().InstallPlatformProtocol(driver_handle_, kComponentName2ProtocolGuid,
                                                   &driver_.names);
    saved_box_ = gPostManagerInterface.show_post_message_box;
    gPostManagerInterface.show_post_message_box = ShowBox;
  }
  void TearDown() override {
    gPostManagerInterface.show_post_message_box = saved_box_;
    FreeDriverHealthNodes();
    BootTest::TearDown();
  }

  FakeHealthDriver driver_;
  EFI_HANDLE driver_handle_ = nullptr;
  std::vector<uint8_t> controller_path_;
  decltype(gPostManagerInterface.show_post_message_box) saved_box_ = nullptr;
};

TEST_F(DriverHealthTest, ARowNamesTheDriverAndItsStateAndChoosingItRepairs) {
  const PoolPtr<CHAR16> row(BuildDriverHealthList(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::u16string(row.get()), u"Disk Health Driver     Repair Required");
  EXPECT_EQ(BuildDriverHealthList(1), nullptr);

  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);
  const auto* count = firmware().variables().Find(u"DrvHealthCtrlCnt", kDriverHealthCountGuid);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->data, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));

  HandleDriverHealthEntry(nullptr, 0);
  EXPECT_EQ(driver_.repairs, 1);
  HandleDriverHealthEntry(nullptr, 5);  // past the list: nothing
  EXPECT_EQ(driver_.repairs, 1);
}

TEST_F(DriverHealthTest, RebootRequiredAsksAndResetsColdOnOk) {
  driver_.state = EfiDriverHealthStatusRebootRequired;
  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);

  gAnswer = 1;  // Cancel
  HandleDriverHealthEntry(nullptr, 0);
  EXPECT_FALSE(firmware().WasReset());

  gAnswer = 0;  // Ok
  HandleDriverHealthEntry(nullptr, 0);
  ASSERT_TRUE(firmware().WasReset());
  EXPECT_EQ(firmware().LastReset()->type, EfiResetCold);
}

TEST_F(DriverHealthTest, AStateWithoutATextGivesTheNameAlone) {
  driver_.state = static_cast<EFI_DRIVER_HEALTH_STATUS>(9);
  const PoolPtr<CHAR16> row(BuildDriverHealthList(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::u16string(row.get()), u"Disk Health Driver");
  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);
  HandleDriverHealthEntry(nullptr, 0);
  EXPECT_EQ(driver_.repairs, 0);
}

}  // namespace

// The profile tool as a calling driver and a person meet it: without a USB drive it says so and
// fails; with one, its window runs until Esc is answered with Yes.
#include "frontend/tools/oc_profile_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"
#include "tests/gui/gui_stage.h"
#include "uefi/simple_text.h"

namespace {

constexpr uint8_t kMessaging = 3;
constexpr uint8_t kMedia = 4;
constexpr uint8_t kUsbNode = 5;
constexpr uint8_t kHardDriveNode = 1;

std::vector<uint8_t> UsbStick() {
  return DevicePathBuilder()
      .Pci(0x14, 0)
      .Node(kMessaging, kUsbNode, {1, 0})
      .Node(kMedia, kHardDriveNode, std::vector<uint8_t>(38))
      .Build();
}

const std::vector<uint8_t> kProfile = {'C', 'M', 'O', 7};
int gMakes = 0;

EFI_STATUS EFIAPI MakeProfile(uint64_t mode, uint64_t* size, void** buffer) {
  if (mode != kProfileMake) return EFI_UNSUPPORTED;
  ++gMakes;
  *buffer = AllocatePoolBuffer(kProfile.size());
  std::memcpy(*buffer, kProfile.data(), kProfile.size());
  *size = kProfile.size();
  return EFI_SUCCESS;
}

using KEY = std::pair<uint16_t, char16_t>;
constexpr KEY kEnter = {SCAN_NULL, CHAR_CARRIAGE_RETURN};
constexpr KEY kEscape = {SCAN_ESC, 0};

class OcProfileWindowTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_TRUE(stage_.Start(&firmware()));
    InstallFrontEndCalls();
    BuildConfirmDialog();
    gMakes = 0;
    stick_ = std::make_unique<FakeFileSystem>(BootServices(), u"STICK");
  }
  void TearDown() override {
    if (gConfirmDialog != nullptr) DestroyNodeWidgets(gConfirmDialog);
    RemoveFrontEndCalls();
    stick_.reset();
    FirmwareTest::TearDown();
  }

  // The keys a person presses, one whenever a pass finds none pending.
  void Script(std::vector<KEY> keys) {
    gKeys = std::move(keys);
    KEY_CODE_PROTOCOL* protocol = stage_.key_code().Protocol();
    gReadKey = protocol->read_key;
    gKeyCode = &stage_.key_code();
    protocol->read_key = &ReadScriptedKey;
  }
  static EFI_STATUS EFIAPI ReadScriptedKey(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
    const EFI_STATUS status = gReadKey(self, key);
    if (status != EFI_NOT_READY || gKeys.empty()) return status;
    KEY_CODE_RECORD next = {};
    next.scan_code = gKeys.front().first;
    next.unicode_char = gKeys.front().second;
    gKeys.erase(gKeys.begin());
    gKeyCode->Press(next);
    return status;
  }
  static inline std::vector<KEY> gKeys;
  static inline KEY_CODE_READ_KEY gReadKey = nullptr;
  static inline FakeKeyCode* gKeyCode = nullptr;

  GuiStage stage_;
  std::unique_ptr<FakeFileSystem> stick_;
};

TEST_F(OcProfileWindowTest, WithoutAUsbDriveTheToolSaysSoAndFails) {
  Script({kEnter});
  EXPECT_EQ(LaunchOcProfile(MakeProfile), EFI_LOAD_ERROR);
  EXPECT_EQ(gOcProfileRoot, nullptr);
  EXPECT_EQ(gMakes, 0);
}

TEST_F(OcProfileWindowTest, EscAsksBeforeTheWindowClosesAndNoKeepsIt) {
  stick_->SetDevicePath(UsbStick());
  Script({kEscape, kEscape,   // leave? No
          kEscape, kEnter});  // leave? Yes
  EXPECT_EQ(LaunchOcProfile(MakeProfile), EFI_SUCCESS);
  EXPECT_TRUE(gKeys.empty()) << "the first No kept the window for the second question";
  EXPECT_EQ(gOcProfileRoot, nullptr) << "the window is gone once it returned";
  EXPECT_EQ(gMakes, 0);
  EXPECT_EQ(stick_->OpenFiles(), 0u);
}

}  // namespace

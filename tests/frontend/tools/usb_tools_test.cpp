// The tools that leave files on a USB stick, as a person meets them: F12 saves the screen as it
// was before the popup, F2 in the profile tool saves exactly the calling driver's bytes and Enter
// loads them back, and a stick that is full, read-only or pulled out in mid-write answers with
// the tool's own failure message, never with a success and never with a hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/tools/oc_profile_window.h"
#include "frontend/tools/screenshot_popup.h"
#include "frontend/tools/volume_list.h"
#include "frontend/window_stack.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"
#include "tests/frontend/tools/tool_screen.h"
#include "uefi/simple_text.h"

namespace {

constexpr uint8_t kMessaging = 3;
constexpr uint8_t kMedia = 4;
constexpr uint8_t kUsbNode = 5;
constexpr uint8_t kHardDriveNode = 1;
constexpr size_t kBmpHeaderSize = 54;
constexpr size_t kScreenBmpSize = kBmpHeaderSize + 4 * 1024 * 768;

std::vector<uint8_t> UsbStick() {
  return DevicePathBuilder()
      .Pci(0x14, 0)
      .Node(kMessaging, kUsbNode, {1, 0})
      .Node(kMedia, kHardDriveNode, std::vector<uint8_t>(38))
      .Build();
}

const std::vector<uint8_t> kProfile = {'C', 'M', 'O', 0, 1, 2, 3, 4, 5};
std::vector<uint8_t> gApplied;

EFI_STATUS EFIAPI ProfileCallback(uint64_t mode, uint64_t* size, void** buffer) {
  if (mode == kProfileMake) {
    *buffer = AllocatePoolBuffer(kProfile.size());
    std::memcpy(*buffer, kProfile.data(), kProfile.size());
    *size = kProfile.size();
    return EFI_SUCCESS;
  }
  const auto* bytes = static_cast<const uint8_t*>(*buffer);
  gApplied.assign(bytes, bytes + *size);
  return EFI_SUCCESS;
}

class UsbToolsTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_TRUE(screen_.Start(&firmware()));
    gApplied.clear();
  }
  void TearDown() override {
    if (gVolumePopupRoot != nullptr) DestroyNodeWidgets(gVolumePopupRoot);
    FreeVolumeList();
    screen_.Stop();
    stick_.reset();
    FirmwareTest::TearDown();
  }

  FakeFileSystem& PlugInStick() {
    stick_ = std::make_unique<FakeFileSystem>(BootServices(), u"STICK");
    stick_->SetDevicePath(UsbStick());
    return *stick_;
  }
  void Script(std::vector<TOOL_KEY> keys) { screen_.Script(std::move(keys)); }
  bool Saw(const std::u16string& text) const { return screen_.Saw(text); }

  // Saves a screenshot on the first USB volume, as F12 and Enter on the popup's list do.
  void SaveScreenshotOnStick(std::vector<TOOL_KEY> answers) {
    CaptureScreen();
    ASSERT_NE(gVolumePopupRoot, nullptr);
    ASSERT_EQ(ShownWindow(), gVolumePopupRoot);
    Script(std::move(answers));
    SaveScreenshot(FindNodeByOwnId(gVolumePopupRoot, kVolumePopupListId)->record, 0);
  }

  ToolScreen screen_;
  std::unique_ptr<FakeFileSystem> stick_;
};

TEST_F(UsbToolsTest, F12SavesTheScreenAsItWasBeforeThePopup) {
  Script({kToolEnter});
  CaptureScreen();
  EXPECT_TRUE(Saw(u"Screen Capture Failed")) << "no stick";
  EXPECT_EQ(gVolumePopupRoot, nullptr);

  PlugInStick();
  screen_.stage().Pass();
  std::vector<uint32_t> before;
  for (int32_t y = 0; y < 768; ++y) {
    for (int32_t x = 0; x < 1024; ++x) before.push_back(screen_.stage().Pixel(x, y));
  }
  SaveScreenshotOnStick({kToolEnter});
  EXPECT_TRUE(Saw(u"Screen Capture Successfully"));
  EXPECT_FALSE(screen_.Stuck());

  const EFI_TIME now = firmware().Now();
  CHAR16 name[32];
  SPrintWide(name, 32, u"%02d%02d%02d%02d%02d%02d.BMP", now.year % 100, now.month, now.day,
             now.hour, now.minute, now.second);
  const std::optional<std::vector<uint8_t>> file = stick_->File(name);
  ASSERT_TRUE(file.has_value()) << "named from the clock";
  ASSERT_EQ(file->size(), kScreenBmpSize);
  size_t unlike = 0;
  for (int32_t y = 0; y < 768; ++y) {
    for (int32_t x = 0; x < 1024; ++x) {
      const uint8_t* pixel = file->data() + kBmpHeaderSize + ((767 - y) * 1024 + x) * 4;
      const uint32_t colour = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
      if (colour != (before[y * 1024 + x] & 0xFFFFFF)) ++unlike;
    }
  }
  EXPECT_EQ(unlike, 0u) << "the popup is not in the picture";
}

TEST_F(UsbToolsTest, F2SavesTheCallbacksBytesOverALongerFileAndEnterLoadsThemBack) {
  PlugInStick().AddFile(u"a.CMO", std::vector<uint8_t>(64, 0xEE));
  Script({kToolF2, ToolLetter(u'a'), kToolEnter,  // save as "a"
          kToolEnter,                             // saved: Ok
          kToolEnter, kToolEnter, kToolEnter,     // the folder's one file: load it? Yes; loaded: Ok
          kToolEscape, kToolEnter});              // leave? Yes
  EXPECT_EQ(LaunchOcProfile(ProfileCallback), EFI_SUCCESS);
  EXPECT_FALSE(screen_.Stuck());
  EXPECT_EQ(stick_->File(u"a.CMO"), kProfile);
  EXPECT_TRUE(Saw(u"BIOS settings saved: fs0:\\a.CMO"));
  EXPECT_TRUE(Saw(u"BIOS settings loaded successfully!"));
  EXPECT_EQ(gApplied, kProfile);
  EXPECT_EQ(stick_->OpenFiles(), 0u);
}

TEST_F(UsbToolsTest, WithoutAUsbStickTheProfileToolCannotLaunch) {
  Script({kToolEnter});
  EXPECT_EQ(LaunchOcProfile(ProfileCallback), EFI_LOAD_ERROR);
  EXPECT_TRUE(Saw(u"Unable to launch V.A. Zadediz"));
  EXPECT_EQ(gOcProfileRoot, nullptr);
}

TEST_F(UsbToolsTest, AStickThatCannotTakeTheFileGetsTheToolsFailureMessage) {
  const std::u16string kNtfs = u"USB flash drive with NTFS format is not supported.";
  const struct {
    const char* stick;
    void (*prepare)(FakeFileSystem&);
    std::u16string screenshot_says;
    std::u16string profile_says;
  } cases[] = {
      {"full", [](FakeFileSystem& v) { v.SetCapacity(4); }, u"USB flash drive is out of resources.",
       u"V.A. Zadediz failed to save the profile."},
      {"read-only", [](FakeFileSystem& v) { v.SetReadOnly(true); }, kNtfs, kNtfs},
      {"pulled out in mid-write", [](FakeFileSystem& v) { v.PullOutAfter(4); },
       u"USB flash drive is out of resources.", u"V.A. Zadediz failed to save the profile."},
  };
  for (const auto& test : cases) {
    screen_.Forget();
    test.prepare(PlugInStick());
    SaveScreenshotOnStick({kToolEnter});
    EXPECT_TRUE(Saw(test.screenshot_says)) << test.stick;
    EXPECT_FALSE(Saw(u"Screen Capture Successfully")) << test.stick;

    // A file that cannot be made closes the tool; one that cannot be written keeps it.
    screen_.Forget();
    test.prepare(PlugInStick());
    Script({kToolF2, ToolLetter(u'p'), kToolEnter, kToolEnter, kToolEscape, kToolEnter});
    LaunchOcProfile(ProfileCallback);
    EXPECT_TRUE(Saw(test.profile_says)) << test.stick;
    EXPECT_FALSE(Saw(u"BIOS settings saved")) << test.stick;
    EXPECT_FALSE(screen_.Stuck()) << test.stick;
    EXPECT_EQ(stick_->OpenFiles(), 0u) << test.stick;
  }
}

}  // namespace

// The files the tools leave on a USB stick, as a person finds them there afterwards: the
// screenshot's BMP, the profile's *.CMO and the settings report; and a stick that cannot take
// them giving a failure, never a success.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "frontend/tools/oc_profile_files.h"
#include "frontend/tools/screenshot_file.h"
#include "frontend/tools/volume_list.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr uint64_t kCreate = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;

std::vector<uint8_t> gProfile = {'C', 'M', 'O', 1, 2, 3};
std::vector<uint8_t> gApplied;
EFI_STATUS gCallbackStatus = EFI_SUCCESS;
int gCallbackCalls = 0;

EFI_STATUS EFIAPI ProfileCallback(uint64_t mode, uint64_t* size, void** buffer) {
  ++gCallbackCalls;
  if (EFI_ERROR(gCallbackStatus)) return gCallbackStatus;
  if (mode == kProfileMake) {
    *buffer = AllocatePoolBuffer(gProfile.size());
    std::memcpy(*buffer, gProfile.data(), gProfile.size());
    *size = gProfile.size();
  } else {
    const auto* bytes = static_cast<const uint8_t*>(*buffer);
    gApplied.assign(bytes, bytes + *size);
  }
  return EFI_SUCCESS;
}

class UsbFilesTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    CheckLeaksAtEnd();
    gApplied.clear();
    gCallbackStatus = EFI_SUCCESS;
    gCallbackCalls = 0;
    stick_ = std::make_unique<FakeFileSystem>(BootServices(), u"STICK");
    ASSERT_EQ(BuildVolumeList(), EFI_SUCCESS);
  }
  void TearDown() override {
    FreeVolumeList();
    stick_.reset();
    FirmwareTest::TearDown();
  }

  EFI_STATUS Screenshot(const std::u16string& name, const std::vector<uint8_t>& pixels) {
    EFI_FILE_PROTOCOL* file = OpenVolumeFile(&gVolumeList, name.c_str(), kCreate);
    if (file == nullptr) return EFI_NOT_FOUND;
    const EFI_STATUS status = WriteBmpFile(file, pixels.data(), pixels.size() / 4, kWidth, kHeight);
    CloseVolumeFile(file);
    return status;
  }

  std::unique_ptr<FakeFileSystem> stick_;
};

std::vector<uint8_t> ScreenWithRowNumbers() {
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
  for (uint32_t row = 0; row < kHeight; ++row) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* pixel = &pixels[(size_t{row} * kWidth + x) * 4];
      pixel[0] = static_cast<uint8_t>(row);       // blue
      pixel[1] = static_cast<uint8_t>(row >> 8);  // green
      pixel[2] = 0x7F;                            // red
    }
  }
  return pixels;
}

TEST_F(UsbFilesTest, AScreenshotIsABottomUpBmpOfTheWholeScreen) {
  const std::vector<uint8_t> screen = ScreenWithRowNumbers();
  ASSERT_EQ(Screenshot(u"fs0:\\260114120005.BMP", screen), EFI_SUCCESS);
  const std::vector<uint8_t> file = *stick_->File(u"260114120005.BMP");
  ASSERT_EQ(file.size(), 3145782u);
  BMP_FILE_HEADER header;
  std::memcpy(&header, file.data(), sizeof(header));
  EXPECT_EQ(std::string(header.signature, 2), "BM");
  EXPECT_EQ(+header.file_size, 3145782u);
  EXPECT_EQ(+header.pixel_offset, 54u);
  EXPECT_EQ(+header.width, 1024);
  EXPECT_EQ(+header.height, 768);
  EXPECT_EQ(+header.bits_per_pixel, 32);
  EXPECT_EQ(+header.image_size, 3145728u);
  // The file's first row is the screen's last, its last row the screen's first.
  EXPECT_EQ(file[54], static_cast<uint8_t>(767));
  EXPECT_EQ(file[55], 767 >> 8);
  EXPECT_EQ(file[file.size() - 4], 0);
  EXPECT_EQ(file[file.size() - 2], 0x7F);

  // A second capture within the same second replaces the first from its start.
  std::vector<uint8_t> dark(screen.size(), 0);
  ASSERT_EQ(Screenshot(u"fs0:\\260114120005.BMP", dark), EFI_SUCCESS);
  EXPECT_EQ(stick_->File(u"260114120005.BMP")->at(54), 0);
}

TEST_F(UsbFilesTest, AScreenshotThatDoesNotFitOrIsShortFails) {
  EXPECT_EQ(Screenshot(u"fs0:\\short.BMP", std::vector<uint8_t>(100)), EFI_UNSUPPORTED);
  stick_->SetCapacity(1 << 20);
  EXPECT_EQ(Screenshot(u"fs0:\\big.BMP", ScreenWithRowNumbers()), EFI_UNSUPPORTED);
}

TEST_F(UsbFilesTest, TheScreenshotsNameComesFromTheClock) {
  const struct {
    uint16_t year;
    const char16_t* name;
  } cases[] = {{2026, u"fs1:\\260114120005.BMP"},
               {1999, u"fs1:\\990114120005.BMP"},
               {1998, u"fs1:\\980114120005.BMP"}};
  for (const auto& test : cases) {
    EFI_TIME time{};
    time.year = test.year;
    time.month = 1;
    time.day = 14;
    time.hour = 12;
    time.second = 5;
    CHAR16 name[kScreenshotNameCharacters];
    ScreenshotFileName(name, kScreenshotNameCharacters, u"fs1:\\", time);
    EXPECT_EQ(std::u16string(name), test.name);
  }
}

TEST_F(UsbFilesTest, AProfileHoldsExactlyTheCallbacksBytesAndComesBack) {
  stick_->AddFile(u"a.CMO", std::vector<uint8_t>(64, 0xEE));
  BuildVolumeList();
  EXPECT_EQ(SaveProfileFile(&gVolumeList, u"fs0:\\a.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kDone);
  EXPECT_EQ(stick_->File(u"a.CMO"), gProfile);
  EXPECT_EQ(LoadProfileFile(&gVolumeList, u"fs0:\\a.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kDone);
  EXPECT_EQ(gApplied, gProfile);
}

TEST_F(UsbFilesTest, AProfileThatCannotBeMadeOrWrittenIsAFailure) {
  gCallbackStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(SaveProfileFile(&gVolumeList, u"fs0:\\b.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kSaveFailed);
  EXPECT_FALSE(stick_->File(u"b.CMO").has_value());  // the callback is asked first
  gCallbackStatus = EFI_SUCCESS;
  stick_->SetCapacity(3);
  EXPECT_EQ(SaveProfileFile(&gVolumeList, u"fs0:\\b.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kSaveFailed);
  stick_->SetReadOnly(true);
  EXPECT_EQ(SaveProfileFile(&gVolumeList, u"fs0:\\c.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kNotCreated);
  for (const CHAR16* name : {u"..", u"a\\b", u"x:y", u"", u"c/d"}) {
    EXPECT_FALSE(IsPlainFileName(name));
  }
  EXPECT_TRUE(IsPlainFileName(u"a"));
  CHAR16 path[kProfilePathCharacters];
  const std::u16string deep(340, u'd');
  EXPECT_FALSE(JoinProfilePath(path, kProfilePathCharacters, deep.c_str(), u"longname", u".CMO"));
  EXPECT_TRUE(JoinProfilePath(path, kProfilePathCharacters, u"fs0:\\", u"a", u".CMO"));
  EXPECT_EQ(std::u16string(path), u"fs0:\\a.CMO");
}

TEST_F(UsbFilesTest, LoadingReportsWhatWentWrong) {
  stick_->AddFile(u"empty.CMO", {});
  stick_->AddFile(u"good.CMO", {9});
  EXPECT_EQ(LoadProfileFile(&gVolumeList, u"fs0:\\none.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kNotOpened);
  EXPECT_EQ(LoadProfileFile(&gVolumeList, u"fs0:\\empty.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kReadFailed);
  EXPECT_EQ(gCallbackCalls, 0);
  gCallbackStatus = EFI_INVALID_PARAMETER;
  EXPECT_EQ(LoadProfileFile(&gVolumeList, u"fs0:\\good.CMO", &ProfileCallback),
            PROFILE_OUTCOME::kLoadRefused);
}

TEST_F(UsbFilesTest, TheReportIsUtf16WithAMarkAStampAndOneLinePerSetting) {
  EFI_TIME time{};
  time.year = 2026;
  time.month = 1;
  time.day = 14;
  time.hour = 9;
  time.minute = 30;
  const std::u16string report = ReportText(
      {ReportLine(u"CPU Ratio", u"Auto"), ReportLine(std::u16string(120, u'p'), u"v")}, time);
  const std::u16string expected_start = u"\xFEFF[2026/01/14 09:30:00]\r\nCPU Ratio [Auto]\r\n";
  EXPECT_EQ(report.substr(0, expected_start.size()), expected_start);
  EXPECT_EQ(report.size(), expected_start.size() + 99 + 2);
  ASSERT_EQ(SaveReportFile(&gVolumeList, u"fs0:\\x_setting.txt", report), PROFILE_OUTCOME::kDone);
  const std::vector<uint8_t> file = *stick_->File(u"x_setting.txt");
  ASSERT_EQ(file.size(), report.size() * 2);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xFE);
  stick_->PullOutAfter(10);
  EXPECT_EQ(SaveReportFile(&gVolumeList, u"fs0:\\y_setting.txt", report),
            PROFILE_OUTCOME::kSaveFailed);
}

}  // namespace

// The firmware-image layer as the flash window and the platform meet it: nothing from a capsule
// runs before the platform's resident service has accepted the whole capsule; the capsule's own
// driver then verifies and writes it; every refusal or failure puts the resident service back.
#include "frontend/tools/flash_capsule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/lib/firmware_services.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/hand_off_list.h"
#include "tests/frontend/tools/capsule_fixtures.h"
#include "tests/frontend/tools/fake_flash_service.h"
#include "uefi/configuration_table.h"
#include "uefi/hob.h"

namespace {

using ::testing::ElementsAre;

constexpr uint16_t kImageOffset = 512;
// The byte the tests' resident service looks at instead of a signature.
constexpr size_t kSealOffset = 40;
constexpr uint8_t kSeal = 0xA5;

std::vector<uint32_t> gDrawn;
int gProcessingShown = 0;
int gNoticesShown = 0;
int gFailuresShown = 0;
std::function<void()> gDuringNotice;

const FLASH_DISPLAY kDisplay = {
    .show_processing = [] { ++gProcessingShown; },
    .draw_progress = [](uint32_t value) { gDrawn.push_back(value); },
    .show_reset_notice =
        [] {
          ++gNoticesShown;
          if (gDuringNotice) gDuringNotice();
        },
    .show_update_failed = [] { ++gFailuresShown; },
};

Bytes SealedCapsule(const Bytes& image) {
  Bytes capsule = FirmwareCapsule(image, kImageOffset);
  capsule[kSealOffset] = kSeal;
  return capsule;
}

class FlashCapsuleTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    gDrawn.clear();
    gProcessingShown = gNoticesShown = gFailuresShown = 0;
    gDuringNotice = nullptr;
    resident_.accepts = [](const uint8_t* image) { return image[kSealOffset] == kSeal; };
    resident_.Install(BootServices());
  }
  void TearDown() override {
    RestorePlatformFlashService();
    FirmwareTest::TearDown();
  }

  // The capsule's driver: started from the capsule's PE32 section, it installs its service.
  void ScriptCapsuleDriver(EFI_STATUS load_status = EFI_SUCCESS,
                           EFI_STATUS start_status = EFI_SUCCESS) {
    firmware().images().Add({.device_path = {},
                             .load_status = load_status,
                             .entry = [this, start_status](EFI_HANDLE, EFI_SYSTEM_TABLE* table) {
                               if (EFI_ERROR(start_status)) return start_status;
                               capsule_driver_.Install(table->boot_services);
                               return EFI_SUCCESS;
                             }});
  }

  FakeFlashService resident_{"ZX90M-KESTRL", "38", "03", "01/22/2018"};
  FakeFlashService capsule_driver_{"ZX90M-KESTRL", "38", "04", "03/14/2018"};
  const Bytes good_ = SealedCapsule(DriverVolume({DriverSection()}));
};

TEST_F(FlashCapsuleTest, AnAcceptedCapsuleStartsItsDriverInTheResidentServicesPlace) {
  ScriptCapsuleDriver();
  ASSERT_EQ(LoadFlashDriverFromCapsule(good_), EFI_SUCCESS);
  // The resident service saw the whole capsule from its first byte, in the agreed mode.
  EXPECT_THAT(resident_.verified, ElementsAre(good_.data()));
  EXPECT_THAT(resident_.mode_at_verify, ElementsAre(kFlashModeWord));
  ASSERT_EQ(firmware().images().Loads().size(), 1u);
  EXPECT_TRUE(firmware().images().Loads()[0].from_buffer);
  EXPECT_EQ(LocatePlatformFlash(), capsule_driver_.Protocol());

  EXPECT_EQ(VerifyFlashImage(good_, EFI_SUCCESS, LocatePlatformFlash()), EFI_SUCCESS);
  const FLASH_IMAGE_INFO info = ReadFlashImageInfo(LocatePlatformFlash());
  EXPECT_STREQ(info.model, "ZX90M-KESTRL");
  EXPECT_STREQ(info.version_minor, "04");
  EXPECT_STREQ(info.date, "03/14/2018");

  // A No puts the platform's service back, and it judges the next file.
  RestorePlatformFlashService();
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());
}

TEST_F(FlashCapsuleTest, NothingFromARefusedCapsuleRuns) {
  Bytes changed = good_;
  changed[kSealOffset] = 0;
  // The header states one byte more than the file holds; the volume is still found.
  Bytes cut = FirmwareCapsule(DriverVolume({DriverSection()}), 4096);
  cut[kSealOffset] = kSeal;
  cut.resize(cut.size() - 1);
  ScriptCapsuleDriver();
  const struct {
    const char* capsule;
    Bytes bytes;
    EFI_STATUS expected;
  } cases[] = {
      {"refused by the platform", changed, EFI_SECURITY_VIOLATION},
      {"cut off", cut, EFI_SECURITY_VIOLATION},
      {"without a flash driver", SealedCapsule(FirmwareVolume({})), EFI_NOT_FOUND},
      {"of random bytes", Bytes(9000, 0x3C), EFI_NOT_FOUND},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(LoadFlashDriverFromCapsule(test.bytes), test.expected) << test.capsule;
    EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol()) << test.capsule;
  }
  EXPECT_TRUE(firmware().images().Loads().empty());
  // Only the whole capsule ever reached the service, never the cut-off one.
  EXPECT_THAT(resident_.verified, ElementsAre(cases[0].bytes.data()));

  // A good capsule still works afterwards.
  EXPECT_EQ(LoadFlashDriverFromCapsule(good_), EFI_SUCCESS);
  EXPECT_EQ(LocatePlatformFlash(), capsule_driver_.Protocol());
}

// The resident service judges the capsule only as far as its header says it runs, so nothing
// behind that is ever started, and a tail behind a good capsule changes nothing.
TEST_F(FlashCapsuleTest, OnlyTheBytesTheCapsuleStatesAreSearchedForItsDriver) {
  constexpr size_t kVolumeStep = 4096;
  Bytes smuggled = SealedCapsule(FirmwareVolume({}));
  smuggled.resize((smuggled.size() / kVolumeStep + 1) * kVolumeStep, 0);
  const Bytes appended = DriverVolume({DriverSection()});
  smuggled.insert(smuggled.end(), appended.begin(), appended.end());
  ScriptCapsuleDriver();
  EXPECT_EQ(LoadFlashDriverFromCapsule(smuggled), EFI_NOT_FOUND);
  EXPECT_TRUE(firmware().images().Loads().empty());
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());

  Bytes padded = good_;
  padded.resize(good_.size() + 3 * kVolumeStep, 0x5A);
  ASSERT_EQ(LoadFlashDriverFromCapsule(padded), EFI_SUCCESS);
  EXPECT_EQ(LocatePlatformFlash(), capsule_driver_.Protocol());
}

TEST_F(FlashCapsuleTest, WithoutAResidentServiceNoCapsuleIsTrusted) {
  EFI_HANDLE handle = nullptr;
  UINTN size = sizeof(handle);
  ASSERT_EQ(BootServices()->locate_handle(ByProtocol, &kPlatformFlashProtocolGuid, nullptr, &size,
                                          &handle),
            EFI_SUCCESS);
  BootServices()->uninstall_protocol_interface(handle, &kPlatformFlashProtocolGuid,
                                               resident_.Protocol());
  ScriptCapsuleDriver();
  EXPECT_EQ(LoadFlashDriverFromCapsule(good_), EFI_SECURITY_VIOLATION);
  EXPECT_TRUE(firmware().images().Loads().empty());
}

TEST_F(FlashCapsuleTest, AFailedLoadPutsTheResidentServiceBack) {
  ScriptCapsuleDriver(EFI_LOAD_ERROR);
  EXPECT_EQ(LoadFlashDriverFromCapsule(good_), EFI_LOAD_ERROR);
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());
}

TEST_F(FlashCapsuleTest, AFailedStartPutsTheResidentServiceBack) {
  ScriptCapsuleDriver(EFI_SUCCESS, EFI_DEVICE_ERROR);
  EXPECT_EQ(LoadFlashDriverFromCapsule(good_), EFI_DEVICE_ERROR);
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());
}

TEST_F(FlashCapsuleTest, TheWriteDrawsItsProgressAndReportsTheServicesText) {
  ScriptCapsuleDriver();
  ASSERT_EQ(LoadFlashDriverFromCapsule(good_), EFI_SUCCESS);
  CHAR16 error[256] = u"untouched";
  EXPECT_EQ(FlashFirmwareImage(good_, kDisplay, error, 256), EFI_SUCCESS);
  EXPECT_EQ(gProcessingShown, 1);
  EXPECT_THAT(gDrawn, ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(capsule_driver_.mode_at_update, kFlashModeWord);
  EXPECT_EQ(std::u16string(error), u"untouched");

  capsule_driver_.error = std::string(400, 'e');  // longer than any buffer of ours
  capsule_driver_.progress_steps = 0;
  EXPECT_EQ(FlashFirmwareImage(good_, kDisplay, error, 256), EFI_UNSUPPORTED);
  EXPECT_EQ(std::u16string(error), std::u16string(255, u'e'));
  EXPECT_FALSE(firmware().WasReset());
}

TEST_F(FlashCapsuleTest, WithoutAServiceTheWriteFailsWithItsOwnText) {
  EFI_HANDLE handle = nullptr;
  UINTN size = sizeof(handle);
  BootServices()->locate_handle(ByProtocol, &kPlatformFlashProtocolGuid, nullptr, &size, &handle);
  BootServices()->uninstall_protocol_interface(handle, &kPlatformFlashProtocolGuid,
                                               resident_.Protocol());
  CHAR16 error[256] = {};
  EXPECT_EQ(FlashFirmwareImage(good_, kDisplay, error, 256), EFI_NOT_FOUND);
  EXPECT_EQ(std::u16string(error), u"Updating failed!");
  EXPECT_EQ(gProcessingShown, 0);
}

TEST_F(FlashCapsuleTest, TheSuccessNoticeEndsInOneColdResetByTheTimer) {
  gDuringNotice = [this] {
    EXPECT_FALSE(firmware().WasReset());
    AdvanceTime(5000);
    EXPECT_TRUE(firmware().WasReset());
  };
  ResetAfterFlash(kDisplay);
  EXPECT_EQ(gNoticesShown, 1);
  ASSERT_TRUE(firmware().LastReset().has_value());
  EXPECT_EQ(firmware().LastReset()->type, EfiResetCold);
}

TEST_F(FlashCapsuleTest, TheSuccessNoticeClickedAwayResetsAtOnce) {
  ResetAfterFlash(kDisplay);
  ASSERT_TRUE(firmware().LastReset().has_value());
  EXPECT_EQ(firmware().LastReset()->type, EfiResetCold);
  AdvanceTime(6000);  // the timer is gone: no second reset
}

TEST_F(FlashCapsuleTest, TheCapsuleLeftInMemoryIsTheFirstWholeOne) {
  const Bytes cut(good_.begin(), good_.begin() + 100);
  Bytes second = good_;
  second[kSealOffset + 1] = 2;
  // The platform's outer header in front of the third: skipped by its stated size.
  Bytes wrapped(28, 0);
  const EFI_GUID update_guid = {
      0x261af9e7, 0xe010, 0x5519, {0x8c, 0x18, 0x19, 0xc9, 0xe2, 0xbf, 0xe6, 0xb3}};
  std::memcpy(wrapped.data(), &update_guid, sizeof(update_guid));
  wrapped[16] = 28;
  wrapped.insert(wrapped.end(), good_.begin(), good_.end());
  std::vector<uint64_t> list = HandOffList(BOOT_ON_FLASH_UPDATE, {cut, wrapped, second});
  BootServices()->install_configuration_table(&kHobListGuid, list.data());

  EXPECT_EQ(ReadBootMode(), BOOT_ON_FLASH_UPDATE);
  ByteSpan found;
  ASSERT_TRUE(FindCapsuleHob(&found));
  EXPECT_EQ(found.data(), wrapped.data() + 28);
  EXPECT_EQ(found.size(), good_.size());
}

TEST_F(FlashCapsuleTest, AFlashUpdateBootFlashesTheCapsuleInMemoryWithoutAQuestion) {
  ScriptCapsuleDriver();
  std::vector<uint64_t> list = HandOffList(BOOT_ON_FLASH_UPDATE, {good_});
  BootServices()->install_configuration_table(&kHobListGuid, list.data());
  FlashUpdateFromMemory(kDisplay);
  EXPECT_EQ(capsule_driver_.updates, 1);
  EXPECT_EQ(gNoticesShown, 1);
  EXPECT_EQ(gFailuresShown, 0);
  EXPECT_TRUE(firmware().WasReset());
}

TEST_F(FlashCapsuleTest, AFlashUpdateBootWithABadCapsuleOrAFailedWriteSaysSoAndStays) {
  Bytes changed = good_;
  changed[kSealOffset] = 0;
  for (const bool write_fails : {false, true}) {
    SCOPED_TRACE(write_fails ? "the write fails" : "the capsule is refused");
    ScriptCapsuleDriver();
    capsule_driver_.error = write_fails ? "no flash chip" : "";
    std::vector<uint64_t> list =
        HandOffList(BOOT_ON_FLASH_UPDATE, {write_fails ? ByteSpan(good_) : ByteSpan(changed)});
    BootServices()->install_configuration_table(&kHobListGuid, list.data());
    gFailuresShown = 0;
    FlashUpdateFromMemory(kDisplay);
    EXPECT_EQ(gFailuresShown, 1);
    EXPECT_EQ(gNoticesShown, 0);
    EXPECT_FALSE(firmware().WasReset());
    EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());
    BootServices()->install_configuration_table(&kHobListGuid, nullptr);
  }
}

TEST_F(FlashCapsuleTest, OtherBootModesLeaveACapsuleInMemoryAlone) {
  ScriptCapsuleDriver();
  std::vector<uint64_t> list = HandOffList(BOOT_IN_RECOVERY_MODE, {good_});
  BootServices()->install_configuration_table(&kHobListGuid, list.data());
  FlashUpdateFromMemory(kDisplay);
  EXPECT_TRUE(resident_.verified.empty());
  EXPECT_EQ(gFailuresShown, 0);
}

TEST_F(FlashCapsuleTest, NoCapsuleInMemoryLeavesTheOutputAlone) {
  ByteSpan found;
  EXPECT_FALSE(FindCapsuleHob(&found));
  EXPECT_EQ(ReadBootMode(), 0u);
  std::vector<uint64_t> list = HandOffList(BOOT_IN_RECOVERY_MODE, {});
  BootServices()->install_configuration_table(&kHobListGuid, list.data());
  EXPECT_EQ(ReadBootMode(), BOOT_IN_RECOVERY_MODE);
  EXPECT_FALSE(FindCapsuleHob(&found));
  EXPECT_TRUE(found.empty());
}

}  // namespace

// The board's variables on a fresh machine and on one whose settings were changed, the standard
// defaults image as setup reads it, and the tuning profile's round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "browser/variables/nvar_store.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_variables.h"
#include "reference-board/forms/tuning_profile.h"
#include "tests/fake/firmware_test.h"

namespace {

// These tests run the board's variable code on the fake firmware's variable store.
// CreateBoardVariables fills the store and Read fetches the results through the runtime services.
// The defaults image is parsed with the product's NVAR reader, so builder and reader must agree on
// its layout. The tuning profile tests work on byte buffers and BOARD_SETUP values alone.
constexpr EFI_GUID kDefaultsImageGuid = {
    0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24}};
// The UEFI bits for non-volatile storage, boot-service access and runtime access together.
constexpr uint32_t kNonVolatile = 0x7;

class BoardVariables : public FirmwareTest {
 protected:
  std::vector<uint8_t> Read(const CHAR16* name, const EFI_GUID& guid) {
    UINTN size = 0;
    uint32_t attributes = 0;
    // The first call passes size 0 and no buffer, so an existing variable answers
    // EFI_BUFFER_TOO_SMALL and reports its size. Any other answer, such as not found, becomes an
    // empty vector, which the tests read as no variable.
    if (RuntimeServices()->get_variable(name, &guid, &attributes, &size, nullptr) !=
        EFI_BUFFER_TOO_SMALL) {
      return {};
    }
    std::vector<uint8_t> value(size);
    EXPECT_EQ(RuntimeServices()->get_variable(name, &guid, &attributes, &size, value.data()),
              EFI_SUCCESS);
    return value;
  }
};

TEST_F(BoardVariables, AFreshMachineGetsEveryVariableAtItsSize) {
  ASSERT_EQ(CreateBoardVariables(RuntimeServices()), EFI_SUCCESS);
  const std::vector<uint8_t> setup = Read(u"Setup", kSetupVariableGuid);
  // Setup must have exactly this size, and the assertion also protects the indexing below. The
  // other variables have only a lower bound and may grow.
  ASSERT_EQ(setup.size(), 455u);
  EXPECT_EQ(setup[offsetof(BOARD_SETUP, start_in_qx)], 1) << "setup opens on the QX page";
  EXPECT_EQ(setup[offsetof(BOARD_SETUP, tab_slides_off)], 0) << "the tabs slide";
  EXPECT_GE(Read(u"ZFan", kSetupVariableGuid).size(), 34u);
  EXPECT_GE(Read(u"ZFanConfig", kSetupVariableGuid).size(), 56u);
  EXPECT_GE(Read(u"VARSTORE_OCMR_SETTINGS_NAME", kOcmrSettingsGuid).size(), 14u);
  EXPECT_FALSE(Read(u"StdDefaults", kDefaultsImageGuid).empty());
}

TEST_F(BoardVariables, ChangedSettingsSurviveTheNextStart) {
  BOARD_SETUP changed = DefaultBoardSetup();
  // A fresh machine gets 1 here, so the 0 can remain only if the next start leaves the stored
  // variable alone.
  changed.start_in_qx = 0;
  ASSERT_EQ(RuntimeServices()->set_variable(u"Setup", &kSetupVariableGuid, kNonVolatile,
                                            sizeof(changed), &changed),
            EFI_SUCCESS);
  ASSERT_EQ(CreateBoardVariables(RuntimeServices()), EFI_SUCCESS);
  EXPECT_EQ(Read(u"Setup", kSetupVariableGuid)[offsetof(BOARD_SETUP, start_in_qx)], 0);
}

TEST_F(BoardVariables, AFailedWriteIsReportedAndTheOthersAreStillWritten) {
  // The first write is the one for Setup, as its empty read below shows. Its error must be
  // returned even though the later writes succeed.
  firmware().variables().FailNthWrite(1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(CreateBoardVariables(RuntimeServices()), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(Read(u"Setup", kSetupVariableGuid).empty());
  EXPECT_EQ(Read(u"ZFan", kSetupVariableGuid).size(), sizeof(BOARD_FAN_SETTINGS));
  EXPECT_FALSE(Read(u"StdDefaults", kDefaultsImageGuid).empty());
}

TEST_F(BoardVariables, TheDefaultsImageHoldsTheShippedValues) {
  // Kept in a local because the view is built on the vector's own data, which has to outlive it.
  const std::vector<uint8_t> image = BuildStandardDefaultsImage();
  const NVAR_STORE_VIEW view = InitNvarStore(ByteSpan(image.data(), image.size()), 0);
  const struct {
    const CHAR16* name;
    const EFI_GUID& guid;
    size_t size;
  } kVariables[] = {
      {u"Setup", kSetupVariableGuid, sizeof(BOARD_SETUP)},
      {u"ZFan", kSetupVariableGuid, sizeof(BOARD_FAN_SETTINGS)},
      {u"ZFanConfig", kSetupVariableGuid, sizeof(BOARD_FAN_CURVES)},
      {u"VARSTORE_OCMR_SETTINGS_NAME", kOcmrSettingsGuid, sizeof(BOARD_OCMR_SETTINGS)},
  };
  for (const auto& variable : kVariables) {
    const std::optional<NVAR_RECORD> record = FindNvarRecord(variable.name, variable.guid, view);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->data.size(), variable.size);
  }
  const BOARD_SETUP defaults = DefaultBoardSetup();
  const std::optional<NVAR_RECORD> setup = FindNvarRecord(u"Setup", kSetupVariableGuid, view);
  ASSERT_TRUE(setup.has_value());
  // All bytes of the structure are compared, so a default changed in only one of the two places is
  // caught.
  EXPECT_EQ(std::memcmp(setup->data.data(), &defaults, sizeof(defaults)), 0);
}

TEST_F(BoardVariables, AProfileRestoresTheTuningSettingsOnly) {
  BOARD_SETUP tuned = DefaultBoardSetup();
  // Two tuning settings and one boot setting are changed. The profile is then applied to fresh
  // defaults, so a changed value there can come only from the profile.
  tuned.bclk_mhz = 103;
  tuned.cas_latency = 16;
  tuned.fast_boot = 1;
  const std::vector<uint8_t> profile = MakeTuningProfile(tuned);

  BOARD_SETUP setup = DefaultBoardSetup();
  ASSERT_TRUE(ApplyTuningProfile(profile, &setup));
  EXPECT_EQ(setup.bclk_mhz, 103);
  EXPECT_EQ(setup.cas_latency, 16);
  EXPECT_EQ(setup.fast_boot, 0) << "a boot setting is no tuning setting";
}

TEST_F(BoardVariables, ADamagedProfileChangesNothing) {
  const std::vector<uint8_t> good = MakeTuningProfile(DefaultBoardSetup());
  std::vector<uint8_t> flipped = good;
  // The three damaged forms are a changed last byte, a missing last byte and a changed first byte.
  // Each must be refused.
  flipped.back() ^= 1;
  std::vector<uint8_t> short_one(good.begin(), good.end() - 1);
  std::vector<uint8_t> foreign = good;
  foreign[0] ^= 0xFF;
  for (const std::vector<uint8_t>& profile : {flipped, short_one, foreign}) {
    BOARD_SETUP setup = DefaultBoardSetup();
    // The profile holds the default latency. Setting 20 first makes a partly applied profile
    // visible, provided the default is another number.
    setup.cas_latency = 20;
    EXPECT_FALSE(ApplyTuningProfile(profile, &setup));
    EXPECT_EQ(setup.cas_latency, 20);
  }
}

}  // namespace

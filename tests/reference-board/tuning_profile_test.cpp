// The board's tuning profile as the profile tool uses it: made from the engine's cached
// variables, written to a file, and applied back later.
#include "reference-board/drivers/profile/tuning_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/fake/firmware_test.h"

namespace {

constexpr size_t kSetupSize = 455;
// This byte of Setup lies outside the tuning block, so loading a profile must leave it as it is.
constexpr size_t kStartInQxOffset = 436;

std::vector<uint8_t> gSetup;
std::vector<uint8_t> gMemoryTuning;

// Hands out pointers into the test's own vectors, so what a profile writes shows up in them
// directly. They must keep their size while a pointer is in use. The GUID is not checked.
EFI_STATUS EFIAPI FindVariable(const CHAR16* name, const EFI_GUID* guid, void** buffer,
                               UINTN* size) {
  std::vector<uint8_t>* variable = nullptr;
  if (std::u16string(name) == u"Setup") variable = &gSetup;
  if (std::u16string(name) == u"VARSTORE_OCMR_SETTINGS_NAME") variable = &gMemoryTuning;
  if (variable == nullptr) return EFI_NOT_FOUND;
  *buffer = variable->data();
  *size = variable->size();
  return EFI_SUCCESS;
}

class TuningProfile : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    gSetup.assign(kSetupSize, 0);
    // Multiplying by 7 gives 256 different bytes before the pattern repeats, so settings restored
    // at a shifted offset would not match.
    for (size_t i = 0; i < kSetupSize; ++i) gSetup[i] = static_cast<uint8_t>(i * 7);
    gMemoryTuning.assign(kMemoryTuningSize, 0x11);
    service_.find_variable_by_name = FindVariable;
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(BootServices()->install_protocol_interface(&handle, &kSetupServiceProtocolGuid,
                                                         EFI_NATIVE_INTERFACE, &service_),
              EFI_SUCCESS);
    // Comes after the setup service is installed, so the profile code can find it from the start.
    UseTuningProfileServices(BootServices());
  }

  // The profile file as the tool would save it.
  std::vector<uint8_t> Saved() {
    uint64_t size = 0;
    void* buffer = nullptr;
    EXPECT_EQ(ProfileCallback(kProfileMake, &size, &buffer), EFI_SUCCESS);
    if (buffer == nullptr) return {};
    // Making a profile allocates a pool buffer that passes to the caller, so the bytes are copied
    // out before it is freed.
    std::vector<uint8_t> file(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    BootServices()->free_pool(buffer);
    return file;
  }

  // Takes the file by value, so the callback works on a copy and the caller's bytes stay as they
  // were. The buffer still belongs to the vector.
  EFI_STATUS Load(std::vector<uint8_t> file) {
    uint64_t size = file.size();
    void* buffer = file.data();
    return ProfileCallback(kProfileApply, &size, &buffer);
  }

  SETUP_SERVICE_PROTOCOL service_{};
};

TEST_F(TuningProfile, ASavedProfileBringsBackTheTuningSettingsAndNothingElse) {
  const std::vector<uint8_t> tuned = gSetup;
  const std::vector<uint8_t> file = Saved();

  // Every setting is overwritten after saving, so a byte that comes back can only have come from
  // the file.
  std::fill(gSetup.begin(), gSetup.end(), 0xEE);
  std::fill(gMemoryTuning.begin(), gMemoryTuning.end(), 0xEE);
  ASSERT_EQ(Load(file), EFI_SUCCESS);

  for (size_t i = 0; i < kSetupSize; ++i) {
    // The block is half open: the byte at kTuningBlockEnd is already outside and keeps 0xEE.
    const bool tuning = i >= kTuningBlockOffset && i < kTuningBlockEnd;
    EXPECT_EQ(gSetup[i], tuning ? tuned[i] : 0xEE) << i;
  }
  EXPECT_EQ(gSetup[kStartInQxOffset], 0xEE);
  EXPECT_EQ(gMemoryTuning, std::vector<uint8_t>(kMemoryTuningSize, 0x11));
}

TEST_F(TuningProfile, ADamagedOrForeignProfileChangesNoSetting) {
  const std::vector<uint8_t> good = Saved();
  struct CASE {
    const char* what;
    size_t offset;
    uint8_t value;
    EFI_STATUS status;
  };
  const size_t body = sizeof(TUNING_PROFILE_HEADER);
  // Each case changes one byte, and the expected status tells which check must turn the file down.
  const CASE cases[] = {
      {"a changed setting", body + 3, 0x5A, EFI_CRC_ERROR},
      {"a changed checksum", offsetof(TUNING_PROFILE_HEADER, crc32), 0x00, EFI_CRC_ERROR},
      {"another board", offsetof(TUNING_PROFILE_HEADER, board), 'X', EFI_INCOMPATIBLE_VERSION},
      {"another version", offsetof(TUNING_PROFILE_HEADER, version), 9, EFI_INCOMPATIBLE_VERSION},
      {"not a profile", 0, 'Z', EFI_VOLUME_CORRUPTED},
  };
  const std::vector<uint8_t> before = gSetup;
  for (const CASE& c : cases) {
    std::vector<uint8_t> bad = good;
    // Makes sure the byte really changes: a checksum byte that is already 0x00 becomes 0x01
    // instead.
    bad[c.offset] = bad[c.offset] == c.value ? c.value + 1 : c.value;
    EXPECT_EQ(Load(bad), c.status) << c.what;
  }
  std::vector<uint8_t> short_file(good.begin(), good.end() - 1);
  // A file one byte short is refused for its size, not for its checksum.
  EXPECT_EQ(Load(short_file), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(gSetup, before);
}

TEST_F(TuningProfile, WithoutTheSetupServiceThereIsNothingToSaveOrLoad) {
  EFI_HANDLE handle = nullptr;
  UINTN size = sizeof(handle);
  // SetUp does not keep the handle, so it is looked up again. Room for one is enough, since the
  // service is installed once.
  ASSERT_EQ(BootServices()->locate_handle(ByProtocol, &kSetupServiceProtocolGuid, nullptr, &size,
                                          &handle),
            EFI_SUCCESS);
  ASSERT_EQ(
      BootServices()->uninstall_protocol_interface(handle, &kSetupServiceProtocolGuid, &service_),
      EFI_SUCCESS);
  uint64_t file_size = 0;
  void* buffer = nullptr;
  EXPECT_EQ(ProfileCallback(kProfileMake, &file_size, &buffer), EFI_NOT_FOUND);
  // A failed save leaves no buffer behind, so there is nothing for the caller to free.
  EXPECT_EQ(buffer, nullptr);
}

}  // namespace

// The secure-boot page's state as Load Defaults and Discard leave it: which key databases exist,
// whether they hold their factory defaults or one of the board's certificates, and what a
// malformed database does; and the TPM page's values.
#include <cstring>

#include "browser/hooks/hook_runner.h"
#include "browser/variables/setup_value.h"
#include "post/board/secure_boot_state.h"
#include "post/board/signature_list.h"
#include "tests/post/board/board_fakes.h"
#include "tests/post/boot/boot_test.h"
#include "uefi/global_variable.h"

namespace {

// Checks what the load-defaults and discard hooks leave in setup's variables. The tests build
// signature lists byte by byte, plant them as key databases in the fake firmware, run a hook and
// compare the six bytes of SecureVarPresent. In the expected values 0 stands for an absent
// database, 1 for one without a stored default, 2 for one equal to its default, 3 for one that
// differs from it and 4 for one with the board's certificate. The list parser is also called
// directly with good and broken lists, and one test follows the TPM values into the setup data.
constexpr EFI_GUID kX509Sha256Type = {
    0x3bd2a492, 0x96c0, 0x4079, {0xb4, 0x20, 0xfc, 0xf9, 0x8e, 0xf1, 0x03, 0xed}};
constexpr EFI_GUID kUnknownType = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};

// One EFI_SIGNATURE_LIST of `count` signatures of `signature_size` bytes, each an owner GUID of
// zeros followed by `fill` bytes.
std::vector<uint8_t> List(const EFI_GUID& type, uint32_t signature_size, uint32_t count,
                          uint8_t fill, uint32_t header_size = 0) {
  // The whole buffer starts as `fill` and the header fields are then written over it, so a vendor
  // header and the signature bodies keep the fill. A size of 40 and a count of 1 give 28 + 40 = 68
  // bytes.
  std::vector<uint8_t> list(kSignatureListHeaderSize + header_size + count * signature_size, fill);
  const uint32_t list_size = static_cast<uint32_t>(list.size());
  std::memcpy(list.data(), &type, sizeof(type));
  std::memcpy(list.data() + 16, &list_size, 4);
  std::memcpy(list.data() + 20, &header_size, 4);
  std::memcpy(list.data() + 24, &signature_size, 4);
  // With a nonzero count, `signature_size` must be at least the 16 bytes of the owner GUID, or the
  // last memset runs past the vector. A count of 0 skips the loop, which is how a list with a
  // signature size of 0 can be built.
  for (uint32_t s = 0; s < count; ++s) {
    std::memset(list.data() + kSignatureListHeaderSize + header_size + s * signature_size, 0,
                kSignatureOwnerSize);
  }
  return list;
}

std::vector<uint8_t> Join(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class SecureBootStateTest : public BootTest {
 protected:
  void PutDatabase(const std::u16string& name, const EFI_GUID& guid,
                   const std::vector<uint8_t>& bytes) {
    firmware().variables().Put(name, guid, 0x27, bytes);
  }
  std::vector<uint8_t> SecureVarPresent() {
    const auto* variable = firmware().variables().Find(u"SecureVarPresent", kSetupFormSetGuid);
    // A missing variable reads as an empty vector, so a comparison fails with a message instead of
    // following a null pointer.
    return variable != nullptr ? variable->data : std::vector<uint8_t>{};
  }
};

TEST_F(SecureBootStateTest, LoadDefaultsReportsEachDatabaseAgainstItsDefault) {
  const auto db = List(kCertX509Guid, 40, 1, 0xD1);
  const auto kek = List(kCertRsa2048Guid, 272, 1, 0x4B);
  PutDatabase(u"db", kImageSecurityDatabaseGuid, db);
  PutDatabase(u"dbDefault", kGlobalVariableGuid, db);
  // KEK starts with exactly its default list and then holds a second one. Having the default as a
  // prefix does not count as equal, so the expected state is 3 and not 2.
  PutDatabase(u"KEK", kGlobalVariableGuid, Join(kek, List(kX509Sha256Type, 64, 2, 0x11)));
  PutDatabase(u"KEKDefault", kGlobalVariableGuid, kek);
  PutDatabase(u"PK", kGlobalVariableGuid, List(kCertX509Guid, 100, 1, 0x50));

  CallHook(HOOK_AFTER_LOAD_DEFAULTS, nullptr);

  // The last three bytes are db, KEK and PK in that order: db equals dbDefault (2), KEK differs
  // from KEKDefault (3), and PK has no default here (1).
  EXPECT_EQ(SecureVarPresent(), (std::vector<uint8_t>{0, 0, 0, 2, 3, 1}));
}

TEST_F(SecureBootStateTest, TheBoardsCertificateIsReportedWhateverTheDefaultSays) {
  FakeHashService hash;
  firmware().protocols().InstallPlatformProtocol(nullptr, kHashServiceProtocolGuid,
                                                 hash.Interface());
  const auto kek = List(kCertX509Guid, 16 + 64, 1, 0x4B);
  // The fake service maps the 64 certificate bytes, without the 16 owner bytes before them, to one
  // of the built-in digests. If the owner were hashed too, the input would be 80 bytes and the
  // digest would not be found.
  hash.Know(std::vector<uint8_t>(64, 0x4B), gBuiltInCertificateDigests[1]);
  PutDatabase(u"KEK", kGlobalVariableGuid, kek);
  PutDatabase(u"KEKDefault", kGlobalVariableGuid, kek);
  // A certificate list too short for a certificate is passed over, not hashed.
  PutDatabase(u"db", kImageSecurityDatabaseGuid, List(kCertX509Guid, 20, 1, 0x77));

  CallHook(HOOK_AFTER_DISCARD_CHANGES, nullptr);

  // KEK equals its default here and still reads 4, so the certificate match takes precedence over
  // state 2. The db entry has no default and stays at 1.
  EXPECT_EQ(SecureVarPresent(), (std::vector<uint8_t>{0, 0, 0, 1, 4, 0}));
  ASSERT_EQ(hash.Hashed().size(), 1u);
  EXPECT_EQ(hash.Hashed()[0], std::vector<uint8_t>(64, 0x4B));
}

// The state is written as a whole or not at all: PK is well formed, yet its byte stays as it was
// because dbt, with a header size of 4, is refused.
TEST_F(SecureBootStateTest, AMalformedDatabaseLeavesThePreviousStateInPlace) {
  firmware().variables().Put(u"SecureVarPresent", kSetupFormSetGuid, 2, {1, 1, 1, 1, 1, 1});
  PutDatabase(u"PK", kGlobalVariableGuid, List(kCertX509Guid, 40, 1, 0x50));
  PutDatabase(u"dbt", kImageSecurityDatabaseGuid, List(kCertX509Guid, 40, 1, 0x50, 4));

  CallHook(HOOK_AFTER_LOAD_DEFAULTS, nullptr);

  EXPECT_EQ(SecureVarPresent(), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1}));
}

struct ListCase {
  const char* what;
  std::vector<uint8_t> bytes;
  EFI_STATUS status;
  UINTN count;
};

TEST(SignatureListTest, CountsTheSignaturesOfAWellFormedDatabaseOnly) {
  const auto good = List(kCertX509Guid, 48, 3, 0xAA);
  // The second list says it is 28 + 96 = 124 bytes long but only 114 remain, so the walk has to
  // stop there and keep the 3 signatures already counted.
  std::vector<uint8_t> truncated_second = Join(good, List(kCertX509Guid, 48, 2, 0xBB));
  truncated_second.resize(truncated_second.size() - 10);
  const ListCase cases[] = {
      {"three signatures", good, EFI_SUCCESS, 3},
      {"two lists", Join(good, List(kX509Sha256Type, 48, 1, 0xCC)), EFI_SUCCESS, 4},
      {"a truncated last list ends the walk", truncated_second, EFI_SUCCESS, 3},
      {"a truncated first list", std::vector<uint8_t>(good.begin(), good.end() - 1),
       EFI_SECURITY_VIOLATION, 0},
      {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 27),
       EFI_SECURITY_VIOLATION, 0},
      {"no bytes", {}, EFI_SECURITY_VIOLATION, 0},
      {"an unknown type", List(kUnknownType, 48, 1, 0), EFI_SECURITY_VIOLATION, 0},
      {"a header size", List(kCertX509Guid, 48, 1, 0, 4), EFI_SECURITY_VIOLATION, 0},
      {"a list below 45 bytes", List(kCertX509Guid, 16, 1, 0), EFI_SECURITY_VIOLATION, 0},
      {"a signature size of 0", List(kCertX509Guid, 0, 0, 0), EFI_SECURITY_VIOLATION, 0},
      {"over 0x20000 bytes", List(kCertX509Guid, 0x10000, 2, 0), EFI_SECURITY_VIOLATION, 0},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects 99, so a success that leaves the count unwritten is caught.
    UINTN count = 99;
    EXPECT_EQ(CountSignatureListEntries(ByteSpan(c.bytes.data(), c.bytes.size()), &count),
              c.status);
    if (c.status == EFI_SUCCESS) EXPECT_EQ(count, c.count);
  }
}

TEST_F(SecureBootStateTest, TheTpmPageGetsThePlatformsRecordAndAMissingTpm) {
  FakeSetupService service;
  service.Variable(u"Setup").assign(455, 0);
  service.Variable(u"Setup")[40] = 1;
  firmware().protocols().InstallPlatformProtocol(nullptr, kSetupServiceProtocolGuid,
                                                 service.Interface());
  firmware().hardware().MapMmio(kTpmRegisterWindow, 1);
  // The byte must be mapped before it is set. A register that reads 0xFF is what makes the page
  // report the TPM as missing at offset 18.
  firmware().hardware().MmioByte(kTpmRegisterWindow) = 0xFF;
  TCG_PLATFORM_INFO_PROTOCOL record{};
  // Each byte holds a different value, so a result shows which index it was copied from: 0xB3 at
  // offset 20 is index 19.
  for (uint8_t i = 0; i < 24; ++i) record.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  record.flags = 0x1A;
  firmware().protocols().InstallPlatformProtocol(nullptr, kTcgPlatformInfoProtocolGuid, &record);
  firmware().variables().Put(u"PCRBitmap", kPcrBitmapGuid, 3, {0x16, 0, 0, 0});

  CallHook(HOOK_AFTER_LOAD_DEFAULTS, nullptr);

  auto slot0 = [](UINTN offset) {
    // 0xEE matches none of the expected values, so a read that stores nothing fails its check.
    uint8_t value = 0xEE;
    GetSetupValue(0, offset, 1, &value, false);
    return value;
  };
  EXPECT_EQ(slot0(20), 0xA0 + 19);
  EXPECT_EQ(slot0(17), 0xA0 + 3);
  EXPECT_EQ(slot0(19), 0xA0 + 14);
  EXPECT_EQ(slot0(18), 1) << "TPM missing";
  EXPECT_EQ(slot0(28), 0);
  EXPECT_EQ(slot0(29), 0x02) << "masked, not 0 or 1";
  EXPECT_EQ(slot0(32), 0x10);
  EXPECT_EQ(slot0(25), 0xA0 + 23);
  EXPECT_EQ(slot0(34), 0x02);
  // Bit 0x08 is set in the flags, 0x1A, but not in the PCR bitmap, 0x16, so this value tells the
  // two sources apart.
  EXPECT_EQ(slot0(36), 0x08);
  EXPECT_EQ(slot0(37), 1);
}

}  // namespace

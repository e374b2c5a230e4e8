// The board's functions on the hook points as the rest of the firmware meets them: the boot-menu
// marker, the CMOS flag before a reset, the save counter, the CSM defaults fix-up at a save, and
// the copies into the legacy region.
#include <cstring>

#include "browser/hooks/hook_runner.h"
#include "browser/variables/defaults_caches.h"
#include "post/board/board_hooks.h"
#include "post/boot/option_changes.h"
#include "tests/post/board/board_fakes.h"
#include "tests/post/boot/boot_test.h"
#include "uefi/configuration_table.h"

namespace {

constexpr uint32_t kAmdVendor[] = {0x68747541, 0x444D4163, 0x69746E65};  // ebx, ecx, edx

class BoardHooksTest : public BootTest {
 protected:
  std::vector<uint8_t> Stored(const std::u16string& name, const EFI_GUID& guid) {
    const auto* variable = firmware().variables().Find(name, guid);
    return variable != nullptr ? variable->data : std::vector<uint8_t>{};
  }
  void InstallSetupService() {
    firmware().protocols().InstallPlatformProtocol(nullptr, kSetupServiceProtocolGuid,
                                                   service_.Interface());
  }
  // The save announces itself with the named event on which the fix-up waits.
  void Save() {
    EFI_HANDLE handle = nullptr;
    BootServices()->install_protocol_interface(&handle, &BEFORE_SAVE_EVENT, EFI_NATIVE_INTERFACE,
                                               nullptr);
    BootServices()->uninstall_protocol_interface(handle, &BEFORE_SAVE_EVENT, nullptr);
  }

  FakeSetupService service_;
};

TEST_F(BoardHooksTest, ABootMenuChoiceIsMarkedForTheBootedSystem) {
  CallHook(HOOK_BOOT_MENU_SELECTION, nullptr);
  EXPECT_EQ(Stored(u"BbsPopupCalled", kBbsPopupGuid),
            (std::vector<uint8_t>{0xAA, 0x55, 0xAA, 0x55}));
  EXPECT_EQ(firmware().variables().Find(u"BbsPopupCalled", kBbsPopupGuid)->attributes,
            EFI_VARIABLE_BOOTSERVICE_ACCESS);
}

TEST_F(BoardHooksTest, AResetFromSetupClearsOnlyTheBootBitOfCmos) {
  firmware().hardware().Cmos(0x84) = 0xFF;
  firmware().hardware().Cmos(0x04) = 0xFF;
  CallHook(HOOK_BEFORE_SYSTEM_RESET, nullptr);
  EXPECT_EQ(firmware().hardware().Cmos(0x84), 0xFD);
  EXPECT_EQ(firmware().hardware().Cmos(0x04), 0xFF);
}

TEST_F(BoardHooksTest, EverySaveCountsFromOne) {
  CallHook(HOOK_AFTER_SAVE_CHANGES, nullptr);
  CallHook(HOOK_AFTER_SAVE_CHANGES, nullptr);
  EXPECT_EQ(Stored(u"SetUpdateCountVar", kUpdateCountGuid), (std::vector<uint8_t>{2, 0, 0, 0}));
}

struct CsmCase {
  const char* what;
  uint8_t request;      // Setup byte 422
  uint8_t at_entry;     // Setup byte 423 when setup is entered
  int secure_boot;      // "SecureBootSetup" byte 0, -1 for none
  bool force_csm;       // "ForceCsmEnable" exists
  uint8_t csm;          // byte 423 after the save
  bool defaults_set;    // bytes 428 to 432 became 0, 5, 5, 2, 5
  bool orders_dropped;  // the default orders were deleted
};

TEST_F(BoardHooksTest, TheSaveSetsTheCsmByteFromTheRequestSecureBootAndTheForceFlag) {
  const CsmCase cases[] = {
      {"secure boot on", 0, 1, 1, false, 2, true, false},
      {"secure boot off", 0, 1, 0, false, 1, true, false},
      {"no secure-boot variable", 0, 1, -1, false, 1, true, false},
      {"forced on", 0, 1, 1, true, 1, true, false},
      {"requested", 2, 1, 0, false, 2, false, false},
      {"turned on", 0, 2, 0, false, 1, true, true},
  };
  InstallSetupService();
  for (const CsmCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> stored(455, 0);
    stored[423] = c.at_entry;
    firmware().variables().Put(u"Setup", kSetupVariableGuid, 7, stored);
    if (c.force_csm) {
      firmware().variables().Put(u"ForceCsmEnable", kSetupVariableGuid, 7, {1});
    } else {
      firmware().variables().Put(u"ForceCsmEnable", kSetupVariableGuid, 0, {});
    }
    firmware().variables().Put(u"DefaultBootOrder", kDefaultBootOrderGuid, 3, {1, 0});
    firmware().variables().Put(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid, 3, {1, 0});
    service_.Variable(u"Setup") = std::vector<uint8_t>(455, 7);
    service_.Variable(u"Setup")[422] = c.request;
    if (c.secure_boot >= 0) {
      service_.Variable(u"SecureBootSetup") = {static_cast<uint8_t>(c.secure_boot)};
    } else {
      service_.Forget(u"SecureBootSetup");
    }

    // The board's entry of the setup-entered hook (the front end's service is the test's).
    ForceCsmWithoutVideo();
    Save();
    Save();  // the fix-up runs once per setup entry

    const std::vector<uint8_t>& setup = service_.Variable(u"Setup");
    EXPECT_EQ(setup[423], c.csm);
    const std::vector<uint8_t> defaults(setup.begin() + 428, setup.begin() + 433);
    EXPECT_EQ(defaults == (std::vector<uint8_t>{0, 5, 5, 2, 5}), c.defaults_set);
    EXPECT_EQ(Stored(u"DefaultBootOrder", kDefaultBootOrderGuid).empty(), c.orders_dropped);
    EXPECT_EQ(Stored(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid).empty(),
              c.orders_dropped);
  }
}

TEST_F(BoardHooksTest, AShortCachedSetupIsLeftAlone) {
  InstallSetupService();
  service_.Variable(u"Setup") = std::vector<uint8_t>(432, 9);
  ForceCsmWithoutVideo();
  Save();
  EXPECT_EQ(service_.Variable(u"Setup"), std::vector<uint8_t>(432, 9));
}

TEST_F(BoardHooksTest, AnEfiBootCopiesTheTablesEntryPointsIntoTheLegacyRegion) {
  FakeLegacyRegion region;
  firmware().protocols().InstallPlatformProtocol(nullptr, kLegacyRegionCopyProtocolGuid,
                                                 region.Interface());
  // An ACPI 1.0 root pointer is 20 bytes: reading 36 would run past this buffer.
  auto rsdp = std::make_unique<uint8_t[]>(20);
  for (uint8_t i = 0; i < 20; ++i) rsdp[i] = static_cast<uint8_t>(0x40 + i);
  firmware().InstallConfigurationTable(&kAcpi10TableGuid, rsdp.get());
  std::vector<uint8_t> smbios(31, 0x5A);
  firmware().InstallConfigurationTable(&kSmbiosTableGuid, smbios.data());

  EXPECT_EQ(CopyLegacyAcpiSmbiosEntries(), EFI_SUCCESS);

  ASSERT_EQ(region.Copies().size(), 3u);
  std::vector<uint8_t> expected(rsdp.get(), rsdp.get() + 20);
  expected.resize(36, 0);
  EXPECT_EQ(region.Copies()[0], expected);
  EXPECT_EQ(region.Copies()[1], (std::vector<uint8_t>{'I', 'F', 'E', '$', 0}));
  EXPECT_EQ(region.Copies()[2], smbios);

  // A later legacy boot with the CSM on clears the copy, through the AMD registers only.
  std::vector<uint8_t> setup(455, 0);
  setup[423] = 1;
  firmware().variables().Put(u"Setup", kSetupVariableGuid, 7, setup);
  ClearLegacyRegionArea();
  EXPECT_EQ(region.Copies()[0], std::vector<uint8_t>(36, 0));
  EXPECT_TRUE(firmware().hardware().MsrWrites().empty()) << "not an AMD processor";

  firmware().hardware().SetCpuid(0, 0, {0x10, kAmdVendor[0], kAmdVendor[1], kAmdVendor[2]});
  firmware().hardware().SetMsr(0xC0010010, 0x100);
  for (uint32_t msr = 0x26C; msr <= 0x26F; ++msr) firmware().hardware().SetMsr(msr, msr);
  SetLegacyRegionAccess(true);
  SetLegacyRegionAccess(false);
  for (uint32_t msr = 0x26C; msr <= 0x26F; ++msr) EXPECT_EQ(firmware().hardware().Msr(msr), msr);
  EXPECT_EQ(firmware().hardware().Msr(0xC0010010), 0x100u);
  ASSERT_EQ(firmware().hardware().MsrWrites().size(), 12u);
  EXPECT_EQ(firmware().hardware().MsrWrites()[0].second, 0x100u | (3u << 18));
  EXPECT_EQ(firmware().hardware().MsrWrites()[1],
            (std::pair<uint32_t, uint64_t>{0x26E, 0x1818181818181818}));
  firmware().InstallConfigurationTable(&kAcpi10TableGuid, nullptr);
  firmware().InstallConfigurationTable(&kSmbiosTableGuid, nullptr);
}

TEST_F(BoardHooksTest, NoCopyIsMadeWhenThePlatformSaysSo) {
  FakeLegacyRegion region;
  firmware().protocols().InstallPlatformProtocol(nullptr, kLegacyRegionCopyProtocolGuid,
                                                 region.Interface());
  std::vector<uint8_t> rsdp(36, 1);
  firmware().InstallConfigurationTable(&kAcpi20TableGuid, rsdp.data());
  firmware().variables().Put(u"Exitflag", kLegacyRegionCopyProtocolGuid, 3, {1});

  EXPECT_EQ(CopyLegacyAcpiSmbiosEntries(), EFI_SUCCESS);
  EXPECT_TRUE(region.Copies().empty());
  firmware().InstallConfigurationTable(&kAcpi20TableGuid, nullptr);
}

}  // namespace

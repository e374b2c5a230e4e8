// Legacy (BBS) boot against a stand-in of the compatibility module: POST ties a legacy option to
// its device group and keeps only the disabled marks the user set, and the boot gives the BBS
// table the group's order.
#include <cstring>
#include <list>

#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_groups.h"
#include "post/boot/option_changes.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/post/boot/boot_test.h"
#include "uefi/global_variable.h"
#include "uefi/legacy_bios.h"

namespace {

constexpr size_t kBbsEntries = 8;

// The compatibility module: a BBS table whose entries name devices of the test, and a legacy
// boot that records the priorities it was given.
struct FakeLegacyBios {
  EFI_LEGACY_BIOS_PROTOCOL protocol{};
  BBS_TABLE table[kBbsEntries] = {};
  std::vector<std::vector<uint16_t>> boots;
};
FakeLegacyBios* gBios = nullptr;

EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, uint16_t* hdd_count, HDD_INFO** hdd_info,
                             uint16_t* bbs_count, BBS_TABLE** bbs_table) {
  *hdd_count = 0;
  *hdd_info = nullptr;
  *bbs_count = kBbsEntries;
  *bbs_table = gBios->table;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL*, BBS_BBS_DEVICE_PATH*, uint32_t, void*) {
  std::vector<uint16_t> priorities;
  for (const BBS_TABLE& entry : gBios->table) priorities.push_back(uint16_t{entry.boot_priority});
  gBios->boots.push_back(priorities);
  return EFI_DEVICE_ERROR;  // nothing to boot here: the launch goes on
}

std::vector<uint8_t> BbsPath(uint16_t device_type) {
  std::vector<uint8_t> body(4 + 1, 0);
  std::memcpy(body.data(), &device_type, 2);
  return DevicePathBuilder().Node(BBS_DEVICE_PATH, BBS_BBS_DP, body).Build();
}

std::vector<uint8_t> Group(uint32_t type, const std::vector<uint16_t>& entries) {
  std::vector<uint8_t> bytes(6 + 2 * entries.size());
  const uint16_t length = static_cast<uint16_t>(2 + 2 * entries.size());
  std::memcpy(bytes.data(), &type, 4);
  std::memcpy(bytes.data() + 4, &length, 2);
  std::memcpy(bytes.data() + 6, entries.data(), 2 * entries.size());
  return bytes;
}

std::vector<uint8_t> Groups(std::initializer_list<std::vector<uint8_t>> groups) {
  std::vector<uint8_t> bytes;
  for (const std::vector<uint8_t>& group : groups)
    bytes.insert(bytes.end(), group.begin(), group.end());
  return bytes;
}

class LegacyGroupsTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    gBios = &bios_;
    bios_.protocol.get_bbs_info = GetBbsInfo;
    bios_.protocol.legacy_boot = LegacyBoot;
    for (BBS_TABLE& entry : bios_.table) entry.boot_priority = kBbsIgnoreEntry;
    firmware().protocols().InstallPlatformProtocol(nullptr, kLegacyBiosProtocolGuid,
                                                   &bios_.protocol);
  }

  // A hard disk at BBS index `index` with a device path of its own.
  std::vector<uint8_t> AddDisk(uint16_t index) {
    paths_.push_back(DevicePathBuilder()
                         .Pci(0x1F, 2)
                         .Node(3, 18, {static_cast<uint8_t>(index), 0, 0, 0, 0, 0})
                         .Build());
    const EFI_HANDLE handle = firmware().protocols().InstallPlatformProtocol(
        nullptr, kDevicePathProtocolGuid, paths_.back().data());
    BBS_TABLE& entry = bios_.table[index];
    entry.boot_priority = kBbsUnprioritized;
    entry.device_type = BBS_TYPE_HARDDRIVE;
    const auto value = reinterpret_cast<uint64_t>(handle);
    entry.ibv1 = static_cast<uint32_t>(value);
    entry.ibv2 = static_cast<uint32_t>(value >> 32);
    return paths_.back();
  }

  // Loads the default device order, as setup's load of defaults does.
  void LoadDefaultOrder(std::vector<uint8_t> defaults) {
    const VARIABLE_CACHE_ENTRY entry = {defaults.data(), defaults.size()};
    ReorderLegacyDevOrder(&gVariableCache[kLegacyDevOrderSlot], &entry);
  }

  std::vector<uint8_t> CachedOrder() const {
    const VARIABLE_CACHE_ENTRY& entry = gVariableCache[kLegacyDevOrderSlot];
    const auto* bytes = static_cast<const uint8_t*>(entry.buffer);
    return std::vector<uint8_t>(bytes, bytes + entry.size);
  }

  std::vector<uint8_t> Stored(const std::u16string& name, const EFI_GUID& guid) {
    const auto* variable = firmware().variables().Find(name, guid);
    return variable != nullptr ? variable->data : std::vector<uint8_t>{};
  }

  FakeLegacyBios bios_;
  std::list<std::vector<uint8_t>> paths_;
};

TEST_F(LegacyGroupsTest, OnlyTheDevicesTheUserDisabledStayDisabledAndAreNotBooted) {
  AddDisk(3);
  AddDisk(4);
  const std::vector<uint8_t> disabled = AddDisk(5);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Group(BBS_TYPE_HARDDRIVE, {3, 0xFF05, 4}));
  firmware().variables().Put(u"DisabledDevs", kBootManagerVariableGuid, 7, disabled);

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid),
            Group(BBS_TYPE_HARDDRIVE, {3, 4, 0xFF05}));
  EXPECT_EQ(Stored(u"LegacyDev", kLegacyDevOrderGuid), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(FindBootOption(1)->device_count, 3);

  BootOptionByNumber(1, nullptr, 0);

  ASSERT_FALSE(bios_.boots.empty());
  EXPECT_EQ(bios_.boots[0][3], 0);
  EXPECT_EQ(bios_.boots[0][4], 1);
  EXPECT_EQ(bios_.boots[0][5], kBbsDoNotBoot);
  EXPECT_EQ(bios_.boots.size(), 3u) << "a failed group is tried once more per further device";
}

// The boot menu and the boot-order pages ask for the name at every drawing: each call must leave
// the pool as it found it.
TEST_F(LegacyGroupsTest, ALegacyOptionIsNamedAfterTheFirstDeviceOfItsGroup) {
  AddDisk(3);
  AddDisk(4);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Group(BBS_TYPE_HARDDRIVE, {4, 3}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const BOOT_OPTION* option = FindBootOption(1);
  ASSERT_EQ(option->device_count, 2);

  for (int drawing = 0; drawing < 3; ++drawing)
    EXPECT_EQ(GetBootOptionName(*option), option->devices[0].name);
  EXPECT_EQ(option->devices[0].bbs_index, 4);
}

// An index is a byte: a stored group of more entries repeats devices, and the boot list and
// every test of its rows take the first 256.
TEST_F(LegacyGroupsTest, AGroupListsNoMoreDevicesThanItsIndicesCanName) {
  AddDisk(3);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Group(BBS_TYPE_HARDDRIVE, std::vector<uint16_t>(300, 3)));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(FindBootOption(1)->device_count, 256);
  EXPECT_EQ(CountBootListEntries(), 256);
}

// A group that one option took stays taken, whatever device type the next option names.
TEST_F(LegacyGroupsTest, TwoOptionsOfAnUnknownTypeCannotBothTakeItsOneGroup) {
  AddDisk(3);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"First", BbsPath(BBS_TYPE_UNKNOWN));
  PutBootOption(2, LOAD_OPTION_ACTIVE, u"Second", BbsPath(BBS_TYPE_UNKNOWN));
  PutOrder({1, 2});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Group(BBS_TYPE_UNKNOWN, {3}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(StoredOrder(), (std::vector<uint16_t>{1}));
  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), Group(BBS_TYPE_UNKNOWN, {3}));
}

TEST_F(LegacyGroupsTest, AMarkWithoutAUserChoiceIsClearedAndMovesNothingBack) {
  AddDisk(3);
  AddDisk(4);
  AddDisk(5);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Group(BBS_TYPE_HARDDRIVE, {3, 0xFF05, 4}));

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), Group(BBS_TYPE_HARDDRIVE, {3, 5, 4}));
}

TEST_F(LegacyGroupsTest, AMalformedGroupWritesNothing) {
  AddDisk(3);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  std::vector<uint8_t> odd = Group(BBS_TYPE_HARDDRIVE, {3, 4});
  odd[4] = 5;  // an odd length
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7, odd);

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), odd);
  EXPECT_TRUE(Stored(u"LegacyDev", kLegacyDevOrderGuid).empty());
  EXPECT_EQ(FindBootOption(1)->device_count, 0);
}

// Setup shows a disabled device as the placeholder; the front end's save stores it disabled in
// its group again, whether the user left the group as it was or moved a device.
TEST_F(LegacyGroupsTest, TheFrontEndsSaveKeepsADisabledDeviceInItsGroup) {
  struct CASE {
    const char* name;
    std::vector<uint16_t> shown;  // the page's order; 0xFFFF for the disabled device's place
    std::vector<uint16_t> stored;
  };
  constexpr uint16_t kShownDisabled = 0xFFFF;
  constexpr uint32_t kStoredByTheSave = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  const CASE cases[] = {
      {"nothing changed", {3, 4, kShownDisabled}, {3, 4, 0xFF05}},
      {"disk 4 moved first", {4, 3, kShownDisabled}, {4, 3, 0xFF05}},
  };
  AddDisk(3);
  AddDisk(4);
  const std::vector<uint8_t> disabled = AddDisk(5);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                               Group(BBS_TYPE_HARDDRIVE, {3, 0xFF05, 4}));
    firmware().variables().Put(u"DisabledDevs", kBootManagerVariableGuid, kStoredByTheSave,
                               disabled);
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    std::vector<uint16_t> shown = c.shown;
    for (uint16_t& entry : shown) entry = entry == kShownDisabled ? gBootOrderPlaceholder : entry;
    const std::vector<uint8_t> page = Group(BBS_TYPE_HARDDRIVE, shown);
    ASSERT_EQ(SetCacheEntry(&gVariableCache[kLegacyDevOrderSlot], page.data(), page.size()), true);

    EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);

    EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), Group(BBS_TYPE_HARDDRIVE, c.stored));
    EXPECT_EQ(Stored(u"DisabledDevs", kBootManagerVariableGuid), disabled);
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    EXPECT_EQ(FindBootOption(1)->device_count, 3) << "the disabled device still belongs";
  }
}

// With no device disabled the save deletes a list of disabled devices that was never there: the
// save still succeeds.
TEST_F(LegacyGroupsTest, TheFrontEndsSaveWithNoDeviceDisabledSucceeds) {
  AddDisk(3);
  AddDisk(4);
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutOrder({1});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Group(BBS_TYPE_HARDDRIVE, {3, 4}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  const std::vector<uint8_t> moved = Group(BBS_TYPE_HARDDRIVE, {4, 3});
  ASSERT_EQ(SetCacheEntry(&gVariableCache[kLegacyDevOrderSlot], moved.data(), moved.size()), true);

  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);

  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), moved);
}

TEST_F(LegacyGroupsTest, ADefaultOrderWithAMalformedGroupChangesNeitherTheOrderNorTheGroups) {
  AddDisk(3);
  AddDisk(4);
  bios_.table[4].device_type = BBS_TYPE_CDROM;
  AddDisk(6);
  bios_.table[6].device_type = BBS_TYPE_FLOPPY;
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutBootOption(2, LOAD_OPTION_ACTIVE, u"CD/DVD", BbsPath(BBS_TYPE_CDROM));
  PutBootOption(3, LOAD_OPTION_ACTIVE, u"Floppy", BbsPath(BBS_TYPE_FLOPPY));
  PutOrder({1, 2, 3});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Groups({Group(BBS_TYPE_HARDDRIVE, {3}), Group(BBS_TYPE_CDROM, {4}),
                                     Group(BBS_TYPE_FLOPPY, {6})}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const std::vector<uint8_t> before = CachedOrder();
  std::vector<uint8_t> malformed = Group(BBS_TYPE_FLOPPY, {6});
  malformed[4] = 0;  // a length of 0

  LoadDefaultOrder(
      Groups({Group(BBS_TYPE_HARDDRIVE, {3, 5}), Group(BBS_TYPE_CDROM, {4}), malformed}));

  EXPECT_EQ(CachedOrder(), before);
  EXPECT_EQ(FindBootOption(1)->group_offset, 0u);
  EXPECT_EQ(FindBootOption(2)->group_offset, 8u);
  EXPECT_EQ(FindBootOption(3)->group_offset, 16u);
}

// Defaults that know another CD drive give the CD option no default group: the order saved keeps
// the size of the defaults, and the next POST still reads the groups it holds.
TEST_F(LegacyGroupsTest, AnOrderSavedAfterLoadingDefaultsIsReadAtTheNextPost) {
  AddDisk(3);
  AddDisk(4);
  bios_.table[4].device_type = BBS_TYPE_CDROM;
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Hard Disk", BbsPath(BBS_TYPE_HARDDRIVE));
  PutBootOption(2, LOAD_OPTION_ACTIVE, u"CD/DVD", BbsPath(BBS_TYPE_CDROM));
  PutOrder({1, 2});
  firmware().variables().Put(u"LegacyDevOrder", kLegacyDevOrderGuid, 7,
                             Groups({Group(BBS_TYPE_HARDDRIVE, {3}), Group(BBS_TYPE_CDROM, {4})}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  LoadDefaultOrder(Groups({Group(BBS_TYPE_HARDDRIVE, {3}), Group(BBS_TYPE_CDROM, {5})}));
  SaveLegacyDevOrder(&gVariableCache[kLegacyDevOrderSlot]);

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(FindBootOption(1)->device_count, 1);
  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), Group(BBS_TYPE_HARDDRIVE, {3}));
  EXPECT_EQ(Stored(u"LegacyDev", kLegacyDevOrderGuid), (std::vector<uint8_t>{1, 0}));
}

}  // namespace

// The board's live readings as the setup pages and the QX page ask for them: the memory
// controller's registers on each kind of board, read through the hardware interface of a
// simulated machine, the tuning rails' voltages, and the disks placed on their SATA and M.2
// lines from their Disk Info, their controllers' configuration space and their identify data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "frontend/tools/storage_ports.h"
#include "frontend/tools/tuning_values.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/firmware_test.h"
#include "uefi/board_info.h"
#include "uefi/device_path.h"
#include "uefi/disk_info.h"
#include "uefi/pci_root_bridge_io.h"
#include "uefi/platform_type.h"

namespace {

constexpr uintptr_t kConfigBase = 0xF8000000;
// One mebibyte is the configuration space of one bus: 32 devices of 8 functions with 4096 bytes
// each.
constexpr size_t kConfigWindow = 0x100000;
// An offset is the device shifted by 15 bits, the function by 12 and the register: 0xC110C is
// device 24, function 1, register 0x10C. Its bit 0 picks the memory controller that answers.
constexpr uintptr_t kControllerSelect = kConfigBase + 0xC110C;
constexpr uintptr_t kIndexPort = kConfigBase + 0xB8;
constexpr uintptr_t kDataPort = kConfigBase + 0xBC;
constexpr uintptr_t kExtraIndex = kConfigBase + 0xC2098;

// Read at call time, so a test may change the board kind after the protocol is installed.
uint8_t gPlatformType = 0;
EFI_STATUS EFIAPI QueryType(const PLATFORM_TYPE_PROTOCOL*, uint32_t, uint8_t* value) {
  *value = gPlatformType;
  return EFI_SUCCESS;
}
PLATFORM_TYPE_PROTOCOL gPlatformProtocol = {nullptr, QueryType};

// The protocol has to stay the first member: ReadRail gets a pointer to it and casts that back to
// the whole RAIL.
struct RAIL {
  MEMORY_VOLTAGE_PROTOCOL protocol;
  uint64_t millivolts;
};
EFI_STATUS EFIAPI ReadRail(MEMORY_VOLTAGE_PROTOCOL* self, uint64_t* millivolts) {
  *millivolts = reinterpret_cast<RAIL*>(self)->millivolts;
  return EFI_SUCCESS;
}

// Copies the text before freeing it. A null text becomes "(null)", which no expected value equals,
// so it shows up as a failed comparison.
std::u16string Take(CHAR16** text) {
  std::u16string shown = *text == nullptr ? u"(null)" : *text;
  FreePoolBuffer(*text);
  *text = nullptr;
  return shown;
}

class Readings : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    CheckLeaksAtEnd();
    // The value outlives a test, so each one starts again from kind 0, the board without memory
    // registers.
    gPlatformType = 0;
    firmware().protocols().InstallPlatformProtocol(nullptr, kPlatformTypeProtocolGuid,
                                                   &gPlatformProtocol);
  }

  // A board with memory registers: the configuration window, mapped.
  void GivenPlatform(uint8_t type) {
    gPlatformType = type;
    firmware().hardware().MapMmio(kConfigBase, kConfigWindow);
  }
  uint8_t SelectedController() { return firmware().hardware().MmioByte(kControllerSelect) & 1; }
  // A register of device 24 whose value depends on the controller selected.
  void GivenControllerRegister(uint32_t offset, uint32_t controller0, uint32_t controller1) {
    // The choice is made at each read, after the code under test has written the select register.
    // A second call for the same offset gives new values.
    firmware().hardware().OnMmioRead32(kConfigBase + offset, [=, this] {
      return SelectedController() == 0 ? controller0 : controller1;
    });
  }
  // The memory channels' registers behind the index/data pair.
  void GivenChannelRegisters(std::map<uint32_t, uint32_t> registers) {
    // Kept in the fixture, since the read hook outlives this call. An index not in the map reads
    // as 0.
    channel_registers_ = std::move(registers);
    firmware().hardware().OnMmioRead32(kDataPort, [this] {
      const uint32_t index = static_cast<uint32_t>(firmware().hardware().MmioRead(kIndexPort, 4));
      auto found = channel_registers_.find(index);
      return found == channel_registers_.end() ? 0u : found->second;
    });
  }

  std::u16string Text(uint16_t question, uint8_t kind) {
    CHAR16* text = nullptr;
    EXPECT_EQ(GetTuningValueText(question, kind, &text), EFI_SUCCESS);
    return Take(&text);
  }

  std::map<uint32_t, uint32_t> channel_registers_;
};

// Rails are installed for rows 0, 2 and 3 of the table and report millivolts: 1250 is shown as
// "1.250V". Row 1 stays without a reader.
TEST_F(Readings, ABoardWithoutRegistersShowsRailVoltagesAndTouchesNoRegister) {
  // No configuration window is mapped: a single register access fails the test.
  RAIL core = {{ReadRail}, 1250};
  RAIL soc = {{ReadRail}, 1005};
  RAIL dram = {{ReadRail}, 1050};
  firmware().protocols().InstallPlatformProtocol(nullptr, kTuningVoltageTable[0].rail, &core);
  firmware().protocols().InstallPlatformProtocol(nullptr, kTuningVoltageTable[2].rail, &soc);
  firmware().protocols().InstallPlatformProtocol(nullptr, kTuningVoltageTable[3].rail, &dram);

  uint8_t flag = 0;
  EXPECT_FALSE(HasLiveTuningValue(1971, &flag));
  EXPECT_FALSE(HasLiveTuningValue(2019, &flag));
  ASSERT_TRUE(HasLiveTuningValue(1807, &flag));
  EXPECT_EQ(flag, kTuningRailVoltage);

  EXPECT_EQ(Text(1807, kTuningRailVoltage), u"1.250V");
  EXPECT_EQ(Text(1906, kTuningRailVoltage), u"1.005V");
  EXPECT_EQ(Text(1909, kTuningRailVoltage), u"1.050V");
  EXPECT_EQ(Text(1833, kTuningRailVoltage), u"0.000V");  // its rail has no reader
  EXPECT_EQ(Text(1971, kTuningRailVoltage), u"0.000V");  // no rail at all
  EXPECT_EQ(Text(1971, kTuningChannelA), u"");
  EXPECT_EQ(Text(1807, kTuningNoValue), u"");
  EXPECT_EQ(Text(1807, kTuningBlankNumber), u"  0");
}

// For 1971 the timing is the lowest byte of its register, 0x16 = 22 on controller 0 and 0x0E = 14
// on controller 1; for 1973 it is the next byte, 0x13 = 19.
TEST_F(Readings, TwoControllersShowEachChannelsTimings) {
  GivenPlatform(1);
  // Both controllers hold modules.
  GivenControllerRegister(0xC2040, 1, 0);
  // A non-zero value at 0xC2040 or 0xC2048 marks the selected controller's channel as fitted; here
  // A answers through the first and B through the second.
  GivenControllerRegister(0xC2048, 0, 1);
  GivenControllerRegister(0xC2200, 0x11121316, 0x0B0C0D0E);  // CL 22 on A, 14 on B
  // A takes the low half from controller 0, 0x0456 = 1110, and B the high half from controller 1,
  // 0x0234 = 564; the unused halves differ so that a mix-up shows.
  GivenControllerRegister(0xC22A0, 0x01230456, 0x02340567);
  // Bit 20 is set on controller 0 and clear on controller 1, and the shown value is one more: 2 on
  // A, 1 on B.
  GivenControllerRegister(0xC2094, 1u << 20, 0);

  uint8_t flag = 0;
  ASSERT_TRUE(HasLiveTuningValue(1971, &flag));
  EXPECT_EQ(flag, kTuningRegisterFlag);
  EXPECT_EQ(Text(1971, kTuningChannelA), u"   22");
  EXPECT_EQ(Text(1971, kTuningChannelB), u"   14");
  EXPECT_EQ(Text(1973, kTuningChannelA), u"   19");
  // One register holds both channels' value: the low half on A, the high half on B.
  EXPECT_EQ(Text(1983, kTuningChannelA), u" 1110");
  EXPECT_EQ(Text(1983, kTuningChannelB), u"  564");
  // A setting counted from 1 in a register counted from 0.
  EXPECT_EQ(Text(2017, kTuningChannelA), u"    2");
  EXPECT_EQ(Text(2017, kTuningChannelB), u"    1");

  // Channel B emptied: its texts go blank, A's stay.
  GivenControllerRegister(0xC2048, 0, 0);
  ASSERT_TRUE(HasLiveTuningValue(1971, &flag));
  EXPECT_EQ(Text(1971, kTuningChannelA), u"   22");
  EXPECT_EQ(Text(1971, kTuningChannelB), u"");
}

// Extra registers are reached in steps: the index goes to kExtraIndex, bit 31 there says the
// controller is done, and the value is then read from 0xC209C.
TEST_F(Readings, ADriveSettingIsReadWhenTheControllerAnswersAndNeverWaitedForEndlessly) {
  GivenPlatform(1);
  GivenControllerRegister(0xC2040, 1, 0);
  GivenControllerRegister(0xC2048, 0, 0);
  uint8_t flag = 0;
  ASSERT_TRUE(HasLiveTuningValue(2019, &flag));
  EXPECT_EQ(flag, kTuningRegisterFlag);

  // The controller never sets its ready bit: no value, and the wait ends.
  EXPECT_EQ(Text(2019, kTuningChannelA), u"");
  CHAR16 impedance[81] = {};
  // Without a read hook bit 31 never appears, so the bounded wait runs out and the caller gets no
  // value.
  EXPECT_EQ(GetDctExtraRegisterText(2019, 0, impedance), std::nullopt);

  // Now it answers: the code read gives the ohms.
  firmware().hardware().OnMmioRead32(
      kExtraIndex, [this] { return firmware().hardware().MmioByte(kExtraIndex) | 0x80000000u; });
  // Each row is a question, the raw code in the register and the ohms shown, right-aligned to five
  // characters with a decimal only where needed.
  const std::tuple<uint16_t, uint32_t, std::u16string> cases[] = {
      {2019, 3, u"   60"},  {2022, 63, u"   20"}, {2020, 2, u"    0"},
      {2023, 49, u" 53.3"}, {2025, 12, u"  120"}, {2024, 127, u" 26.7"},
  };
  for (const auto& [question, code, ohms] : cases) {
    GivenControllerRegister(0xC209C, code, 0);
    EXPECT_EQ(Text(question, kTuningChannelA), ohms) << question;
  }
  EXPECT_EQ(Text(2019, kTuningChannelB), u"");  // no module on B
}

// Channel registers lie at 0x50000 and 0x150000 plus an offset. The second base is channel A on
// kind 2 and channel B on kind 3, so the same values change sides.
TEST_F(Readings, MemoryChannelsAreReadThroughTheIndexPairWithTheirBasesByBoardKind) {
  // A 1 at 0x150200 marks that channel as fitted, the 0 at 0x50200 leaves the other empty. 0x1A12
  // carries two timings: 0x12 = 18 for question 1971 and 0x1A = 26 for 1977.
  GivenChannelRegisters({{0x150200, 0x01}, {0x150204, 0x00001A12}, {0x50200, 0}});
  GivenPlatform(2);
  uint8_t flag = 0;
  ASSERT_TRUE(HasLiveTuningValue(1971, &flag));
  // Question 1973 may still have a live value on this kind, but not one flagged as coming from
  // registers.
  EXPECT_FALSE(HasLiveTuningValue(1973, &flag) && flag == kTuningRegisterFlag);
  EXPECT_EQ(Text(1971, kTuningChannelA), u"   18");
  EXPECT_EQ(Text(1977, kTuningChannelA), u"   26");
  EXPECT_EQ(Text(1971, kTuningChannelB), u"");

  // The other board kind has the channels the other way round.
  gPlatformType = 3;
  ASSERT_TRUE(HasLiveTuningValue(1971, &flag));
  EXPECT_EQ(Text(1971, kTuningChannelA), u"");
  EXPECT_EQ(Text(1971, kTuningChannelB), u"   18");
}

// --- Storage lines -------------------------------------------------------------------------

std::array<uint8_t, kAtaIdentifyDataSize> IdentifyData(const std::string& model, uint64_t sectors,
                                                       uint32_t sector_bytes, bool packet) {
  std::array<uint8_t, kAtaIdentifyDataSize> data = {};
  auto set_word = [&](size_t word, uint16_t value) {
    data[2 * word] = static_cast<uint8_t>(value);
    data[2 * word + 1] = static_cast<uint8_t>(value >> 8);
  };
  std::string padded = model;
  padded.resize(40, ' ');
  // ATA strings keep the first character of each pair in the high byte: "KE" becomes word 27 =
  // 0x4B45, stored as 45 4B. The model fills words 27 to 46, padded with spaces; a longer name is
  // cut.
  for (size_t i = 0; i < 40; i += 2) {
    set_word(27 + i / 2, static_cast<uint16_t>((padded[i] << 8) | padded[i + 1]));
  }
  // Bits 15 and 14 of word 0 read 10 for a packet (ATAPI) device.
  if (packet) set_word(0, 0x8580);
  // A count over 28 bits needs 48-bit addressing: bit 10 of word 83 announces it and words 100 to
  // 103 hold the count, low word first. 3907029168 = 0xE8E088B0 gives 0x88B0, then 0xE8E0.
  if (sectors > 0x0FFFFFFF || sector_bytes != 512) {
    set_word(83, 1u << 10);
    for (size_t i = 0; i < 4; ++i) set_word(100 + i, static_cast<uint16_t>(sectors >> (16 * i)));
    if (sector_bytes != 512) {
      // Bit 14 marks word 106 as valid and bit 12 says that words 117 and 118 give the logical
      // sector size, counted in 16-bit words: 4096 bytes are stored as 2048.
      set_word(106, (1u << 14) | (1u << 12));
      set_word(117, static_cast<uint16_t>(sector_bytes / 2));
      set_word(118, static_cast<uint16_t>((sector_bytes / 2) >> 16));
    }
  } else {
    set_word(60, static_cast<uint16_t>(sectors));
    set_word(61, static_cast<uint16_t>(sectors >> 16));
  }
  return data;
}

// Capacities are decimal gigabytes cut to one digit, not rounded: 2097152 * 512 bytes is 1.07 and
// shows 1.0, 3907029168 * 512 is 2000.39 and shows 2000.3. A packet device shows "ATAPI" instead.
TEST(IdentifyData, NamesTheModelAndItsCapacityInTenthsOfAGigabyte) {
  const std::tuple<std::array<uint8_t, kAtaIdentifyDataSize>, std::u16string> cases[] = {
      {IdentifyData("KESTRL SSD 1TB", 244190646, 4096, false), u"KESTRL SSD 1TB (1000.2GB)"},
      {IdentifyData("QEMU HARDDISK", 2097152, 512, false), u"QEMU HARDDISK (1.0GB)"},
      {IdentifyData("BIG DISK", 3907029168, 512, false), u"BIG DISK (2000.3GB)"},
      {IdentifyData("QEMU DVD-ROM", 0, 512, true), u"QEMU DVD-ROM ATAPI"},
  };
  for (const auto& [data, expected] : cases) {
    EXPECT_EQ(DescribeIdentifyData(data), expected);
  }
  EXPECT_EQ(DescribeIdentifyData(ByteSpan(std::get<0>(cases[0]).data(), 511)), std::nullopt);
}

// The protocol comes first so that ReadConfig can cast its pointer back to the bridge.
struct FAKE_ROOT_BRIDGE {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL protocol;
  std::map<uint64_t, uint8_t> config;
};
EFI_STATUS EFIAPI ReadConfig(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* self,
                             EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, uint64_t address,
                             UINTN count, void* buffer) {
  auto* bridge = reinterpret_cast<FAKE_ROOT_BRIDGE*>(self);
  // The width is a power of two: width 2 with count 1 reads 4 bytes. A byte nobody set reads 0xFF,
  // as from a PCI function that is not there.
  const size_t bytes = (size_t{1} << width) * count;
  for (size_t i = 0; i < bytes; ++i) {
    auto found = bridge->config.find(address + i);
    static_cast<uint8_t*>(buffer)[i] = found == bridge->config.end() ? 0xFF : found->second;
  }
  return EFI_SUCCESS;
}

// The protocol stays first for the casts below. The path lives here because the installed
// interface points into it.
struct FAKE_DISK {
  EFI_DISK_INFO_PROTOCOL protocol;
  uint32_t channel;
  uint32_t device;
  std::array<uint8_t, kAtaIdentifyDataSize> identify;
  std::vector<uint8_t> path;
};
EFI_STATUS EFIAPI DiskIdentify(EFI_DISK_INFO_PROTOCOL* self, void* data, uint32_t* size) {
  auto* disk = reinterpret_cast<FAKE_DISK*>(self);
  if (*size < kAtaIdentifyDataSize) return EFI_BUFFER_TOO_SMALL;
  std::memcpy(data, disk->identify.data(), kAtaIdentifyDataSize);
  *size = kAtaIdentifyDataSize;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DiskWhichIde(EFI_DISK_INFO_PROTOCOL* self, uint32_t* channel, uint32_t* device) {
  auto* disk = reinterpret_cast<FAKE_DISK*>(self);
  *channel = disk->channel;
  *device = disk->device;
  return EFI_SUCCESS;
}

constexpr uint8_t kSataNode = 18;
constexpr std::u16string_view kGrey = u"\x1B[;37;m";
constexpr std::u16string_view kWhite = u"\x1B[;45;m";

class StorageLines : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    CheckLeaksAtEnd();
    bridge_.protocol.pci.read = ReadConfig;
    firmware().protocols().InstallPlatformProtocol(nullptr, kPciRootBridgeIoProtocolGuid,
                                                   &bridge_.protocol);
  }

  void GivenProcessor(uint32_t signature) {
    firmware().hardware().SetCpuid(0x80000001, 0, {signature | 0x12, 2u << 28, 0, 0});
  }
  void SetConfig8(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint8_t value) {
    bridge_.config[EfiPciAddress(bus, device, function, offset)] = value;
  }
  void SetConfig32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint32_t value) {
    for (uint8_t i = 0; i < 4; ++i) {
      SetConfig8(bus, device, function, offset + i, static_cast<uint8_t>(value >> (8 * i)));
    }
  }
  // Registers 0x0B and 0x0A are the PCI class and subclass: class 1 is mass storage, with subclass
  // 1 for IDE, 6 for SATA and 8 for NVMe.
  void SetController(uint8_t bus, uint8_t device, uint8_t function, uint8_t subclass) {
    SetConfig8(bus, device, function, 0x0B, 0x01);
    SetConfig8(bus, device, function, 0x0A, subclass);
  }
  // A SATA disk below these PCI functions, from the root down.
  void AttachDisk(std::initializer_list<std::pair<uint8_t, uint8_t>> functions, uint32_t channel,
                  uint32_t device, const std::string& model) {
    DevicePathBuilder path;
    path.Acpi(0x0A0341D0, 0);
    for (const auto& [pci_device, pci_function] : functions) path.Pci(pci_device, pci_function);
    // Each disk's path ends in its own SATA node, as no two handles share a path.
    std::vector<uint8_t> sata(6);
    sata[0] = static_cast<uint8_t>(disks_.size());
    auto disk = std::make_unique<FAKE_DISK>();
    disk->protocol.identify = DiskIdentify;
    disk->protocol.which_ide = DiskWhichIde;
    disk->channel = channel;
    disk->device = device;
    disk->identify = IdentifyData(model, 2097152, 512, false);
    disk->path = path.Node(MESSAGING_DEVICE_PATH, kSataNode, sata).Build();
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                  &handle, &kDevicePathProtocolGuid, disk->path.data(), &kDiskInfoProtocolGuid,
                  &disk->protocol, nullptr),
              EFI_SUCCESS);
    // Moving the pointer leaves the disk where it is, so the interfaces installed above stay valid
    // as the vector grows.
    disks_.push_back(std::move(disk));
  }
  // Ports run in label order, SATA6G_1 to SATA6G_4 and then M.2. Nothing here frees the texts.
  std::vector<std::u16string> Lines() {
    std::vector<std::u16string> lines;
    for (UINTN port = 0; port < kStoragePorts; ++port) {
      const CHAR16* text = nullptr;
      GetSataPortText(port, &text);
      std::u16string line = text;
      // Drop the colour escapes: the label is grey and the value white in every line.
      for (std::u16string_view escape : {kGrey, kWhite}) {
        const size_t at = line.find(escape);
        if (at != std::u16string::npos) line.erase(at, escape.size());
      }
      lines.push_back(line);
    }
    return lines;
  }

  FAKE_ROOT_BRIDGE bridge_ = {};
  std::vector<std::unique_ptr<FAKE_DISK>> disks_;
};

// Register 0x19 of a bridge is its secondary bus number, which links a device path to its
// controller: 8.1 leads to bus 3, where function 0.2 is SATA. The processor's channels 0 and 3 are
// the first connector and the M.2 slot, the chipset's channels 1 and 4 connectors 2 and 3.
TEST_F(StorageLines, DisksOfTheProcessorAndOfTheChipsetLandOnTheirConnectors) {
  GivenProcessor(0x800F00);
  // The processor's AHCI controller behind its bridge 8.1, on bus 3.
  SetConfig8(0, 8, 1, 0x19, 3);
  SetController(3, 0, 2, 0x06);
  // The chipset behind bridge 1.3; its own SATA function on bus 5, reached by port bridge 2.1.
  SetConfig8(0, 1, 3, 0x19, 5);
  SetController(5, 0, 1, 0x06);
  SetConfig32(5, 0, 1, 0x00, 0x43B51022);
  SetConfig8(0, 2, 1, 0x19, 5);
  // An NVMe card of another maker in a chipset slot.
  SetConfig8(0, 1, 3, 0x19, 5);
  SetController(5, 4, 0, 0x08);
  STORAGE_PORT_RECORD port_record = {0, {}, 0x43B11022};
  STORAGE_PORT_PROTOCOL ports = {1, nullptr, nullptr, &port_record};
  firmware().protocols().InstallPlatformProtocol(nullptr, kStoragePortProtocolGuid, &ports);

  AttachDisk({{8, 1}, {0, 2}}, 0, 0, "CPU DISK");
  AttachDisk({{8, 1}, {0, 2}}, 3, 0, "M2 DISK");
  AttachDisk({{1, 3}, {0, 1}}, 1, 0, "CHIPSET DISK");     // connector 2
  AttachDisk({{1, 3}, {0, 1}}, 4, 0, "CHIPSET THREE");    // connector 3
  AttachDisk({{1, 3}, {0, 1}}, 9, 0, "NO SUCH CHANNEL");  // skipped
  AttachDisk({{1, 3}, {4, 0}}, 0, 0, "NVME CARD");        // not a SATA port
  AttachDisk({{0x14, 0}}, 0, 0, "ELSEWHERE");             // neither path

  EXPECT_EQ(GetStorageDeviceText(), EFI_SUCCESS);
  EXPECT_THAT(Lines(),
              testing::ElementsAre(u"SATA6G_1: CPU DISK (1.0GB)", u"SATA6G_2: CHIPSET DISK (1.0GB)",
                                   u"SATA6G_3: CHIPSET THREE (1.0GB)", u"SATA6G_4: N/A",
                                   u"M.2: M2 DISK (1.0GB)"));
}

// In IDE mode a disk counts as channel * 2 + device, with 1 and 2 exchanged: channel 1, device 0
// counts as 2 and lands on connector 2, channel 0, device 1 counts as 1 and lands on connector 3.
TEST_F(StorageLines, AnIdeControllersMiddlePortsSwapAndAnUnknownChipsetEndsTheWalk) {
  GivenProcessor(0x660F00);
  SetController(0, 17, 0, 0x01);                 // the processor's controller in IDE mode
  AttachDisk({{17, 0}}, 1, 0, "SECOND MASTER");  // wired as the second connector
  AttachDisk({{17, 0}}, 0, 1, "FIRST SLAVE");    // and this one as the third
  // The chipset reports an identity the walk does not know: the walk ends there.
  SetConfig8(0, 2, 4, 0x19, 6);
  SetController(6, 0, 1, 0x01);
  STORAGE_PORT_RECORD port_record = {0, {}, 0x12345678};
  STORAGE_PORT_PROTOCOL ports = {1, nullptr, nullptr, &port_record};
  firmware().protocols().InstallPlatformProtocol(nullptr, kStoragePortProtocolGuid, &ports);
  AttachDisk({{2, 4}, {0, 1}}, 0, 0, "CHIPSET DISK");

  // An unknown chipset is not an error: the processor's disks keep their lines.
  EXPECT_EQ(GetStorageDeviceText(), EFI_SUCCESS);
  EXPECT_THAT(Lines(), testing::ElementsAre(u"SATA6G_1: N/A", u"SATA6G_2: SECOND MASTER (1.0GB)",
                                            u"SATA6G_3: FIRST SLAVE (1.0GB)", u"SATA6G_4: N/A",
                                            u"M.2: N/A"));
}

TEST_F(StorageLines, AnUnknownProcessorLeavesEveryLineNotAvailable) {
  // Set directly, as GivenProcessor would turn 0x663 into 0x673. The call reports failure, yet
  // every line still has its label and N/A.
  firmware().hardware().SetCpuid(0x80000001, 0, {0x00000663, 0, 0, 0});
  AttachDisk({{8, 1}, {0, 2}}, 0, 0, "CPU DISK");
  EXPECT_EQ(GetStorageDeviceText(), EFI_UNSUPPORTED);
  EXPECT_THAT(Lines(), testing::ElementsAre(u"SATA6G_1: N/A", u"SATA6G_2: N/A", u"SATA6G_3: N/A",
                                            u"SATA6G_4: N/A", u"M.2: N/A"));
}

}  // namespace

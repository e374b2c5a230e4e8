#include "reference-board/drivers/sensors/board_info.h"

#include <cstring>

namespace {

// What the board reports where the machine has no such fact: the clocks of its processor and
// memory, and its memory profile.
constexpr uint32_t kDefaultCpuMhz = 3600;
constexpr uint32_t kDefaultBaseClockMhz = 100;
constexpr uint32_t kDefaultMemoryMhz = 2400;
constexpr uint32_t kTenthsPerMhz = 10;
constexpr uint32_t kMilli = 1000;
constexpr const CHAR16 kProfileName[] = u"DDR4-3200 16-18-18-38 1.35V";
constexpr uint32_t kStorageRevision = 1;

const char* DimmName(const SMBIOS_MEMORY_DEVICE& slot) {
  if (slot.part_number[0] != '\0') return slot.part_number;
  if (slot.manufacturer[0] != '\0') return slot.manufacturer;
  return slot.locator;
}

}  // namespace

BOARD_FACTS GatherBoardFacts(const EFI_SYSTEM_TABLE* system_table) {
  BOARD_FACTS facts = {};
  facts.cpu = ReadCpuIdentity();
  if (const std::optional<ByteSpan> table = FindSmbiosTable(system_table)) {
    facts.smbios = ParseSmbiosTable(*table);
  }
  return facts;
}

BoardInfo::BoardInfo(const BOARD_FACTS& facts, HardwareMonitor& monitor)
    : facts_(facts),
      monitor_(monitor),
      cpu_info_{},
      cpu_name_record_{facts_.cpu.signature, 0, facts_.cpu.brand},
      storage_record_{kStoragePortNone, {}, 0},
      storage_port_{kStorageRevision, nullptr, nullptr, &storage_record_},
      cpu_name_{{GetCpuName}, this},
      dimm_info_{{GetDimm}, this},
      profile_{{ProfileAvailability, SelectProfile, CurrentProfile, {}}, this} {
  const SMBIOS_FACTS& smbios = facts_.smbios;
  const uint32_t cpu_mhz = smbios.cpu_mhz != 0 ? smbios.cpu_mhz : kDefaultCpuMhz;
  const uint32_t base_mhz =
      smbios.external_clock_mhz != 0 ? smbios.external_clock_mhz : kDefaultBaseClockMhz;
  uint64_t memory_mb = 0;
  uint32_t memory_mhz = 0;
  for (size_t i = 0; i < smbios.slot_count; ++i) {
    memory_mb += smbios.slots[i].size_mb;
    if (memory_mhz == 0 && smbios.slots[i].size_mb != 0) memory_mhz = smbios.slots[i].speed_mhz;
  }
  cpu_info_.cpu_mhz = cpu_mhz;
  cpu_info_.base_clock_100khz = base_mhz * kTenthsPerMhz;
  cpu_info_.ratio_milli = cpu_mhz * kMilli / base_mhz;
  cpu_info_.memory_mhz = memory_mhz != 0 ? memory_mhz : kDefaultMemoryMhz;
  cpu_info_.memory_mb = static_cast<uint32_t>(memory_mb);
  std::memcpy(profile_.protocol.name, kProfileName, sizeof(kProfileName));
}

EFI_STATUS BoardInfo::Install(EFI_BOOT_SERVICES* boot) {
  struct PUBLISHED {
    const EFI_GUID& guid;
    void* interface;
  };
  const PUBLISHED published[] = {
      {kCpuInfoProtocolGuid, &cpu_info_},
      {kCpuNameProtocolGuid, &cpu_name_.protocol},
      {kDimmInfoProtocolGuid, &dimm_info_.protocol},
      {kStoragePortProtocolGuid, &storage_port_},
      {kMprfProfileProtocolGuid, &profile_.protocol},
      {kHwMonitorProtocolGuid, monitor_.MonitorProtocol()},
      {kSmartFanProtocolGuid, monitor_.FanProtocol()},
      {kMemoryVoltageProtocolGuid, monitor_.MemoryVoltageProtocol()},
  };
  for (const PUBLISHED& entry : published) {
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status = boot->install_protocol_interface(
        &handle, &entry.guid, EFI_NATIVE_INTERFACE, entry.interface);
    if (EFI_ERROR(status)) return status;
  }
  for (size_t rail = 0; rail < kTuningRailCount; ++rail) {
    const EFI_GUID& guid = kTuningVoltageTable[rail].rail;
    if (rail > 0 && guid == kTuningVoltageTable[rail - 1].rail) continue;
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status = boot->install_protocol_interface(&handle, &guid, EFI_NATIVE_INTERFACE,
                                                               monitor_.RailProtocol(rail));
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoardInfo::GetCpuName(CPU_NAME_PROTOCOL* self, UINTN selector,
                                        CPU_NAME_RECORD** record) {
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  if (selector != kCpuNameSelectorBrand) return EFI_UNSUPPORTED;
  *record = &Owner(self).cpu_name_record_;
  return EFI_SUCCESS;
}

// The board has two slots; a slot that SMBIOS lists without a module, or does not list, is empty.
EFI_STATUS EFIAPI BoardInfo::GetDimm(DIMM_INFO_PROTOCOL* self, UINTN slot,
                                     DIMM_INFO_RECORD* record) {
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  const BoardInfo& info = Owner(self);
  const SMBIOS_FACTS& smbios = info.facts_.smbios;
  if (slot >= kBoardMemorySlots || slot >= smbios.slot_count || smbios.slots[slot].size_mb == 0) {
    return EFI_NOT_FOUND;
  }
  const SMBIOS_MEMORY_DEVICE& device = smbios.slots[slot];
  *record = {};
  const char* name = DimmName(device);
  for (size_t i = 0; i + 1 < kDimmNameCharacters && name[i] != '\0'; ++i) {
    record->name[i] = static_cast<unsigned char>(name[i]);
  }
  record->size_mb = device.size_mb;
  record->speed_mhz = device.speed_mhz != 0 ? device.speed_mhz : info.cpu_info_.memory_mhz;
  return EFI_SUCCESS;
}

uint8_t EFIAPI BoardInfo::ProfileAvailability(MPRF_PROFILE_PROTOCOL* self) { return kMprfProfile1; }

EFI_STATUS EFIAPI BoardInfo::SelectProfile(MPRF_PROFILE_PROTOCOL* self, uint8_t index) {
  if (index != kMprfProfile1 && index != kMprfNotSelected) return EFI_UNSUPPORTED;
  Owner(self).selected_profile_ = index;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BoardInfo::CurrentProfile(MPRF_PROFILE_PROTOCOL* self, uint8_t* index) {
  if (index == nullptr) return EFI_INVALID_PARAMETER;
  *index = Owner(self).selected_profile_;
  return EFI_SUCCESS;
}

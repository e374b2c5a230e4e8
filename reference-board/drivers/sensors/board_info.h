// The reference board's information protocols: what the board knows about its processor and
// memory (from CPUID and the SMBIOS table), its storage port, its memory profile switch, and the
// hardware monitor's readings. Where the virtual machine has no such fact, the board reports
// the value a real board of its kind would.
#pragma once

#include "reference-board/drivers/sensors/cpu_identity.h"
#include "reference-board/drivers/sensors/hardware_monitor.h"
#include "reference-board/drivers/sensors/smbios_facts.h"
#include "uefi/board_info.h"
#include "uefi/system_table.h"

inline constexpr size_t kBoardMemorySlots = 2;

struct BOARD_FACTS {
  CPU_IDENTITY cpu;
  SMBIOS_FACTS smbios;
};

BOARD_FACTS GatherBoardFacts(const EFI_SYSTEM_TABLE* system_table);

class BoardInfo {
 public:
  BoardInfo(const BOARD_FACTS& facts, HardwareMonitor& monitor);
  BoardInfo(const BoardInfo&) = delete;
  BoardInfo& operator=(const BoardInfo&) = delete;

  // Installs every information protocol and the fan controller, each on a handle of its own.
  EFI_STATUS Install(EFI_BOOT_SERVICES* boot_services);

  const CPU_INFO_PROTOCOL& CpuInfo() const { return cpu_info_; }
  CPU_NAME_PROTOCOL* CpuName() { return &cpu_name_.protocol; }
  DIMM_INFO_PROTOCOL* DimmInfo() { return &dimm_info_.protocol; }
  MPRF_PROFILE_PROTOCOL* MemoryProfile() { return &profile_.protocol; }

 private:
  template <typename PROTOCOL>
  struct INSTANCE {
    PROTOCOL protocol;
    BoardInfo* owner;
  };
  template <typename PROTOCOL>
  static BoardInfo& Owner(PROTOCOL* self) {
    return *reinterpret_cast<INSTANCE<PROTOCOL>*>(self)->owner;
  }
  static EFI_STATUS EFIAPI GetCpuName(CPU_NAME_PROTOCOL* self, UINTN selector,
                                      CPU_NAME_RECORD** record);
  static EFI_STATUS EFIAPI GetDimm(DIMM_INFO_PROTOCOL* self, UINTN slot, DIMM_INFO_RECORD* record);
  static uint8_t EFIAPI ProfileAvailability(MPRF_PROFILE_PROTOCOL* self);
  static EFI_STATUS EFIAPI SelectProfile(MPRF_PROFILE_PROTOCOL* self, uint8_t index);
  static EFI_STATUS EFIAPI CurrentProfile(MPRF_PROFILE_PROTOCOL* self, uint8_t* index);

  BOARD_FACTS facts_;
  HardwareMonitor& monitor_;
  CPU_INFO_PROTOCOL cpu_info_;
  CPU_NAME_RECORD cpu_name_record_;
  STORAGE_PORT_RECORD storage_record_;
  STORAGE_PORT_PROTOCOL storage_port_;
  INSTANCE<CPU_NAME_PROTOCOL> cpu_name_;
  INSTANCE<DIMM_INFO_PROTOCOL> dimm_info_;
  INSTANCE<MPRF_PROFILE_PROTOCOL> profile_;
  uint8_t selected_profile_ = kMprfNotSelected;
};

#include "reference-board/loader/board_volume.h"

#include "reference-board/common/board_log.h"
#include "uefi/configuration_table.h"
#include "uefi/dxe_services.h"

namespace {

EFI_DXE_SERVICES* FindDxeServices(const EFI_SYSTEM_TABLE* system_table) {
  for (UINTN i = 0; i < system_table->number_of_table_entries; ++i) {
    const EFI_CONFIGURATION_TABLE& entry = system_table->configuration_table[i];
    if (entry.vendor_guid == kDxeServicesTableGuid) {
      return static_cast<EFI_DXE_SERVICES*>(entry.vendor_table);
    }
  }
  return nullptr;
}

}  // namespace

EFI_STATUS DispatchBoardVolume(EFI_SYSTEM_TABLE* system_table) {
  EFI_DXE_SERVICES* dxe = FindDxeServices(system_table);
  if (dxe == nullptr) {
    BoardLog("no DXE services table");
    return EFI_NOT_FOUND;
  }
  // The dispatcher keeps pointing into the volume, so it lives in pool memory for good.
  const UINTN size = gBoardVolumeSize;
  void* volume = nullptr;
  EFI_BOOT_SERVICES* boot = system_table->boot_services;
  EFI_STATUS status = boot->allocate_pool(EfiBootServicesData, size, &volume);
  if (EFI_ERROR(status)) return status;
  boot->copy_mem(volume, gBoardVolume, size);

  EFI_HANDLE volume_handle = nullptr;
  status = dxe->process_firmware_volume(volume, size, &volume_handle);
  if (EFI_ERROR(status)) {
    BoardLog("the firmware did not take the board's volume: 0x%llx",
             static_cast<unsigned long long>(status));
    boot->free_pool(volume);
    return status;
  }
  status = dxe->dispatch();
  BoardLog("dispatched the board's volume (%llu bytes): 0x%llx",
           static_cast<unsigned long long>(size), static_cast<unsigned long long>(status));
  return status;
}

#include "reference-board/common/volume_section.h"

#include "reference-board/common/handle_buffer.h"
#include "uefi/firmware_volume.h"

EFI_STATUS ReadVolumeRawSection(EFI_BOOT_SERVICES* boot_services, const EFI_GUID& file,
                                void** buffer, UINTN* size) {
  HandleBuffer volumes(boot_services, kFirmwareVolume2ProtocolGuid);
  for (EFI_HANDLE handle : volumes.Handles()) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
    if (EFI_ERROR(boot_services->handle_protocol(handle, &kFirmwareVolume2ProtocolGuid,
                                                 reinterpret_cast<void**>(&volume)))) {
      continue;
    }
    *buffer = nullptr;
    *size = 0;
    uint32_t authentication = 0;
    if (!EFI_ERROR(volume->read_section(volume, &file, EFI_SECTION_RAW, 0, buffer, size,
                                        &authentication))) {
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

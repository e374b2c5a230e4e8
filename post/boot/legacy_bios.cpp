#include "post/boot/legacy_bios.h"

#include "browser/lib/firmware_services.h"

EFI_LEGACY_BIOS_PROTOCOL* gLegacyBios = nullptr;

EFI_STATUS LocateLegacyBios() {
  if (gLegacyBios != nullptr) return EFI_SUCCESS;
  void* interface = nullptr;
  const EFI_STATUS status =
      gBootServices->locate_protocol(&kLegacyBiosProtocolGuid, nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  gLegacyBios = static_cast<EFI_LEGACY_BIOS_PROTOCOL*>(interface);
  return EFI_SUCCESS;
}

EFI_STATUS GetBbsInfo(BBS_INFO* info) {
  *info = {};
  const EFI_STATUS status = LocateLegacyBios();
  if (EFI_ERROR(status)) return status;
  return gLegacyBios->get_bbs_info(gLegacyBios, &info->hdd_count, &info->hdd_info, &info->bbs_count,
                                   &info->bbs_table);
}

// The board's EDID driver: puts the panel's EDID on the display's graphics-output handle, as both
// the discovered and the active EDID, so that the product can choose the panel's native mode.
#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/common/handle_buffer.h"
#include "reference-board/drivers/edid/panel_edid.h"
#include "uefi/device_path.h"
#include "uefi/graphics_output.h"

namespace {

EDID_BYTES gEdid;
EFI_EDID_DISCOVERED_PROTOCOL gEdidDiscovered;
EFI_EDID_ACTIVE_PROTOCOL gEdidActive;

// The display is the graphics output with a device path; the console's own has none.
EFI_HANDLE FindDisplay(EFI_BOOT_SERVICES* boot_services) {
  HandleBuffer outputs(boot_services, kGraphicsOutputProtocolGuid);
  for (EFI_HANDLE handle : outputs.Handles()) {
    void* path = nullptr;
    if (!EFI_ERROR(boot_services->handle_protocol(handle, &kDevicePathProtocolGuid, &path))) {
      return handle;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  SetRuntimeBootServices(boot_services);
  RunLibraryConstructors();
  EFI_HANDLE display = FindDisplay(boot_services);
  if (display == nullptr) {
    BoardLog("EDID: no display");
    return EFI_NOT_FOUND;
  }
  gEdid = PanelEdid();
  gEdidDiscovered = {static_cast<uint32_t>(gEdid.size()), gEdid.data()};
  gEdidActive = {static_cast<uint32_t>(gEdid.size()), gEdid.data()};
  EFI_STATUS status = boot_services->install_multiple_protocol_interfaces(
      &display, &kEdidDiscoveredProtocolGuid, &gEdidDiscovered, &kEdidActiveProtocolGuid,
      &gEdidActive, nullptr);
  if (EFI_ERROR(status)) {
    BoardLog("EDID: not installed (0x%llx)", static_cast<unsigned long long>(status));
    return status;
  }
  BoardLog("EDID on the display: %zu bytes, sum %u, preferred mode %ux%u", gEdid.size(),
           ByteSum(gEdid), PreferredWidth(gEdid), PreferredHeight(gEdid));
  return EFI_SUCCESS;
}

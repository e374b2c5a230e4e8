// The board's image-provider driver: finds the image archive in the board's volume, checks its
// index and installs the provider over it. The archive stays in pool memory for the rest of the
// boot, since the files it hands out point into it.
#include <optional>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/common/volume_section.h"
#include "reference-board/drivers/images/image_provider.h"

namespace {

// Built once at entry and never freed: the protocol points into both.
std::optional<ImageArchive> gArchive;
std::optional<ImageProvider> gProvider;

// A window that asks for a picture the archive lacks shows a hole: the trace names it.
void ReportMissingImage(uint16_t image_id) { BoardLog("images: image %u is missing", image_id); }

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  EFI_BOOT_SERVICES* boot = system_table->boot_services;

  void* data = nullptr;
  UINTN size = 0;
  EFI_STATUS status = ReadVolumeRawSection(boot, kImageArchiveFileGuid, &data, &size);
  if (EFI_ERROR(status)) {
    BoardLog("images: no image archive in the volumes");
    return status;
  }
  gArchive = ImageArchive::Parse(ByteSpan(static_cast<const uint8_t*>(data), size));
  if (!gArchive) {
    BoardLog("images: the image archive's index is corrupt");
    boot->free_pool(data);
    return EFI_VOLUME_CORRUPTED;
  }
  gProvider.emplace(*gArchive, ReportMissingImage);
  EFI_HANDLE handle = nullptr;
  status = boot->install_protocol_interface(&handle, &kImageProviderProtocolGuid,
                                            EFI_NATIVE_INTERFACE, gProvider->Protocol());
  BoardLog("images: %u images served: 0x%llx", static_cast<unsigned>(gArchive->Count()),
           static_cast<unsigned long long>(status));
  return status;
}

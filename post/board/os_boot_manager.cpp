// The operating system's own boot manager: when the platform asks for it before an EFI boot, the
// file EFI\<directory>\Boot\bootmgfw.efi is started from every fixed disk that holds it.
#include "browser/engine/protocol_event.h"
#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "post/board/board_hooks.h"
#include "post/boot/boot_launch.h"
#include "uefi/block_io.h"
#include "uefi/board_protocols.h"
#include "uefi/simple_file_system.h"

namespace {

constexpr UINTN kPathChars = 160;

// True for a volume on a fixed disk; a volume without Block I/O is not one.
bool IsFixedDisk(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(handle, &kBlockIoProtocolGuid, &interface))) {
    return false;
  }
  const auto* block_io = static_cast<const EFI_BLOCK_IO_PROTOCOL*>(interface);
  return block_io->media != nullptr && !block_io->media->removable_media;
}

bool VolumeHoldsFile(EFI_HANDLE handle, const CHAR16* path) {
  void* interface = nullptr;
  if (EFI_ERROR(
          gBootServices->handle_protocol(handle, &kSimpleFileSystemProtocolGuid, &interface))) {
    return false;
  }
  auto* file_system = static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(interface);
  EFI_FILE_PROTOCOL* root = nullptr;
  if (EFI_ERROR(file_system->open_volume(file_system, &root))) return false;
  EFI_FILE_PROTOCOL* file = nullptr;
  const bool found =
      !EFI_ERROR(root->open(root, &file, path, EFI_FILE_MODE_READ, 0)) && file != nullptr;
  if (found) file->close(file);
  root->close(root);
  return found;
}

void StartFrom(EFI_HANDLE volume, const CHAR16* path) {
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> file_path(BuildFilePathDevicePath(volume, path));
  if (file_path == nullptr) return;
  EFI_HANDLE image = nullptr;
  if (EFI_ERROR(
          gBootServices->load_image(true, gImageHandle, file_path.get(), nullptr, 0, &image)) ||
      image == nullptr) {
    return;
  }
  SignalProtocolEvent(BEFORE_IMAGE_START_EVENT);
  gBootServices->start_image(image, nullptr, nullptr);
}

}  // namespace

void FindOsBootManagerFile() {
  void* interface = nullptr;
  if (EFI_ERROR(
          gBootServices->locate_protocol(&kBootManagerRedirectProtocolGuid, nullptr, &interface))) {
    return;
  }
  auto* redirect = static_cast<BOOT_MANAGER_REDIRECT_PROTOCOL*>(interface);
  BOOT_MANAGER_RECORD record = {};
  if (redirect->get_record == nullptr || EFI_ERROR(redirect->get_record(&record)) ||
      record.enabled != 1 || redirect->should_redirect == nullptr ||
      redirect->should_redirect() == 0) {
    return;
  }
  // The platform's record may fill its whole field: the name ends at its last character.
  CHAR16 directory[kBootManagerNameChars + 1] = {};
  for (UINTN i = 0; i < kBootManagerNameChars && record.directory[i] != 0; ++i) {
    directory[i] = record.directory[i];
  }
  CHAR16 path[kPathChars] = {};
  if (!AppendString(path, kPathChars, u"EFI\\") || !AppendString(path, kPathChars, directory) ||
      !AppendString(path, kPathChars, u"\\Boot\\bootmgfw.efi")) {
    return;
  }
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kSimpleFileSystemProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    if (IsFixedDisk(handles[i]) && VolumeHoldsFile(handles[i], path)) StartFrom(handles[i], path);
  }
}

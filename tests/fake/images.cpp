/*
 * Plays the firmware's image services from a list of scripts. A load is matched to a script by its
 * device path bytes; on success Register keeps the image in images_ and installs its loaded-image
 * record on a new handle, by which StartImage and UnloadImage find it again. The driver can set
 * load options through that record between load and start, and StartImage reads them from the same
 * memory.
 */
#include "tests/fake/images.h"

#include "tests/fake/device_path_bytes.h"
#include "tests/fake/events.h"
#include "tests/fake/protocol_database.h"
#include "tests/fake/violation.h"

FakeImages::IMAGE* FakeImages::Find(EFI_HANDLE handle) {
  for (IMAGE& image : images_) {
    if (image.handle == handle) return &image;
  }
  return nullptr;
}

// The record is completed inside the list element because its file_path pointer and the installed
// interface both point into that element. images_ is a std::list, so later loads do not move it.
EFI_HANDLE FakeImages::Register(EFI_LOADED_IMAGE_PROTOCOL loaded, std::vector<uint8_t> file_path,
                                ENTRY entry) {
  IMAGE& image = images_.emplace_back();
  image.loaded = loaded;
  image.file_path = std::move(file_path);
  image.loaded.file_path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(image.file_path.data());
  image.entry = std::move(entry);
  image.handle =
      protocols_.InstallPlatformProtocol(nullptr, kLoadedImageProtocolGuid, &image.loaded);
  return image.handle;
}

EFI_STATUS FakeImages::LoadImage(BOOLEAN, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path,
                                 void* source, UINTN source_size, EFI_HANDLE* image) {
  events_.CheckTplAtMost("LoadImage", TPL_CALLBACK);
  if (image == nullptr || !protocols_.IsHandle(parent)) return EFI_INVALID_PARAMETER;
  const std::vector<uint8_t> bytes = DevicePathBytes(path);
  const bool from_buffer = source != nullptr && source_size != 0;
  const SCRIPT* script = nullptr;
  for (const SCRIPT& candidate : scripts_) {
    // The first match in the order of adding wins. A script with an empty path takes a buffer load
    // whatever path came with it, so adding it early hides later scripts from such loads.
    if (candidate.device_path == bytes || (from_buffer && candidate.device_path.empty())) {
      script = &candidate;
      break;
    }
  }
  EFI_STATUS status = script == nullptr ? EFI_NOT_FOUND : script->load_status;
  *image = nullptr;
  if (status == EFI_SUCCESS) {
    // The device is the handle whose path leads to the image; the rest is the file path.
    EFI_DEVICE_PATH_PROTOCOL* remaining = path;
    EFI_HANDLE device = nullptr;
    std::vector<uint8_t> file_path = bytes;
    if (path != nullptr &&
        protocols_.LocateDevicePath(&kDevicePathProtocolGuid, &remaining, &device) == EFI_SUCCESS) {
      file_path = DevicePathBytes(remaining);
    }
    EFI_LOADED_IMAGE_PROTOCOL loaded{};
    loaded.revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
    loaded.parent_handle = parent;
    loaded.system_table = system_table_;
    loaded.device_handle = device;
    loaded.image_code_type = EfiBootServicesCode;
    loaded.image_data_type = EfiBootServicesData;
    *image = Register(loaded, std::move(file_path), script->entry);
    Find(*image)->device_path = bytes;
  }
  // Failed loads are recorded too, with a null image handle.
  loads_.push_back({bytes, from_buffer, status, *image});
  return status;
}

EFI_STATUS FakeImages::StartImage(EFI_HANDLE handle, UINTN* exit_data_size, CHAR16** exit_data) {
  events_.CheckTplAtMost("StartImage", TPL_CALLBACK);
  IMAGE* image = Find(handle);
  if (image == nullptr || image->started) {
    ReportViolation("StartImage of a handle that is not a loaded, unstarted image");
    return EFI_INVALID_PARAMETER;
  }
  // Set before the entry runs, so an entry that starts its own handle again is refused.
  image->started = true;
  if (exit_data_size != nullptr) *exit_data_size = 0;
  if (exit_data != nullptr) *exit_data = nullptr;
  const auto* options = static_cast<const uint8_t*>(image->loaded.load_options);
  // Path and options are copied before the entry can change them. The record is stored after the
  // entry returns, so a nested start comes first in starts_.
  START start{
      handle, image->device_path,
      std::vector<uint8_t>(options, options + (options ? image->loaded.load_options_size : 0)),
      EFI_SUCCESS};
  const EFI_STATUS status = image->entry ? image->entry(handle, system_table_) : EFI_SUCCESS;
  start.status = status;
  starts_.push_back(std::move(start));
  return status;
}

EFI_STATUS FakeImages::Exit(EFI_HANDLE handle, EFI_STATUS) {
  // Exit cannot unwind a host stack; a scripted entry returns its status instead.
  return Find(handle) == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

EFI_STATUS FakeImages::UnloadImage(EFI_HANDLE handle) {
  IMAGE* image = Find(handle);
  if (image == nullptr) return EFI_INVALID_PARAMETER;
  // The interface points into the list element, so the uninstall comes before the element is
  // destroyed.
  protocols_.UninstallProtocolInterface(handle, &kLoadedImageProtocolGuid, &image->loaded);
  images_.remove_if([&](const IMAGE& i) { return i.handle == handle; });
  return EFI_SUCCESS;
}

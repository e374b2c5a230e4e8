#include "browser/engine/owner_device_path.h"

#include "browser/engine/hii_protocols.h"
#include "browser/lib/device_path.h"
#include "browser/lib/device_path_text.h"
#include "browser/lib/firmware_services.h"

EFI_HANDLE GetPackageListHandle(EFI_HII_HANDLE hii_handle) {
  EFI_HANDLE driver = nullptr;
  if (gHiiDatabase == nullptr ||
      EFI_ERROR(gHiiDatabase->get_package_list_handle(gHiiDatabase, hii_handle, &driver))) {
    return nullptr;
  }
  return driver;
}

EFI_STATUS GetHandleDevicePath(EFI_HII_HANDLE hii_handle, EFI_DEVICE_PATH_PROTOCOL** path) {
  const EFI_HANDLE driver = GetPackageListHandle(hii_handle);
  if (driver == nullptr) return EFI_NOT_FOUND;
  return gBootServices->handle_protocol(driver, &kDevicePathProtocolGuid,
                                        reinterpret_cast<void**>(path));
}

CHAR16* GetOwnerDevicePathText(EFI_HII_HANDLE hii_handle) {
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  if (EFI_ERROR(GetHandleDevicePath(hii_handle, &path)) || path == nullptr) return nullptr;
  EFI_DEVICE_PATH_TO_TEXT_PROTOCOL* to_text = nullptr;
  if (!EFI_ERROR(gBootServices->locate_protocol(&kDevicePathToTextProtocolGuid, nullptr,
                                                reinterpret_cast<void**>(&to_text)))) {
    return to_text->convert_device_path_to_text(path, false, false);
  }
  return DevicePathToText(
      ByteSpan(reinterpret_cast<const uint8_t*>(path), MeasureDevicePath(path)));
}

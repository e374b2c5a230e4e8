// The devices of the BBS table, as the legacy-order controls and the save ask for them.
#include <cstring>

#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/boot/legacy_bios.h"
#include "post/boot/legacy_device_names.h"
#include "post/boot/legacy_groups.h"
#include "uefi/device_path.h"

namespace {

constexpr uint8_t kMessagingPath = 3;
constexpr uint8_t kUsbNode = 5;
constexpr UINTN kMaxPathNodes = 64;

const EFI_DEVICE_PATH_PROTOCOL* BbsEntryPath(uint16_t bbs_index) {
  BBS_INFO bbs;
  if (EFI_ERROR(GetBbsInfo(&bbs)) || bbs.bbs_table == nullptr || bbs_index >= bbs.bbs_count) {
    return nullptr;
  }
  const EFI_HANDLE handle = BbsEntryHandle(bbs.bbs_table[bbs_index]);
  void* path = nullptr;
  if (handle == nullptr ||
      EFI_ERROR(gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid, &path))) {
    return nullptr;
  }
  return static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path);
}

}  // namespace

uint8_t* GetBbsEntryDevicePath(uint16_t bbs_index, UINTN* size) {
  *size = 0;
  const EFI_DEVICE_PATH_PROTOCOL* path = BbsEntryPath(bbs_index);
  if (path == nullptr) return nullptr;
  auto* copy = reinterpret_cast<uint8_t*>(CopyDevicePath(path));
  if (copy != nullptr) *size = MeasureDevicePath(path);
  return copy;
}

bool IsBbsEntryOnUsb(uint16_t bbs_index) {
  const EFI_DEVICE_PATH_PROTOCOL* node = BbsEntryPath(bbs_index);
  for (UINTN n = 0; node != nullptr && n < kMaxPathNodes && node->type != END_DEVICE_PATH_TYPE;
       ++n) {
    if (node->type == kMessagingPath && node->sub_type == kUsbNode) return true;
    const uint16_t length = static_cast<uint16_t>(node->length[0] | (node->length[1] << 8));
    if (length < kDevicePathNodeHeaderSize) return false;
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
        reinterpret_cast<const uint8_t*>(node) + length);
  }
  return false;
}

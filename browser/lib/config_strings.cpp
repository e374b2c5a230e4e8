#include "browser/lib/config_strings.h"

#include <cstring>

#include "browser/lib/config_hex.h"
#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"

namespace {

constexpr CHAR16 kElementSeparator = u'&';
constexpr CHAR16 kValueElement[] = u"&VALUE=";
constexpr CHAR16 kPathElement[] = u"&PATH=";
constexpr CHAR16 kOffsetElement[] = u"&OFFSET=";
constexpr CHAR16 kWidthElement[] = u"&WIDTH=";
constexpr UINTN kMaxNumberDigits = 16;
constexpr uint8_t kFirstDeviceNodeType = 1;
constexpr uint8_t kLastDeviceNodeType = 5;

bool StartsWith(const CHAR16* text, const CHAR16* prefix) {
  return CompareStringN(text, prefix, WideLength(prefix)) == 0;
}

// The hexadecimal number at `text`, or false when there is none that fits 64 bits.
bool ReadHexNumber(const CHAR16* text, UINTN* value) {
  const UINTN digits = CountHexDigits(text);
  if (digits == 0 || digits > kMaxNumberDigits) return false;
  UINTN number = 0;
  for (UINTN i = 0; i < digits; ++i) {
    uint8_t digit = 0;
    ConfigHexToBytes(text + i, 1, &digit);
    number = (number << 4) | digit;
  }
  *value = number;
  return true;
}

}  // namespace

const CHAR16* FindConfigElement(const CHAR16* config, const CHAR16* element) {
  const CHAR16* found = FindSubstring(config, element);
  return found != nullptr ? found + WideLength(element) : nullptr;
}

EFI_STATUS StripConfigValues(CHAR16* config, UINTN buffer_size) {
  if (config == nullptr || buffer_size < sizeof(CHAR16)) return EFI_INVALID_PARAMETER;
  auto* copy = static_cast<CHAR16*>(AllocZeroedBuffer(buffer_size));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN capacity = buffer_size / sizeof(CHAR16);
  UINTN out = 0;
  for (const CHAR16* at = config; *at != 0 && out + 1 < capacity;) {
    if (StartsWith(at, kValueElement)) {
      ++at;
      while (*at != 0 && *at != kElementSeparator) ++at;
      continue;
    }
    copy[out++] = *at++;
  }
  copy[out] = 0;
  std::memcpy(config, copy, (out + 1) * sizeof(CHAR16));
  FreePoolBuffer(copy);
  return EFI_SUCCESS;
}

EFI_STATUS ConfigPathToHandle(const CHAR16* config, EFI_HANDLE* handle) {
  const CHAR16* path_text = FindConfigElement(config, kPathElement);
  if (path_text == nullptr || handle == nullptr) return EFI_NOT_FOUND;
  const UINTN digits = CountHexDigits(path_text);
  const UINTN size = digits / 2;
  if (size < kDevicePathNodeHeaderSize) return EFI_NOT_FOUND;
  const PoolPtr<uint8_t> path(AllocateZeroedPool<uint8_t>(size));
  if (path == nullptr || !ConfigHexToBytes(path_text, size * 2, path.get())) return EFI_NOT_FOUND;

  const auto* first = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path.get());
  const bool known_type =
      (first->type >= kFirstDeviceNodeType && first->type <= kLastDeviceNodeType) ||
      first->type == END_DEVICE_PATH_TYPE;
  if (!known_type || DevicePathNodeLength(*first) > size ||
      !IsValidDevicePath(ByteSpan(path.get(), size))) {
    return EFI_NOT_FOUND;
  }
  auto* remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(path.get());
  return gBootServices->locate_device_path(&kDevicePathProtocolGuid, &remaining, handle);
}

UINTN ConfigBlockExtent(const CHAR16* config) {
  UINTN extent = 0;
  for (const CHAR16* at = FindConfigElement(config, kOffsetElement); at != nullptr;
       at = FindConfigElement(at, kOffsetElement)) {
    UINTN offset = 0;
    UINTN width = 0;
    const CHAR16* width_text = FindConfigElement(at, kWidthElement);
    if (!ReadHexNumber(at, &offset) || width_text == nullptr ||
        !ReadHexNumber(width_text, &width)) {
      continue;
    }
    if (offset + width > extent && offset + width >= offset) extent = offset + width;
  }
  return extent;
}

#include "browser/lib/variable_config_access.h"

#include <cstring>

#include "browser/lib/config_hex.h"
#include "browser/lib/config_strings.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "uefi/hii_config_routing.h"

const EFI_HII_CONFIG_ACCESS_PROTOCOL gVariableConfigAccess = {
    VariableExtractConfig, VariableRouteConfig, VariableCallback};

namespace {

constexpr CHAR16 kGuidElement[] = u"GUID=";
constexpr CHAR16 kNameElement[] = u"&NAME=";
constexpr CHAR16 kOffsetElement[] = u"OFFSET=";
constexpr CHAR16 kWholeVariable[] = u"&OFFSET=0&WIDTH=%x";
constexpr UINTN kGuidDigits = 2 * sizeof(EFI_GUID);
constexpr UINTN kDigitsPerNameCharacter = 4;
constexpr UINTN kWholeVariableCharacters = 32;
constexpr uint32_t kDefaultAttributes = 0x3;  // non-volatile, boot-service access

EFI_HII_CONFIG_ROUTING_PROTOCOL* Routing() {
  static EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = nullptr;
  if (routing == nullptr &&
      EFI_ERROR(gBootServices->locate_protocol(&kHiiConfigRoutingProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&routing)))) {
    routing = nullptr;
  }
  return routing;
}

bool StartsWith(const CHAR16* text, const CHAR16* prefix) {
  return CompareStringN(text, prefix, WideLength(prefix)) == 0;
}

// The variable that a request's "GUID=" and "&NAME=" elements name. On failure `*broken` is the
// place that broke the rules.
struct NAMED_VARIABLE {
  EFI_GUID guid;
  CHAR16 name[kConfigNameCharacters];
  const CHAR16* after_name;  // the "&" that follows the name
};

bool ReadNamedVariable(const CHAR16* request, NAMED_VARIABLE* variable, const CHAR16** broken) {
  if (!StartsWith(request, kGuidElement)) {
    *broken = request;
    return false;
  }
  const CHAR16* digits = request + WideLength(kGuidElement);
  if (!ConfigHexToBytes(digits, kGuidDigits, reinterpret_cast<uint8_t*>(&variable->guid))) {
    *broken = digits;
    return false;
  }
  const CHAR16* name = digits + kGuidDigits;
  if (!StartsWith(name, kNameElement)) {
    *broken = name;
    return false;
  }
  name += WideLength(kNameElement);
  UINTN characters = kConfigNameCharacters;
  ConfigHexToName(name, &characters, variable->name);
  const CHAR16* after = name + characters * kDigitsPerNameCharacter;
  if (*after != u'&') {
    *broken = after;
    return false;
  }
  variable->after_name = after;
  return true;
}

// The element after the one that starts at `element` ("&..."), or null at the end.
const CHAR16* NextElement(const CHAR16* element) {
  const CHAR16* at = element + 1;
  while (*at != 0 && *at != u'&') ++at;
  return *at == 0 ? nullptr : at + 1;
}

void SetProgress(CHAR16** progress, const CHAR16* at) {
  if (progress != nullptr) *progress = const_cast<CHAR16*>(at);
}

}  // namespace

EFI_STATUS EFIAPI VariableExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*,
                                        const CHAR16* request, CHAR16** progress,
                                        CHAR16** results) {
  if (request == nullptr || results == nullptr) {
    SetProgress(progress, nullptr);
    return EFI_INVALID_PARAMETER;
  }
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Routing();
  if (routing == nullptr) return EFI_NOT_FOUND;
  NAMED_VARIABLE variable;
  const CHAR16* broken = request;
  if (!ReadNamedVariable(request, &variable, &broken)) {
    SetProgress(progress, broken);
    return EFI_INVALID_PARAMETER;
  }
  void* value = nullptr;
  UINTN size = 0;
  EFI_STATUS status = GetVariableWithRealloc(variable.name, &variable.guid, nullptr, &size, &value);
  const PoolPtr<void> owned_value(value);
  if (EFI_ERROR(status)) {
    SetProgress(progress, request);
    return status;
  }

  // The "PATH=" element after the name is skipped.
  const CHAR16* next = NextElement(variable.after_name);
  CHAR16* routing_progress = nullptr;
  if (next == nullptr) {
    // Without offsets the request asks for the whole variable.
    const UINTN length = WideLength(request);
    const UINTN capacity = length + kWholeVariableCharacters;
    const PoolPtr<CHAR16> whole(AllocateZeroedPool<CHAR16>(capacity * sizeof(CHAR16)));
    if (whole == nullptr) return EFI_OUT_OF_RESOURCES;
    std::memcpy(whole.get(), request, length * sizeof(CHAR16));
    SPrintWide(whole.get() + length, capacity - length, kWholeVariable, size);
    status = routing->block_to_config(routing, whole.get(), static_cast<const uint8_t*>(value),
                                      size, results, &routing_progress);
    SetProgress(progress, request + length);
    return status;
  }
  if (!StartsWith(next, kOffsetElement)) {
    SetProgress(progress, next);
    return EFI_INVALID_PARAMETER;
  }
  status = routing->block_to_config(routing, request, static_cast<const uint8_t*>(value), size,
                                    results, &routing_progress);
  SetProgress(progress, routing_progress);
  return status;
}

EFI_STATUS EFIAPI VariableRouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*,
                                      const CHAR16* configuration, CHAR16** progress) {
  if (configuration == nullptr) {
    SetProgress(progress, nullptr);
    return EFI_INVALID_PARAMETER;
  }
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Routing();
  EFI_HANDLE handle = nullptr;
  NAMED_VARIABLE variable;
  const CHAR16* broken = configuration;
  if (routing == nullptr || !StartsWith(configuration, kGuidElement) ||
      EFI_ERROR(ConfigPathToHandle(configuration, &handle))) {
    return EFI_NOT_FOUND;
  }
  if (!ReadNamedVariable(configuration, &variable, &broken)) {
    SetProgress(progress, broken);
    return EFI_INVALID_PARAMETER;
  }

  uint32_t attributes = 0;
  void* value = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(
          GetVariableWithRealloc(variable.name, &variable.guid, &attributes, &size, &value))) {
    FreeAndNull(&value);
    attributes = kDefaultAttributes;
    size = 0;
  }
  PoolPtr<uint8_t> block(static_cast<uint8_t*>(value));
  if (block == nullptr) {
    size = ConfigBlockExtent(configuration);
    block.reset(AllocateZeroedPool<uint8_t>(size == 0 ? 1 : size).release());
    if (block == nullptr) return EFI_OUT_OF_RESOURCES;
  }

  // A configuration that reaches past the block grows it, its bytes kept and the rest zeroed,
  // for as long as the size asked for grows.
  CHAR16* routing_progress = nullptr;
  while (true) {
    UINTN needed = size;
    const EFI_STATUS status =
        routing->config_to_block(routing, configuration, block.get(), &needed, &routing_progress);
    // On success the firmware reports the last byte it wrote; the block keeps its size.
    if (!EFI_ERROR(status)) break;
    const bool too_small = status == EFI_DEVICE_ERROR || status == EFI_BUFFER_TOO_SMALL;
    if (!too_small || needed <= size) {
      SetProgress(progress, routing_progress);
      return status;
    }
    auto* grown = static_cast<uint8_t*>(ReallocPool(block.get(), size, needed));
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    (void)block.release();
    block.reset(grown);
    size = needed;
  }
  SetProgress(progress, routing_progress);
  return gRuntimeServices->set_variable(variable.name, &variable.guid, attributes, size,
                                        block.get());
}

EFI_STATUS EFIAPI VariableCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                                   EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                                   EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

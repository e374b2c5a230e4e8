#include "post/boot/boot_hot_keys.h"

#include "browser/engine/protocol_event.h"
#include "browser/engine/shift_state.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "post/boot/boot_launch.h"
#include "post/boot/load_option.h"
#include "post/boot/variable_names.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

HOT_KEY_ENTRY* gBootHotKeys = nullptr;
UINTN gBootHotKeyCount = 0;
uint32_t gHotKeyBootOption = ~uint32_t{0};

namespace {

constexpr UINTN kHotKeyGrowth = 10;
constexpr uint32_t kNewBootOptionSupportAttributes =
    EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINTN kBootOptionNameChars = 9;  // "Boot####" and the terminator
constexpr uint32_t kNoHotKeyOption = ~uint32_t{0};
constexpr uint16_t kOptionNumberMask = 0xFFFF;

UINTN gBootHotKeyCapacity = 0;

struct KEY_DATA_BIT {
  uint32_t key_data;
  uint32_t shift_pattern;
};

// Key#### shift bits and the EFI_SHIFT_STATE pairs they stand for (either key of the pair).
constexpr KEY_DATA_BIT kKeyDataBits[] = {
    {kBootKeyShiftPressed, EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED},
    {kBootKeyControlPressed, EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_CONTROL_PRESSED},
    {kBootKeyAltPressed, EFI_RIGHT_ALT_PRESSED | EFI_LEFT_ALT_PRESSED},
    {kBootKeyLogoPressed, EFI_RIGHT_LOGO_PRESSED | EFI_LEFT_LOGO_PRESSED},
    {kBootKeyMenuPressed, EFI_MENU_KEY_PRESSED},
    {kBootKeySysReqPressed, EFI_SYS_REQ_PRESSED},
};

uint32_t ShiftPatternOf(uint32_t key_data) {
  uint32_t pattern = EFI_SHIFT_STATE_VALID;
  for (const KEY_DATA_BIT& bit : kKeyDataBits) {
    if ((key_data & bit.key_data) != 0) pattern |= bit.shift_pattern;
  }
  return pattern;
}

// The CRC-32 of the whole Boot#### variable, 0 when it is absent or empty.
uint32_t BootOptionCrc(uint16_t number) {
  CHAR16 name[kBootOptionNameChars];
  SPrintWide(name, kBootOptionNameChars, u"Boot%04X", number);
  UINTN size = 0;
  PoolPtr<uint8_t> option(
      static_cast<uint8_t*>(ReadNvramVariable(name, &kGlobalVariableGuid, nullptr, &size)));
  if (option == nullptr || size == 0) return 0;
  uint32_t crc = 0;
  if (gBootServices->calculate_crc32(option.get(), size, &crc) != EFI_SUCCESS) return 0;
  return crc;
}

HOT_KEY_ENTRY* AppendHotKey() {
  if (gBootHotKeyCount == gBootHotKeyCapacity) {
    const UINTN capacity = gBootHotKeyCapacity + kHotKeyGrowth;
    void* grown = ReallocPool(gBootHotKeys, gBootHotKeyCapacity * sizeof(HOT_KEY_ENTRY),
                              capacity * sizeof(HOT_KEY_ENTRY));
    if (grown == nullptr) return nullptr;
    gBootHotKeys = static_cast<HOT_KEY_ENTRY*>(grown);
    gBootHotKeyCapacity = capacity;
  }
  return &gBootHotKeys[gBootHotKeyCount++];
}

void SetBootOptionSupport() {
  uint32_t attributes = 0;
  uint32_t support = 0;
  UINTN size = sizeof(support);
  if (gRuntimeServices->get_variable(kBootOptionSupportVariable, &kGlobalVariableGuid, &attributes,
                                     &size, &support) != EFI_SUCCESS ||
      size != sizeof(support)) {
    attributes = kNewBootOptionSupportAttributes;
    support = 0;
  }
  support |= EFI_BOOT_OPTION_SUPPORT_KEY;
  gRuntimeServices->set_variable(kBootOptionSupportVariable, &kGlobalVariableGuid, attributes,
                                 sizeof(support), &support);
}

}  // namespace

void ClearBootHotKeys() {
  FreeAndNull(&gBootHotKeys);
  gBootHotKeyCount = 0;
  gBootHotKeyCapacity = 0;
}

void TrimBootHotKeys() {
  if (gBootHotKeyCount == gBootHotKeyCapacity) return;
  if (gBootHotKeyCount == 0) {
    ClearBootHotKeys();
    return;
  }
  void* trimmed = ReallocPool(gBootHotKeys, gBootHotKeyCapacity * sizeof(HOT_KEY_ENTRY),
                              gBootHotKeyCount * sizeof(HOT_KEY_ENTRY));
  if (trimmed == nullptr) return;
  gBootHotKeys = static_cast<HOT_KEY_ENTRY*>(trimmed);
  gBootHotKeyCapacity = gBootHotKeyCount;
}

void AddHotKeyFromVariable(const CHAR16* name) {
  UINTN size = 0;
  PoolPtr<uint8_t> variable(
      static_cast<uint8_t*>(ReadNvramVariable(name, &kGlobalVariableGuid, nullptr, &size)));
  if (variable == nullptr) return;
  const std::optional<KEY_OPTION_VIEW> key = ParseKeyOption(ByteSpan(variable.get(), size));
  if (!key.has_value()) return;
  const uint32_t crc = BootOptionCrc(key->boot_option);
  if (crc == 0 || crc != key->boot_option_crc) return;
  HOT_KEY_ENTRY* entry = AppendHotKey();
  if (entry == nullptr) return;
  *entry = {.scan_code = key->scan_codes,
            .unicode_char = key->characters,
            .shift_pattern = ShiftPatternOf(key->key_data),
            .boot_option = key->boot_option,
            .boot_option_crc = key->boot_option_crc};
}

void LoadBootHotKeys() {
  ClearBootHotKeys();
  SetBootOptionSupport();
  EFI_UNICODE_COLLATION_PROTOCOL* collation = nullptr;
  if (LocateUnicodeCollation(reinterpret_cast<void**>(&collation)) != EFI_SUCCESS ||
      collation == nullptr)
    return;
  // A listing that fails part-way keeps the keys read so far.
  ForEachVariableName([collation](const CHAR16* name) {
    uint16_t number = 0;
    if (ClassifyOptionName(collation, name, &number) == kKeyOptionName) AddHotKeyFromVariable(name);
  });
  TrimBootHotKeys();
}

const HOT_KEY_ENTRY* FindBootHotKey(uint16_t scan_code, CHAR16 unicode_char, uint32_t shift_state) {
  for (UINTN i = 0; i < gBootHotKeyCount; ++i) {
    const HOT_KEY_ENTRY& entry = gBootHotKeys[i];
    if (entry.scan_code == scan_code && entry.unicode_char == unicode_char &&
        MatchShiftState(shift_state, entry.shift_pattern))
      return &entry;
  }
  return nullptr;
}

EFI_STATUS BootHotKeyOption() {
  if (gHotKeyBootOption == kNoHotKeyOption) return EFI_NOT_FOUND;
  return BootOptionByNumber(static_cast<uint16_t>(gHotKeyBootOption & kOptionNumberMask), nullptr,
                            0);
}

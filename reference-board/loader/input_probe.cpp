#include "reference-board/loader/input_probe.h"

#include <string_view>

#include "reference-board/common/board_log.h"
#include "uefi/graphics_output.h"
#include "uefi/key_code.h"
#include "uefi/loaded_image.h"
#include "uefi/pointer_device.h"

namespace {

constexpr std::u16string_view kProbeSwitch = u"board-input-probe";
constexpr UINTN kPassMicroseconds = 10000;
constexpr UINTN kProbePasses = 6000;  // 60 s
constexpr int kProbeChanges = 24;
constexpr int32_t kFallbackWidth = 1024;
constexpr int32_t kFallbackHeight = 768;

struct POINTER_READING {
  int32_t x = -1;
  int32_t y = -1;
  int32_t wheel = 0;
  uint32_t event_code = 0;

  bool operator==(const POINTER_READING&) const = default;
};

POINTER_READING Read(POINTER_DEVICE_PROTOCOL* pointer) {
  POINTER_READING reading;
  pointer->poll(pointer);
  pointer->refresh(pointer);
  pointer->get_position(pointer, &reading.x, &reading.y, &reading.wheel);
  reading.event_code = pointer->get_event_code(pointer);
  return reading;
}

// Reads one key as the product's timed code does, at TPL_CALLBACK; logs it and counts it.
bool LogKeyAtCallbackLevel(EFI_BOOT_SERVICES* boot_services, KEY_CODE_PROTOCOL* key_code) {
  if (key_code == nullptr) return false;
  KEY_CODE_RECORD key = {};
  const EFI_TPL caller = boot_services->raise_tpl(TPL_CALLBACK);
  const EFI_STATUS status = key_code->read_key(key_code, &key);
  boot_services->restore_tpl(caller);
  if (EFI_ERROR(status)) return false;
  BoardLog("key at TPL_CALLBACK: scan 0x%x char 0x%x shift 0x%x", key.scan_code, key.unicode_char,
           key.shift_state);
  return true;
}

}  // namespace

bool InputProbeRequested(EFI_HANDLE image, EFI_BOOT_SERVICES* boot_services) {
  EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
  if (EFI_ERROR(boot_services->handle_protocol(image, &kLoadedImageProtocolGuid,
                                               reinterpret_cast<void**>(&loaded))) ||
      loaded->load_options == nullptr) {
    return false;
  }
  const std::u16string_view command_line(static_cast<const char16_t*>(loaded->load_options),
                                         loaded->load_options_size / sizeof(char16_t));
  return command_line.find(kProbeSwitch) != std::u16string_view::npos;
}

void RunInputProbe(EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  KEY_CODE_PROTOCOL* key_code = nullptr;
  if (EFI_ERROR(boot_services->handle_protocol(system_table->console_in_handle,
                                               &kKeyCodeProtocolGuid,
                                               reinterpret_cast<void**>(&key_code)))) {
    key_code = nullptr;
  }
  POINTER_DEVICE_PROTOCOL* pointer = nullptr;
  if (EFI_ERROR(boot_services->locate_protocol(&kPointerDeviceProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&pointer)))) {
    BoardLog("input probe: no pointer device");
    return;
  }
  int32_t width = kFallbackWidth;
  int32_t height = kFallbackHeight;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics = nullptr;
  if (!EFI_ERROR(boot_services->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr,
                                                reinterpret_cast<void**>(&graphics)))) {
    width = static_cast<int32_t>(graphics->mode->info->horizontal_resolution);
    height = static_cast<int32_t>(graphics->mode->info->vertical_resolution);
  }
  pointer->set_range(pointer, 0, 0, width, height);
  pointer->set_mode(pointer, kPointerDeviceModeFrontEnd);
  pointer->set_input_mode(pointer, kPointerInputModeOn);
  pointer->enable(pointer);

  POINTER_READING last = Read(pointer);
  BoardLog("input probe: watching over %dx%d, pointer at %d,%d", width, height, last.x, last.y);
  int changes = 0;
  for (UINTN pass = 0; pass < kProbePasses && changes < kProbeChanges; ++pass) {
    boot_services->stall(kPassMicroseconds);
    changes += LogKeyAtCallbackLevel(boot_services, key_code);
    const POINTER_READING reading = Read(pointer);
    if (reading == last) continue;
    BoardLog("pointer at %d,%d event %u wheel %d", reading.x, reading.y, reading.event_code,
             reading.wheel);
    last = reading;
    ++changes;
  }
  BoardLog("input probe: done");
}

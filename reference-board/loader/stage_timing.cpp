#include "reference-board/loader/stage_timing.h"

#include <string_view>

#include "platform/hardware.h"
#include "reference-board/common/board_log.h"
#include "reference-board/loader/pool_watch.h"
#include "uefi/graphics_output.h"
#include "uefi/key_code.h"
#include "uefi/loaded_image.h"
#include "uefi/simple_text.h"
#include "uefi/stage_marks.h"

namespace {

constexpr std::u16string_view kTimingSwitch = u"board-stage-marks";
// Enough for the busiest stretch between two idle polls: a page's first frames.
constexpr size_t kRecordCapacity = 1024;
// The host matches clocks on the moments the log is written; one such line a few milliseconds
// apart keeps that match fine without filling the log.
constexpr UINTN kSyncMicroseconds = 5000;
constexpr UINTN kCalibrationMicroseconds = 1000;
constexpr uint32_t kPollsBeforeWriting = 1;

struct STAGE_RECORD {
  char code;
  uint64_t ticks;
  uint64_t value;
};

STAGE_RECORD gRecords[kRecordCapacity];
size_t gRecordCount = 0;
size_t gDropped = 0;
uint64_t gSyncTicks = 0;
uint64_t gLastSync = 0;
bool gKeySinceIdle = false;
uint32_t gPollsSinceKey = 0;
bool gWriting = false;

EFI_INPUT_READ_KEY gReadKeyStroke = nullptr;
EFI_INPUT_READ_KEY_EX gReadKeyStrokeEx = nullptr;
KEY_CODE_READ_KEY gReadKeyCode = nullptr;
EFI_GRAPHICS_OUTPUT_PROTOCOL_BLT gBlt = nullptr;

void Record(char code, uint64_t value) {
  const uint64_t ticks = ReadTimeStampCounter();
  if (gRecordCount == kRecordCapacity) {
    ++gDropped;
    return;
  }
  gRecords[gRecordCount++] = {code, ticks, value};
}

// Writes what was kept, then a clock line now and then. A line written here is never itself
// recorded, so a read from inside the log cannot nest.
void WriteRecords() {
  if (gWriting) return;
  gWriting = true;
  for (size_t i = 0; i < gRecordCount; ++i) {
    const STAGE_RECORD& record = gRecords[i];
    BoardLog("mark %c %llu %llu", record.code, static_cast<unsigned long long>(record.ticks),
             static_cast<unsigned long long>(record.value));
  }
  gRecordCount = 0;
  if (gDropped != 0) {
    BoardLog("mark dropped %llu", static_cast<unsigned long long>(gDropped));
    gDropped = 0;
  }
  const uint64_t now = ReadTimeStampCounter();
  if (now - gLastSync >= gSyncTicks) {
    gLastSync = now;
    BoardLog("mark S %llu 0", static_cast<unsigned long long>(now));
    BoardLog("mark P %llu %llu", static_cast<unsigned long long>(now),
             static_cast<unsigned long long>(TakePoolReading().peak));
  }
  gWriting = false;
}

// A reader drains the keys that piled up right after it reads one, then answers it; only a poll
// after that finds the reader idle, so the log is written then.
void AfterRead(char code, EFI_STATUS status, uint16_t scan_code, CHAR16 character) {
  if (!EFI_ERROR(status)) {
    Record(code, (static_cast<uint64_t>(scan_code) << 16) | character);
    gKeySinceIdle = true;
    gPollsSinceKey = 0;
    return;
  }
  if (gKeySinceIdle) {
    Record('I', 0);
    gKeySinceIdle = false;
  }
  if (gPollsSinceKey < kPollsBeforeWriting) {
    ++gPollsSinceKey;
    return;
  }
  WriteRecords();
}

EFI_STATUS EFIAPI ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key) {
  const EFI_STATUS status = gReadKeyStroke(self, key);
  AfterRead('C', status, EFI_ERROR(status) ? 0 : key->scan_code,
            EFI_ERROR(status) ? 0 : key->unicode_char);
  return status;
}

EFI_STATUS EFIAPI ReadKeyStrokeEx(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_DATA* key) {
  const EFI_STATUS status = gReadKeyStrokeEx(self, key);
  AfterRead('E', status, EFI_ERROR(status) ? 0 : key->key.scan_code,
            EFI_ERROR(status) ? 0 : key->key.unicode_char);
  return status;
}

EFI_STATUS EFIAPI ReadKeyCode(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
  const EFI_STATUS status = gReadKeyCode(self, key);
  AfterRead('K', status, EFI_ERROR(status) ? 0 : key->scan_code,
            EFI_ERROR(status) ? 0 : key->unicode_char);
  return status;
}

EFI_STATUS EFIAPI Blt(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                      EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x, UINTN source_y,
                      UINTN destination_x, UINTN destination_y, UINTN width, UINTN height,
                      UINTN delta) {
  const EFI_STATUS status = gBlt(self, buffer, operation, source_x, source_y, destination_x,
                                 destination_y, width, height, delta);
  if (operation != EfiBltVideoToBltBuffer) Record('B', static_cast<uint64_t>(width) * height);
  return status;
}

void EFIAPI Mark(STAGE_MARKS_PROTOCOL* /*self*/, uint32_t stage, uint32_t value) {
  Record(static_cast<char>('0' + stage), value);
}

STAGE_MARKS_PROTOCOL gStageMarks = {Mark};

template <typename T>
T* HandleInterface(EFI_BOOT_SERVICES* boot_services, EFI_HANDLE handle, const EFI_GUID& guid) {
  void* interface = nullptr;
  if (EFI_ERROR(boot_services->handle_protocol(handle, &guid, &interface))) return nullptr;
  return static_cast<T*>(interface);
}

}  // namespace

bool StageTimingRequested(EFI_HANDLE image, EFI_BOOT_SERVICES* boot_services) {
  auto* loaded =
      HandleInterface<EFI_LOADED_IMAGE_PROTOCOL>(boot_services, image, kLoadedImageProtocolGuid);
  if (loaded == nullptr || loaded->load_options == nullptr) return false;
  const std::u16string_view command_line(static_cast<const char16_t*>(loaded->load_options),
                                         loaded->load_options_size / sizeof(char16_t));
  return command_line.find(kTimingSwitch) != std::u16string_view::npos;
}

void StartStageTiming(EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  const uint64_t before = ReadTimeStampCounter();
  boot_services->stall(kCalibrationMicroseconds);
  gSyncTicks = (ReadTimeStampCounter() - before) * (kSyncMicroseconds / kCalibrationMicroseconds);

  if (EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = system_table->con_in) {
    gReadKeyStroke = input->read_key_stroke;
    input->read_key_stroke = ReadKeyStroke;
  }
  EFI_HANDLE console_in = system_table->console_in_handle;
  if (auto* input_ex = HandleInterface<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(
          boot_services, console_in, kSimpleTextInputExProtocolGuid)) {
    gReadKeyStrokeEx = input_ex->read_key_stroke_ex;
    input_ex->read_key_stroke_ex = ReadKeyStrokeEx;
  }
  if (auto* key_code =
          HandleInterface<KEY_CODE_PROTOCOL>(boot_services, console_in, kKeyCodeProtocolGuid)) {
    gReadKeyCode = key_code->read_key;
    key_code->read_key = ReadKeyCode;
  }
  void* interface = nullptr;
  if (!EFI_ERROR(
          boot_services->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr, &interface))) {
    auto* output = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(interface);
    gBlt = output->blt;
    output->blt = Blt;
  }
  const bool pool_watched = StartPoolWatch(boot_services);
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status = boot_services->install_protocol_interface(
      &handle, &kStageMarksProtocolGuid, EFI_NATIVE_INTERFACE, &gStageMarks);
  BoardLog(
      "stage marks on, %llu ticks a millisecond (0x%llx), pool %s",
      static_cast<unsigned long long>(gSyncTicks * kCalibrationMicroseconds / kSyncMicroseconds),
      static_cast<unsigned long long>(status), pool_watched ? "watched" : "not watched");
}

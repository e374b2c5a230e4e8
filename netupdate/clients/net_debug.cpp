#include "netupdate/clients/net_debug.h"

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "uefi/status_code.h"

namespace {

constexpr EFI_STATUS_CODE_VALUE kNetDebugCodeValue = EFI_SOFTWARE_UNSPECIFIED;
constexpr uint32_t kNetDebugInstance = 0;
// Where the overflow text goes: it and its terminator fill the buffer's last bytes.
constexpr UINTN kOverflowTextAt = kNetDebugLineBytes - sizeof(kNetDebugOverflowText);
// The data size the record announces after its header. The record is padded so that a reader
// that copies that many bytes stays inside it.
constexpr uint16_t kAnnouncedStringDataSize = 20;

struct NET_TRACE_RECORD {
  EFI_STATUS_CODE_STRING_DATA string;
  uint8_t padding[sizeof(EFI_STATUS_CODE_DATA) + kAnnouncedStringDataSize -
                  sizeof(EFI_STATUS_CODE_STRING_DATA)];
};
static_assert(sizeof(NET_TRACE_RECORD) == sizeof(EFI_STATUS_CODE_DATA) + kAnnouncedStringDataSize);

void Report(const char* line) {
  EFI_STATUS_CODE_RUNTIME_PROTOCOL* status_code = nullptr;
  if (gBootServices == nullptr ||
      EFI_ERROR(gBootServices->locate_protocol(&kStatusCodeRuntimeProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&status_code))) ||
      status_code == nullptr) {
    return;
  }
  NET_TRACE_RECORD record{};
  record.string.data_header.header_size = sizeof(EFI_STATUS_CODE_DATA);
  record.string.data_header.size = kAnnouncedStringDataSize;
  record.string.data_header.type = kStatusCodeDataTypeStringGuid;
  record.string.string_type = EfiStringAscii;
  record.string.string.ascii = line;
  status_code->report_status_code(EFI_DEBUG_CODE, kNetDebugCodeValue, kNetDebugInstance, nullptr,
                                  &record.string.data_header);
}

}  // namespace

void NetDebugPrintArguments(UINTN level, const CHAR16* format,
                            std::span<const PrintArgument> arguments) {
  (void)level;
  // Formatted one character further than a line may hold, so that an over-long line shows.
  CHAR16 wide[kNetDebugLineBytes];
  const UINTN length = FormatString(wide, kNetDebugLineBytes, format, arguments);
  if (length == kFormatFailed) return;
  char line[kNetDebugLineBytes];
  for (UINTN i = 0; i <= length && i < kNetDebugLineBytes; ++i) {
    line[i] = static_cast<char>(wide[i] < 0x80 ? wide[i] : '?');
  }
  line[kNetDebugLineBytes - 1] = '\0';
  if (length > kNetDebugLongestLine) {
    std::memcpy(line + kOverflowTextAt, kNetDebugOverflowText, sizeof(kNetDebugOverflowText));
  }
  Report(line);
}

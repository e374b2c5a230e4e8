#include "reference-board/common/board_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/hardware.h"

namespace {

// QEMU's debug console: every byte written here lands in the file given to -debugcon.
constexpr uint16_t kDebugPort = 0xE9;
constexpr size_t kLineCapacity = 256;

}  // namespace

void BoardLog(const char* format, ...) {
  char line[kLineCapacity];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  for (const char* at = "board: "; *at != '\0'; ++at) PortWrite8(kDebugPort, *at);
  for (const char* at = line; *at != '\0'; ++at) PortWrite8(kDebugPort, static_cast<uint8_t>(*at));
  PortWrite8(kDebugPort, '\n');
}

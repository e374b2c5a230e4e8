#include "tests/vm/probe_support/probe_harness.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/hardware.h"
#include "platform/runtime.h"

namespace {

constexpr uint16_t kDebugPort = 0xE9;
constexpr size_t kReportLineBytes = 256;
constexpr UINTN kWaitStepMicroseconds = 100'000;

EFI_BOOT_SERVICES* gProbeBootServices = nullptr;

}  // namespace

void DebugWrite(std::string_view text) {
  for (const char c : text) PortWrite8(kDebugPort, static_cast<uint8_t>(c));
}

void Report(const char* format, ...) {
  char line[kReportLineBytes];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  DebugWrite(kProbeName);
  DebugWrite(": ");
  DebugWrite(line);
  DebugWrite("\n");
}

void ConnectEveryController() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gProbeBootServices->locate_handle_buffer(AllHandles, nullptr, nullptr, &count,
                                                         &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    gProbeBootServices->connect_controller(handles[i], nullptr, nullptr, true);
  }
  gProbeBootServices->free_pool(handles);
}

void StartProbe(EFI_SYSTEM_TABLE* system_table) {
  gProbeBootServices = system_table->boot_services;
  SetRuntimeBootServices(gProbeBootServices);
  RunLibraryConstructors();
  gProbeBootServices->set_watchdog_timer(0, 0, 0, nullptr);
}

void EndProbe(int wait_steps) {
  for (int step = 0; step < wait_steps; ++step) gProbeBootServices->stall(kWaitStepMicroseconds);
  RunLibraryDestructors();
}

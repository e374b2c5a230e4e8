// The board's sensors driver: gathers the processor and memory facts, starts the simulated
// hardware monitor and fan controller, installs the information protocols over them and listens
// for fan-calibration requests. Everything it builds lives for the rest of the boot.
#include <optional>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/drivers/sensors/board_info.h"
#include "reference-board/drivers/sensors/fan_calibration.h"

namespace {

constexpr uint32_t kRatioUnitsPerWhole = 1000;
constexpr uint32_t kClockTenthsPerMhz = 10;

std::optional<HardwareMonitor> gMonitor;
std::optional<BoardInfo> gBoardInfo;

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  EFI_BOOT_SERVICES* boot = system_table->boot_services;

  gMonitor.emplace();
  gBoardInfo.emplace(GatherBoardFacts(system_table), *gMonitor);
  EFI_STATUS status = gBoardInfo->Install(boot);
  if (!EFI_ERROR(status)) {
    status = ListenForFanTuningRequests(boot, system_table->runtime_services, gMonitor->Fans());
  }
  const CPU_INFO_PROTOCOL& cpu = gBoardInfo->CpuInfo();
  BoardLog("sensors: CPU %u MHz (%u x %u.%u MHz), memory %u MB at %u MHz: 0x%llx", cpu.cpu_mhz,
           cpu.ratio_milli / kRatioUnitsPerWhole, cpu.base_clock_100khz / kClockTenthsPerMhz,
           cpu.base_clock_100khz % kClockTenthsPerMhz, cpu.memory_mb, cpu.memory_mhz,
           static_cast<unsigned long long>(status));
  return status;
}

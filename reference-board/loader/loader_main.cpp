// The reference board's loader. The virtual machine starts it after the consoles are up and
// before the stock boot phase looks at "BootNext", "OsIndications" or "BootOrder", and it takes
// that boot phase's place: it connects the devices, removes the stock menu, keeps the variables
// that the product owns, runs the board's drivers and the product, and hands over to POST.
#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/loader/board_data_report.h"
#include "reference-board/loader/board_languages.h"
#include "reference-board/loader/board_volume.h"
#include "reference-board/loader/boot_mode_request.h"
#include "reference-board/loader/boot_start_report.h"
#include "reference-board/loader/connect_controllers.h"
#include "reference-board/loader/device_boot_options.h"
#include "reference-board/loader/input_probe.h"
#include "reference-board/loader/product_report.h"
#include "reference-board/loader/stage_timing.h"
#include "reference-board/loader/stock_menu.h"
#include "reference-board/loader/variable_shadow.h"

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  BoardLog("loader started");

  ConnectAllControllers(system_table->boot_services);
  RemoveStockMenu(system_table->runtime_services);
  AddDeviceBootOptions(system_table);
  PublishRequestedBootMode(image, system_table);
  ShadowPlatformVariables(system_table);
  PublishBoardLanguages(system_table->runtime_services);

  EFI_STATUS status = DispatchBoardVolume(system_table);
  if (!EFI_ERROR(status)) ReportBoardData(system_table->boot_services);
  if (InputProbeRequested(image, system_table->boot_services)) RunInputProbe(system_table);
  if (StageTimingRequested(image, system_table->boot_services)) StartStageTiming(system_table);
  POST_MANAGER_PROTOCOL* post_manager =
      EFI_ERROR(status) ? nullptr : ReportProduct(system_table->boot_services);
  if (post_manager != nullptr) {
    ReportBootImageStarts(system_table->boot_services);
    BoardLog("handing over to POST");
    status = post_manager->run_post_boot_flow();
    BoardLog("POST returned 0x%llx", static_cast<unsigned long long>(status));
  } else if (!EFI_ERROR(status)) {
    status = EFI_NOT_FOUND;
  }
  // POST returns only when it booted nothing; the stock boot phase then goes on without us.
  StopBootImageReports();
  RestorePlatformVariables();
  return status;
}

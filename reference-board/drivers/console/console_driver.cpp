// The board's console driver: the key-code protocol on the console handles and the
// console-control protocol, which share the input lock.
#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/drivers/console/console_lock.h"
#include "reference-board/drivers/console/key_code_reader.h"

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  EFI_STATUS status = StartConsoleControl(system_table);
  if (EFI_ERROR(status)) return status;
  BoardLog("console-control protocol installed");
  return StartKeyCode(system_table);
}

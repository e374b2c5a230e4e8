// The board's console driver: the key-code protocol on the console handles and the
// console-control protocol, which share the input lock, and the on-screen keyboard that types
// into the same queue.
#include <optional>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/drivers/console/console_lock.h"
#include "reference-board/drivers/console/key_code_reader.h"
#include "reference-board/drivers/console/on_screen_keyboard.h"

namespace {

// The cursor protocol's keyboard types into the key-code queue; it lives for the boot.
std::optional<OnScreenKeyboard> gKeyboard;

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  EFI_STATUS status = StartConsoleControl(system_table);
  if (EFI_ERROR(status)) return status;
  BoardLog("console-control protocol installed");
  status = StartKeyCode(system_table);
  if (EFI_ERROR(status)) return status;
  gKeyboard.emplace(system_table->boot_services, TypeKey);
  EFI_HANDLE handle = nullptr;
  status = system_table->boot_services->install_protocol_interface(
      &handle, &kCursorProtocolGuid, EFI_NATIVE_INTERFACE, gKeyboard->Protocol());
  BoardLog("on-screen keyboard installed: 0x%llx", static_cast<unsigned long long>(status));
  return status;
}

// The image entry of the driver: starts the C and C++ run time under the engine, installs the
// tables of the layers above the engine, then the engine's module entry. When the entry fails the
// driver does not stay loaded, so the library destructors run before the firmware unloads the
// image.
#include "browser/engine/setup_browser_entry.h"
#include "driver/layer_services.h"
#include "platform/runtime.h"

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  InstallLayerServices();
  const EFI_STATUS status = SetupBrowserEntry(image_handle, system_table);
  if (EFI_ERROR(status)) RunLibraryDestructors();
  return status;
}

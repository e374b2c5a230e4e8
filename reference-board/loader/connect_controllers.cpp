#include "reference-board/loader/connect_controllers.h"

void ConnectAllControllers(EFI_BOOT_SERVICES* boot_services) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(
          boot_services->locate_handle_buffer(AllHandles, nullptr, nullptr, &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    boot_services->connect_controller(handles[i], nullptr, nullptr, /*recursive=*/1);
  }
  boot_services->free_pool(handles);
}

// The board's forms driver: writes the board's variables on the first start, then registers the
// board's forms and strings in the HII database on a handle of its own, with the device path and
// the configuration access that setup finds there.
#include <optional>
#include <vector>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/drivers/forms/board_strings.h"
#include "reference-board/drivers/forms/form_callback.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "uefi/device_path.h"
#include "uefi/hii_database.h"
#include "uefi/system_table.h"

namespace {

constexpr EFI_GUID kFormsDeviceGuid = {
    0x2D8A41F3, 0x6C05, 0x4B7E, {0x93, 0x1A, 0x5E, 0x7C, 0x0B, 0x48, 0xD2, 0x6F}};

#pragma pack(push, 1)
struct FORMS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL vendor;
  EFI_GUID guid;
  EFI_DEVICE_PATH_PROTOCOL end;
};
#pragma pack(pop)
static_assert(sizeof(FORMS_DEVICE_PATH) == 24);

FORMS_DEVICE_PATH gFormsPath = {
    {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, {sizeof(EFI_DEVICE_PATH_PROTOCOL) + sizeof(EFI_GUID), 0}},
    kFormsDeviceGuid,
    {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}},
};

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  EFI_BOOT_SERVICES* boot_services = system_table->boot_services;
  SetRuntimeBootServices(boot_services);
  RunLibraryConstructors();
  gFormsBootServices = boot_services;
  EFI_STATUS status = CreateBoardVariables(system_table->runtime_services);
  if (EFI_ERROR(status)) {
    BoardLog("forms: the board's variables were not all written (0x%llx)",
             static_cast<unsigned long long>(status));
  }
  const std::optional<std::vector<uint8_t>> list =
      BuildBoardPackageList({gBoardStrings, gBoardStringsSize});
  void* database = nullptr;
  if (!list ||
      EFI_ERROR(boot_services->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr, &database))) {
    BoardLog("forms: no package list or no HII database");
    return EFI_NOT_FOUND;
  }
  EFI_HANDLE handle = nullptr;
  status = boot_services->install_multiple_protocol_interfaces(
      &handle, &kDevicePathProtocolGuid, &gFormsPath, &kHiiConfigAccessProtocolGuid,
      &gBoardFormsAccess, nullptr);
  if (EFI_ERROR(status)) return status;
  auto* hii = static_cast<EFI_HII_DATABASE_PROTOCOL*>(database);
  EFI_HII_HANDLE forms = nullptr;
  status = hii->new_package_list(
      hii, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list->data()), handle, &forms);
  if (!EFI_ERROR(status)) gBoardFormsHandle = forms;
  BoardLog("forms: %zu bytes registered (0x%llx)", list->size(),
           static_cast<unsigned long long>(status));
  return status;
}

#include "browser/engine/setup_data.h"

#include <cstring>

#include "browser/engine/post_services.h"
#include "browser/engine/setup_data_validation.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "uefi/device_path.h"
#include "uefi/firmware_volume.h"
#include "uefi/loaded_image.h"

SETUP_DATA_TABLES gSetupTables = {};

namespace {

void* gSetupDataSection = nullptr;  // the section buffer; SETUP_DATA begins after its GUID

// The name of the file the driver was loaded from: its file path is a firmware-file node.
bool FileNameOfImage(const EFI_LOADED_IMAGE_PROTOCOL& image, EFI_GUID* name) {
  const EFI_DEVICE_PATH_PROTOCOL* node = image.file_path;
  if (node == nullptr || node->type != MEDIA_DEVICE_PATH ||
      node->sub_type != MEDIA_PIWG_FW_FILE_DP ||
      DevicePathNodeLength(*node) < sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
    return false;
  }
  std::memcpy(name, reinterpret_cast<const uint8_t*>(node) + sizeof(EFI_DEVICE_PATH_PROTOCOL),
              sizeof(*name));
  return true;
}

bool BeginsWithSetupDataGuid(const void* buffer, UINTN size) {
  if (buffer == nullptr || size < sizeof(EFI_GUID)) return false;
  EFI_GUID guid;
  std::memcpy(&guid, buffer, sizeof(guid));
  return guid == kSetupDataSectionGuid;
}

template <typename T>
T* At(uint32_t offset) {
  return reinterpret_cast<T*>(gSetupTables.base + offset);
}

}  // namespace

EFI_STATUS LoadSetupData(EFI_HANDLE image_handle) {
  EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
  EFI_STATUS status = gBootServices->handle_protocol(image_handle, &kLoadedImageProtocolGuid,
                                                     reinterpret_cast<void**>(&image));
  if (EFI_ERROR(status)) return status;
  EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
  status = gBootServices->handle_protocol(image->device_handle, &kFirmwareVolume2ProtocolGuid,
                                          reinterpret_cast<void**>(&volume));
  if (EFI_ERROR(status)) return status;
  EFI_GUID file_name;
  if (!FileNameOfImage(*image, &file_name)) return EFI_NOT_FOUND;

  for (UINTN instance = 0;; ++instance) {
    void* buffer = nullptr;
    UINTN size = 0;
    uint32_t authentication = 0;
    status = volume->read_section(volume, &file_name, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance,
                                  &buffer, &size, &authentication);
    if (EFI_ERROR(status)) {
      FreePoolBuffer(buffer);
      return status;
    }
    if (!BeginsWithSetupDataGuid(buffer, size)) {
      FreePoolBuffer(buffer);
      continue;
    }
    uint8_t* setup_data = static_cast<uint8_t*>(buffer) + sizeof(EFI_GUID);
    const size_t setup_data_size = size - sizeof(EFI_GUID);
    status = ValidateSetupData(ByteSpan(setup_data, setup_data_size));
    if (EFI_ERROR(status)) {
      FreePoolBuffer(buffer);
      return status;
    }
    gSetupDataSection = buffer;
    gSetupTables.base = setup_data;
    gSetupTables.size = setup_data_size;
    return EFI_SUCCESS;
  }
}

EFI_STATUS SetSetupDataPointers() {
  if (gSetupTables.base == nullptr) return EFI_NOT_READY;
  const auto& header = *reinterpret_cast<const SETUP_DATA*>(gSetupTables.base);
  gSetupTables.screen_strings = At<SETUP_SCREEN_STRINGS>(header.screen_strings_offset);
  gSetupTables.page_base = gSetupTables.base;
  gSetupTables.page_list = gSetupTables.built_page_list = At<OFFSET_LIST>(header.page_list_offset);
  gSetupTables.control_area = At<uint8_t>(header.control_area_offset);
  gSetupTables.variable_list = gSetupTables.built_variable_list =
      At<OFFSET_LIST>(header.variable_list_offset);
  gSetupTables.package_lengths = At<PACKAGE_LENGTH_ENTRY>(header.package_length_table_offset);
  gSetupTables.package_lengths_end = At<PACKAGE_LENGTH_ENTRY>(header.variable_keyed_list_offset);
  gSetupTables.variable_keyed_list = At<OFFSET_LIST>(header.variable_keyed_list_offset);
  gSetupTables.formset_list = gSetupTables.built_formset_list =
      At<OFFSET_LIST>(header.formset_list_offset);
  gSetupTables.first_formset = gSetupTables.built_first_formset =
      reinterpret_cast<FORMSET_GUID_ENTRY*>(reinterpret_cast<uint8_t*>(gSetupTables.formset_list) +
                                            gSetupTables.formset_list->Offsets()[0]);
  return EFI_SUCCESS;
}

void UnloadSetupData() {
  FreeAndNull(&gSetupDataSection);
  gSetupTables = {};
}

EFI_STATUS GetPageRecord(UINTN page_index, PAGE_RECORD** record) {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  if (pages == nullptr) return EFI_NOT_READY;
  if (page_index >= pages->count) return EFI_INVALID_PARAMETER;
  *record = reinterpret_cast<PAGE_RECORD*>(gSetupTables.page_base + pages->Offsets()[page_index]);
  return EFI_SUCCESS;
}

bool IsModalPage(UINTN page_index) {
  PAGE_RECORD* page = nullptr;
  return gSetupTables.base != nullptr && !EFI_ERROR(GetPageRecord(page_index, &page)) &&
         (page->flags & kPageModal) != 0;
}

UINTN VariableCount() {
  return gSetupTables.variable_list != nullptr ? gSetupTables.variable_list->count : 0;
}

VARIABLE_RECORD* GetVariableRecord(UINTN slot) {
  if (slot >= VariableCount()) return nullptr;
  return reinterpret_cast<VARIABLE_RECORD*>(reinterpret_cast<uint8_t*>(gSetupTables.variable_list) +
                                            gSetupTables.variable_list->Offsets()[slot]);
}

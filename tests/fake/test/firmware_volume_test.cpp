/*
 * Reads files and sections out of firmware volumes built in memory. The first test goes from the
 * driver's image handle to the volume it was loaded from and reads sections of its own file; the
 * second hands a new volume to the DXE services and walks the files in it. Both depend on
 * read_section's buffer rule: a null buffer is allocated from the pool and belongs to the caller,
 * while a non-null one is filled in place up to the given size.
 */
#include <cstring>

#include "tests/fake/ffs_builder.h"
#include "tests/fake/firmware_test.h"
#include "uefi/configuration_table.h"
#include "uefi/device_path.h"
#include "uefi/dxe_services.h"
#include "uefi/firmware_volume.h"
#include "uefi/loaded_image.h"

namespace {

constexpr EFI_GUID kDataGuid = {0x5e7c0001, 0x1111, 0x2222, {3, 3, 4, 4, 5, 5, 6, 6}};
constexpr EFI_GUID kOtherFileGuid = {0x5e7c0002, 0x1111, 0x2222, {3, 3, 4, 4, 5, 5, 6, 6}};

const Bytes kPayload = {'d', 'a', 't', 'a'};

using FirmwareVolumeTest = FirmwareTest;

// The driver's way to its own file: loaded image, device handle, firmware-file node.
TEST_F(FirmwareVolumeTest, TheDriverReadsSectionsOfItsOwnFile) {
  firmware().AddDriverFile(
      {UserInterfaceSection(u"Foyer"), FreeformSection(kDataGuid, kPayload), RawSection(kPayload)});
  EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
  ASSERT_EQ(BootServices()->handle_protocol(firmware().DriverImage(), &kLoadedImageProtocolGuid,
                                            reinterpret_cast<void**>(&image)),
            EFI_SUCCESS);
  EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
  ASSERT_EQ(BootServices()->handle_protocol(image->device_handle, &kFirmwareVolume2ProtocolGuid,
                                            reinterpret_cast<void**>(&volume)),
            EFI_SUCCESS);
  ASSERT_EQ(image->file_path->type, MEDIA_DEVICE_PATH);
  ASSERT_EQ(image->file_path->sub_type, MEDIA_PIWG_FW_FILE_DP);
  // The cast holds only because the type and subtype checks above have shown that this is a
  // firmware-file node.
  const EFI_GUID file =
      reinterpret_cast<const MEDIA_FW_VOL_FILEPATH_DEVICE_PATH*>(image->file_path)->fv_file_name;

  void* buffer = nullptr;
  UINTN size = 0;
  uint32_t authentication = 0;
  ASSERT_EQ(volume->read_section(volume, &file, EFI_SECTION_FREEFORM_SUBTYPE_GUID, 0, &buffer,
                                 &size, &authentication),
            EFI_SUCCESS);
  // The data of a freeform section starts with its subtype GUID, so 16 + 4 = 20 bytes are
  // expected, with the payload behind the tag.
  ASSERT_EQ(size, sizeof(EFI_GUID) + kPayload.size());
  EFI_GUID tag{};
  std::memcpy(&tag, buffer, sizeof(tag));
  EXPECT_EQ(tag, kDataGuid);
  BootServices()->free_pool(buffer);

  // Two bytes of room for a payload of four: the call fills what fits, 'd' and 'a', returns a
  // warning rather than an error, and reports the full length.
  uint8_t small[2] = {};
  buffer = small;
  size = sizeof(small);
  EXPECT_EQ(
      volume->read_section(volume, &file, EFI_SECTION_RAW, 0, &buffer, &size, &authentication),
      EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, kPayload.size());
  EXPECT_EQ(small[1], 'a');

  // Instances are counted per section type. The raw section is the third in the file but raw
  // instance 0, so there is no instance 1.
  buffer = nullptr;
  EXPECT_EQ(
      volume->read_section(volume, &file, EFI_SECTION_RAW, 1, &buffer, &size, &authentication),
      EFI_NOT_FOUND);
  EXPECT_EQ(volume->read_section(volume, &kOtherFileGuid, EFI_SECTION_RAW, 0, &buffer, &size,
                                 &authentication),
            EFI_NOT_FOUND);
  // The two failed reads started from a null buffer and must not have left an allocation behind.
  EXPECT_TRUE(LeakedPool().empty());
}

// Searches the configuration table in order and returns null when no entry has the GUID, so the
// caller checks before use.
EFI_DXE_SERVICES* DxeServices(EFI_SYSTEM_TABLE* system_table) {
  for (UINTN i = 0; i < system_table->number_of_table_entries; ++i) {
    if (system_table->configuration_table[i].vendor_guid == kDxeServicesTableGuid) {
      return static_cast<EFI_DXE_SERVICES*>(system_table->configuration_table[i].vendor_table);
    }
  }
  return nullptr;
}

TEST_F(FirmwareVolumeTest, AProcessedVolumeOffersItsFilesAndNestedSections) {
  // The first file has one raw section at the top level and one inside a GUID-defined section, so
  // the second can be found only by descending into the wrapper.
  const Bytes volume_bytes = FirmwareVolume(
      {FfsFile(kDataGuid, EFI_FV_FILETYPE_FREEFORM,
               {RawSection(Bytes{1}),
                GuidDefinedSection(kOtherFileGuid, EFI_GUIDED_SECTION_AUTH_STATUS_VALID,
                                   {RawSection(Bytes{2, 2})})}),
       FfsFile(kOtherFileGuid, EFI_FV_FILETYPE_DRIVER, {RawSection(Bytes{3})})});
  EXPECT_EQ(volume_bytes.size() % 4096, 0u);

  EFI_DXE_SERVICES* dxe = DxeServices(SystemTable());
  ASSERT_NE(dxe, nullptr);
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(dxe->process_firmware_volume(volume_bytes.data(), volume_bytes.size(), &handle),
            EFI_SUCCESS);
  EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
  ASSERT_EQ(BootServices()->handle_protocol(handle, &kFirmwareVolume2ProtocolGuid,
                                            reinterpret_cast<void**>(&volume)),
            EFI_SUCCESS);

  uint8_t value[2] = {};
  void* buffer = value;
  UINTN size = sizeof(value);
  uint32_t authentication = 0;
  // Raw instance 0 is the single byte 1 at the top level. Instance 1 is the nested pair of 2s,
  // hence the size of 2.
  ASSERT_EQ(
      volume->read_section(volume, &kDataGuid, EFI_SECTION_RAW, 1, &buffer, &size, &authentication),
      EFI_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(value[0], 2);

  // The key carries the position of the walk. It starts zero-filled, has the size the volume asks
  // for and is passed back untouched on each round.
  std::vector<uint8_t> key(volume->key_size, 0);
  std::vector<EFI_GUID> names;
  for (;;) {
    // The type is a filter on the way in and the found file's type on the way out. Without the
    // reset, the second round would look only for freeform files and miss the driver file.
    EFI_FV_FILETYPE type = EFI_FV_FILETYPE_ALL;
    EFI_GUID name{};
    EFI_FV_FILE_ATTRIBUTES attributes = 0;
    UINTN file_size = 0;
    if (volume->get_next_file(volume, key.data(), &type, &name, &attributes, &file_size) !=
        EFI_SUCCESS) {
      break;
    }
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<EFI_GUID>{kDataGuid, kOtherFileGuid}));

  // Works on a copy, since the volume processed above was handed over as a pointer to
  // volume_bytes.
  Bytes corrupt = volume_bytes;
  corrupt[40] = 'X';  // The signature.
  EXPECT_EQ(dxe->process_firmware_volume(corrupt.data(), corrupt.size(), &handle),
            EFI_VOLUME_CORRUPTED);
}

}  // namespace

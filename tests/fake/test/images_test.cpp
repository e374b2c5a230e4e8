/*
 * Tests how the fake firmware loads and starts images and how boot services end. Images are
 * scripted beforehand: an entry gives a device path, the status that loading it returns and a
 * function to run as its entry point. The fake records loads and starts, and the tests compare
 * those records with the calls made. The second test ends boot services with the key of the
 * current memory map and checks that a later call is reported as a violation.
 */
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/test/expect_violation.h"
#include "uefi/loaded_image.h"

namespace {

using ImageTest = FirmwareTest;

TEST_F(ImageTest, LoadsAndStartsFollowTheScript) {
  const std::vector<uint8_t> disk = DevicePathBuilder().Pci(3, 0).Build();
  // Begins with the same PCI node as the disk. The load can thus match the disk's handle as the
  // device and leave the file node as the image's file path.
  const std::vector<uint8_t> loader =
      DevicePathBuilder().Pci(3, 0).FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI").Build();
  EFI_HANDLE disk_handle = nullptr;
  BootServices()->install_protocol_interface(&disk_handle, &kDevicePathProtocolGuid,
                                             EFI_NATIVE_INTERFACE,
                                             const_cast<uint8_t*>(disk.data()));
  EFI_HANDLE started = nullptr;
  // The function captures locals by reference, so it may run only while this test does. Its
  // status, EFI_ABORTED, must come out of start_image unchanged.
  firmware().images().Add({loader, EFI_SUCCESS, [&](EFI_HANDLE image, EFI_SYSTEM_TABLE*) {
                             started = image;
                             return EFI_ABORTED;
                           }});
  // Loading is refused here, so there is no entry point to give.
  firmware().images().Add({DevicePathBuilder().Pci(4, 0).Build(), EFI_SECURITY_VIOLATION, {}});

  EFI_HANDLE image = nullptr;
  ASSERT_EQ(BootServices()->load_image(
                false, firmware().DriverImage(),
                reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(const_cast<uint8_t*>(loader.data())),
                nullptr, 0, &image),
            EFI_SUCCESS);
  EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
  ASSERT_EQ(BootServices()->handle_protocol(image, &kLoadedImageProtocolGuid,
                                            reinterpret_cast<void**>(&loaded)),
            EFI_SUCCESS);
  EXPECT_EQ(loaded->device_handle, disk_handle);
  EXPECT_EQ(loaded->file_path->sub_type, MEDIA_FILEPATH_DP);
  static char16_t options[] = u"quiet";
  // Set between load and start, because the start record includes the options. The loaded image
  // holds only a pointer, with the size in bytes: six characters with the terminator make 12.
  loaded->load_options = options;
  loaded->load_options_size = sizeof(options);

  EXPECT_EQ(BootServices()->start_image(image, nullptr, nullptr), EFI_ABORTED);
  EXPECT_EQ(started, image);
  ASSERT_EQ(firmware().images().Starts().size(), 1u);
  EXPECT_EQ(firmware().images().Starts()[0].load_options.size(), sizeof(options));

  const std::vector<uint8_t> refused = DevicePathBuilder().Pci(4, 0).Build();
  EXPECT_EQ(BootServices()->load_image(
                false, firmware().DriverImage(),
                reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(const_cast<uint8_t*>(refused.data())),
                nullptr, 0, &image),
            EFI_SECURITY_VIOLATION);
  // No script entry has this path, which gives a different error from an entry that refuses.
  const std::vector<uint8_t> unknown = DevicePathBuilder().Pci(5, 0).Build();
  EXPECT_EQ(BootServices()->load_image(
                false, firmware().DriverImage(),
                reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(const_cast<uint8_t*>(unknown.data())),
                nullptr, 0, &image),
            EFI_NOT_FOUND);
  // Failed loads are recorded too: one success, one refusal and one unknown path.
  EXPECT_EQ(firmware().images().Loads().size(), 3u);
}

TEST_F(ImageTest, BootServicesEndWithExitBootServices) {
  UINTN size = 0;
  UINTN key = 0;
  UINTN descriptor_size = 0;
  uint32_t version = 0;
  BootServices()->get_memory_map(&size, nullptr, &key, &descriptor_size, &version);
  // The first call only asked for the size. The spare room for four descriptors lets the map grow
  // before the second call.
  std::vector<uint8_t> map(size + 4 * sizeof(EFI_MEMORY_DESCRIPTOR));
  size = map.size();
  ASSERT_EQ(
      BootServices()->get_memory_map(&size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(map.data()),
                                     &key, &descriptor_size, &version),
      EFI_SUCCESS);
  // A key that does not match the current map is refused, and boot services must stay usable so
  // that the next attempt can succeed.
  EXPECT_EQ(BootServices()->exit_boot_services(firmware().DriverImage(), key + 1),
            EFI_INVALID_PARAMETER);
  ASSERT_EQ(BootServices()->exit_boot_services(firmware().DriverImage(), key), EFI_SUCCESS);
  EXPECT_TRUE(firmware().ExitedBootServices());
  EXPECT_VIOLATION(BootServices()->stall(1), "after ExitBootServices");
}

}  // namespace

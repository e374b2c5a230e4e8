// Every declaration of the standard compiles together, and GUIDs lie in memory as the
// standard stores them.
#include "uefi/absolute_pointer.h"
#include "uefi/base.h"
#include "uefi/component_name.h"
#include "uefi/configuration_table.h"
#include "uefi/device_path.h"
#include "uefi/dxe_services.h"
#include "uefi/event_group.h"
#include "uefi/firmware_volume.h"
#include "uefi/form_browser.h"
#include "uefi/global_variable.h"
#include "uefi/graphics_output.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_config_routing.h"
#include "uefi/hii_database.h"
#include "uefi/hii_font.h"
#include "uefi/hii_package.h"
#include "uefi/hii_string.h"
#include "uefi/hii_value.h"
#include "uefi/loaded_image.h"
#include "uefi/simple_pointer.h"
#include "uefi/simple_text.h"
#include "uefi/status_code.h"
#include "uefi/system_table.h"
#include "uefi/unicode_collation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/byte_reader.h"
#include "tests/fake/guid_text.h"

namespace {

// The first three fields are little-endian integers and the last eight bytes keep their written
// order: 8BE4DF61 is stored as 61 DF E4 8B, 93CA as CA 93, but AA0D as AA 0D.
TEST(DeclarationsTest, GuidsHaveTheStandardsByteOrder) {
  // 8BE4DF61-93CA-11D2-AA0D-00E098032B8C as it appears in a variable store.
  constexpr uint8_t kStored[] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                                 0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};
  uint8_t in_memory[sizeof(EFI_GUID)];
  // Copying the raw bytes tests the structure's layout as well as its values, since padding or a
  // reordered field would shift them.
  std::memcpy(in_memory, &kGlobalVariableGuid, sizeof(in_memory));
  EXPECT_EQ(0, std::memcmp(in_memory, kStored, sizeof(kStored)));
  // The opposite direction: the stored bytes must read back as the same GUID.
  ByteReader reader(kStored);
  EXPECT_EQ(reader.Guid(), kGlobalVariableGuid);
  // Text shows the integer fields as numbers, so it differs from the byte order in memory.
  EXPECT_EQ(GuidText(kFirmwareFileSystem2Guid), "8C8CE578-8A3D-4F1C-9935-896185C32DD3");
}

}  // namespace

// A capsule as the board's capsule tool makes it: the header says where its volume begins, and
// the walk finds the flash driver's image behind the LZMA wrapper the tool puts around it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "frontend/tools/capsule_walk.h"
#include "frontend/tools/flash_capsule.h"
#include "tests/fake/firmware_test.h"

namespace {

class ToolCapsuleTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

TEST_F(ToolCapsuleTest, TheToolsCapsuleIsWholeAndItsDriverIsFound) {
  std::ifstream file(std::string(FOYER_TEST_CAPSULES) + "/good.cap", std::ios::binary);
  const std::vector<uint8_t> capsule(std::istreambuf_iterator<char>(file), {});
  ASSERT_TRUE(IsWholeCapsule(capsule));
  FIRMWARE_CAPSULE_HEADER header;
  std::memcpy(&header, capsule.data(), sizeof(header));
  CapsuleWalk walk(nullptr);
  ByteSpan section;
  ASSERT_EQ(walk.FindSectionOfType(ByteSpan(capsule).subspan(header.image_offset),
                                   &kFlashDriverFileGuid, EFI_SECTION_PE32, &section),
            EFI_SUCCESS);
  // The tests' capsules carry the tool's own script as their "driver".
  const ByteSpan body = SectionBody(section);
  EXPECT_EQ(std::string(body.begin(), body.begin() + 17), "#!/usr/bin/python");
}

}  // namespace

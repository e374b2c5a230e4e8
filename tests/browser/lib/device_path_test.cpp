#include "browser/lib/device_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/firmware_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kEnd = {0x7F, 0xFF, 0x04, 0x00};
// A PCI node (device 2, function 0).
const Bytes kPciNode = {0x01, 0x01, 0x06, 0x00, 0x00, 0x02};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

const EFI_DEVICE_PATH_PROTOCOL* Path(const Bytes& bytes) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes.data());
}

class DevicePathTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }

  // The bytes of a path the library made, which it frees.
  Bytes Taken(EFI_DEVICE_PATH_PROTOCOL* path) {
    Bytes bytes = path != nullptr ? DevicePathBytes(path) : Bytes{};
    FreePoolBuffer(path);
    return bytes;
  }
};

TEST_F(DevicePathTest, MeasuresUpToAndWithTheEndNode) {
  EXPECT_EQ(MeasureDevicePath(Path(kEnd)), 4u);
  EXPECT_EQ(MeasureDevicePath(Path(Join({kPciNode, kEnd}))), 10u);
  EXPECT_EQ(MeasureDevicePath(nullptr), 0u);
  // A node of length 0 ends the walk without an end node.
  EXPECT_EQ(MeasureDevicePath(Path(Join({kPciNode, {0x01, 0x01, 0x00, 0x00}, kEnd}))), 6u);
}

TEST_F(DevicePathTest, JoinsPathsAndNodes) {
  const Bytes pci = Join({kPciNode, kEnd});
  EXPECT_EQ(Taken(AddDevicePathNode(Path(pci), Path(kPciNode))), Join({kPciNode, kPciNode, kEnd}));
  EXPECT_EQ(Taken(AddDevicePathNode(nullptr, nullptr)), kEnd);
  EXPECT_EQ(Taken(AppendDevicePaths(Path(pci), Path(pci))), Join({kPciNode, kPciNode, kEnd}));
  EXPECT_EQ(Taken(AppendDevicePaths(nullptr, Path(pci))), pci);
  EXPECT_EQ(Taken(AppendDevicePaths(nullptr, nullptr)), kEnd);
  EXPECT_EQ(Taken(CopyDevicePath(Path(pci))), pci);
  EXPECT_TRUE(LeakedPool().empty());
}

TEST_F(DevicePathTest, BuildsAFilePathBehindTheDevicesPath) {
  const Bytes device = Join({kPciNode, kEnd});
  const EFI_HANDLE handle = firmware().protocols().InstallPlatformProtocol(
      nullptr, kDevicePathProtocolGuid, const_cast<uint8_t*>(device.data()));
  const Bytes file = {0x04, 0x04, 0x0A, 0x00, 'A', 0, 'B', 0, 0, 0};
  EXPECT_EQ(Taken(BuildFilePathDevicePath(nullptr, u"AB")), Join({file, kEnd}));
  EXPECT_EQ(Taken(BuildFilePathDevicePath(handle, u"AB")), Join({kPciNode, file, kEnd}));
}

TEST(DevicePathCheck, AcceptsOnlyWholeNodesUpToTheEnd) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool valid;
  };
  const Case cases[] = {
      {"end node alone", kEnd, true},
      {"node and end", Join({kPciNode, kEnd}), true},
      {"no end node", kPciNode, false},
      {"node longer than the bytes", Join({{0x01, 0x01, 0x40, 0x00}, kEnd}), false},
      {"node shorter than its header", Join({{0x01, 0x01, 0x02, 0x00}, kEnd}), false},
      {"end node cut short", {0x7F, 0xFF, 0x04}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDevicePath(c.bytes), c.valid) << c.what;
}

}  // namespace

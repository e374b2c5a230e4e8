#include "browser/lib/device_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "browser/lib/device_path_text.h"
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

TEST_F(DevicePathTest, NamesEachKnownNodeAndSkipsAcpi) {
  const Bytes acpi = {0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A, 0x00, 0x00, 0x00, 0x00};
  const Bytes pci_1f_2 = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};
  const Bytes usb = {0x03, 0x05, 0x06, 0x00, 0x03, 0x01};
  const Bytes sata = {0x03, 0x12, 0x0A, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  Bytes mbr(42, 0);
  mbr[0] = 0x04, mbr[1] = 0x01, mbr[2] = 42, mbr[4] = 1;           // partition 1
  mbr[24] = 0x78, mbr[25] = 0x56, mbr[26] = 0x34, mbr[27] = 0x12;  // signature 0x12345678
  mbr[40] = 1, mbr[41] = 1;                                        // MBR type, MBR signature
  const struct {
    Bytes path;
    const char16_t* text;
  } cases[] = {
      {Join({pci_1f_2, kEnd}), u"PCI(1F|2)\\"},
      {Join({acpi, pci_1f_2, kEnd}), u"PCI(1F|2)\\"},
      {Join({pci_1f_2, usb, kEnd}), u"PCI(1F|2)\\USB(3,1)\\"},
      {Join({mbr, kEnd}), u"HD(Part1,Sig12345678)"},
      {Join({sata, kEnd}), u"DevicePath(Type 3, SubType 12)"},
  };
  for (const auto& c : cases) {
    const PoolPtr<CHAR16> text(DevicePathToText(ByteSpan(c.path)));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text.get()), c.text);
  }
  const Bytes cut = {0x01, 0x01, 0x06};
  EXPECT_EQ(DevicePathToText(ByteSpan(cut)), nullptr) << "a node cut short has no text";
}

TEST(DevicePathCheck, FindsUsbNodesOnly) {
  const Bytes usb = {0x03, 0x05, 0x06, 0x00, 0x03, 0x01};
  const Bytes usb_class = {0x03, 0x0F, 0x0B, 0x00, 0, 0, 0, 0, 8, 6, 0x50};
  EXPECT_TRUE(IsUsbDevicePath(ByteSpan(Join({kPciNode, usb, kEnd}))));
  EXPECT_TRUE(IsUsbDevicePath(ByteSpan(Join({usb_class, kEnd}))));
  EXPECT_FALSE(IsUsbDevicePath(ByteSpan(Join({kPciNode, kEnd}))));
  EXPECT_FALSE(IsUsbDevicePath(ByteSpan(Join({kEnd, usb}))));
}

}  // namespace

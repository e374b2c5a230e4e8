#include "browser/lib/device_path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/firmware_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kEnd = {0x7F, 0xFF, 0x04, 0x00};
const Bytes kPci1F2 = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};  // function 2, device 0x1F
const Bytes kAcpi = {0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0};
const Bytes kUsb = {0x03, 0x05, 0x06, 0x00, 0x03, 0x00};  // port 3, interface 0
const Bytes kAtapi = {0x03, 0x01, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

Bytes HardDrive(uint8_t signature_type, uint8_t mbr_type) {
  Bytes node = {0x04, 0x01, 42, 0x00, 1, 0, 0, 0};  // partition 1
  node.resize(24, 0);                               // start and size
  for (uint8_t i = 0; i < 16; ++i) node.push_back(static_cast<uint8_t>(0x10 + i));
  node.push_back(mbr_type);
  node.push_back(signature_type);
  return node;
}

class DevicePathTextTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }

  // The text, or "(null)" when the path was refused.
  static std::u16string Text(const Bytes& path) {
    CHAR16* text = DevicePathToText(ByteSpan(path));
    if (text == nullptr) return u"(null)";
    std::u16string result(text);
    FreePoolBuffer(text);
    return result;
  }
};

TEST_F(DevicePathTextTest, NamesEachNodeKindInItsOwnForm) {
  const struct {
    Bytes path;
    std::u16string text;
  } kCases[] = {
      {Join({kPci1F2, kEnd}), u"PCI(1F|2)\\"},
      {Join({kAcpi, kPci1F2, kEnd}), u"PCI(1F|2)\\"},
      {Join({kPci1F2, kUsb, kEnd}), u"PCI(1F|2)\\USB(3,0)\\"},
      {Join({kAtapi, kEnd}), u"ATA(Sec,Ma)\\"},
      {Join({HardDrive(1, 1), kEnd}), u"HD(Part1,Sig13121110)"},
      {Join({HardDrive(2, 2), kEnd}), u"HD(Part1,Sig13121110-1514-1716-1819-1a1b1c1d1e1f)"},
      {Join({HardDrive(0, 1), kEnd}), u"HD(Part1,MBRType=01,SigType=00)"},
      {Join({{0x04, 0x04, 0x0A, 0x00, 'A', 0, 'B', 0, 0, 0}, kEnd}), u"AB\\"},
      {Join({{0x05, 0x01, 0x04, 0x00}, kEnd}), u"DevicePath(Type 5, SubType 1)"},
      // The end of one instance is silent; the next instance follows.
      {Join({kPci1F2, {0x7F, 0x01, 0x04, 0x00}, kUsb, kEnd}), u"PCI(1F|2)\\USB(3,0)\\"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Text(c.path), c.text);
}

TEST_F(DevicePathTextTest, RefusesMalformedPaths) {
  const Bytes kRefused[] = {
      kPci1F2,                                       // no end node
      Join({{0x01, 0x01, 0x00, 0x00}, kEnd}),        // zero length: no endless walk
      Join({{0x01, 0x01, 0x03, 0x00, 0x00}, kEnd}),  // shorter than a header
      Join({{0x01, 0x01, 0x05, 0x00, 0x02}, kEnd}),  // a PCI node without its device
      Join({{0x01, 0x01, 0x40, 0x00, 0x02, 0x1F}}),  // longer than the path
      {0x7F, 0xFF},                                  // a cut end node
  };
  for (const Bytes& path : kRefused) EXPECT_EQ(Text(path), u"(null)");
}

TEST_F(DevicePathTextTest, CutsALongPathAtItsLimit) {
  Bytes path;
  for (int i = 0; i < 200; ++i) path.insert(path.end(), kUsb.begin(), kUsb.end());
  path.insert(path.end(), kEnd.begin(), kEnd.end());
  EXPECT_EQ(Text(path).size(), kDevicePathTextCharacters - 1);
}

}  // namespace

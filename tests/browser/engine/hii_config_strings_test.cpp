// A driver's buffer and name/value stores read and written through configuration strings, as
// the driver sees the requests and as setup sees the bytes; and the hexadecimal conversions.
#include "browser/engine/hii_config_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/engine/hii_protocols.h"
#include "browser/lib/firmware_services.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/hii_package_builder.h"
#include "uefi/device_path.h"
#include "uefi/hii_config_access.h"

namespace {

constexpr EFI_GUID kStoreGuid = {
    0x00112233, 0x5544, 0x7766, {0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}};
constexpr EFI_GUID kPackageListGuid = {0x5a5a5a5a, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

std::u16string Hex(const uint8_t* bytes, size_t length) {
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  for (size_t i = 0; i < length; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0xF]);
  }
  return text;
}

// The driver's side: it records what it is asked and answers with a prepared text.
struct DRIVER {
  EFI_HII_CONFIG_ACCESS_PROTOCOL access;
  std::u16string answer;
  std::u16string last_request;
  std::u16string last_route;
  int routes = 0;
};
DRIVER* gDriver = nullptr;

CHAR16* PoolCopy(const std::u16string& text) {
  void* buffer = nullptr;
  FakeFirmware::Current().BootServices()->allocate_pool(
      EfiBootServicesData, (text.size() + 1) * sizeof(CHAR16), &buffer);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(CHAR16));
  return static_cast<CHAR16*>(buffer);
}

EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request,
                          CHAR16** progress, CHAR16** results) {
  gDriver->last_request = request;
  *progress = const_cast<CHAR16*>(request) + gDriver->last_request.size();
  *results = PoolCopy(gDriver->answer);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration,
                        CHAR16** progress) {
  gDriver->last_route = configuration;
  ++gDriver->routes;
  *progress = const_cast<CHAR16*>(configuration) + gDriver->last_route.size();
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                           EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

class ConfigStrings : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    gDriver = &driver_;
    ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                  &driver_handle_, &kDevicePathProtocolGuid, path_.data(),
                  &kHiiConfigAccessProtocolGuid, &driver_.access, nullptr),
              EFI_SUCCESS);
    const std::vector<uint8_t> list = BuildPackageList(kPackageListGuid, {});
    EFI_HII_HANDLE hii = nullptr;
    ASSERT_EQ(gHiiDatabase->new_package_list(
                  gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  driver_handle_, &hii),
              EFI_SUCCESS);
    hii_handle_ = reinterpret_cast<uint64_t>(hii);
  }

  VARIABLE_RECORD Store(const std::u16string& name, uint32_t flags, uint16_t size) const {
    VARIABLE_RECORD record = {};
    record.guid = kStoreGuid;
    name.copy(reinterpret_cast<char16_t*>(record.name), name.size());
    record.flags = flags;
    record.hii_handle = hii_handle_;
    record.size = size;
    return record;
  }

  // The header a driver expects for a store of that name; a name/value store's has an empty
  // name, its values' names follow it.
  std::u16string StoreHeader(const std::u16string& name, uint32_t flags) const {
    return Header((flags & kVariableNameValueStore) != 0 ? u"" : name);
  }
  std::u16string Header(const std::u16string& name) const {
    std::u16string header = u"GUID=" + Hex(reinterpret_cast<const uint8_t*>(&kStoreGuid), 16);
    header += u"&NAME=";
    for (const char16_t c : name) {
      const uint8_t be[] = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
      header += Hex(be, 2);
    }
    return header + u"&PATH=" + Hex(path_.data(), path_.size());
  }

  DRIVER driver_{{Extract, Route, Callback}, {}, {}, {}, 0};
  const std::vector<uint8_t> path_ =
      DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, {9, 9, 9, {9}}).Build();
  EFI_HANDLE driver_handle_ = nullptr;
  uint64_t hii_handle_ = 0;
};

TEST_F(ConfigStrings, TheHeaderNamesGuidNameAndOwnerPath) {
  const VARIABLE_RECORD store = Store(u"Ab", 0, 4);
  CHAR16* header = nullptr;
  UINTN size = 0;
  ASSERT_EQ(GetConfigHeader(&store, &header, &size), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(header), Header(u"Ab"));
  EXPECT_NE(std::u16string(header).find(u"&NAME=00410062&"), std::u16string::npos);
  EXPECT_EQ(size, (Header(u"Ab").size() + 1) * sizeof(CHAR16));
  BootServices()->free_pool(header);
}

struct READ_CASE {
  const char* name;
  const char16_t* store_name;
  uint32_t flags;
  UINTN offset;
  UINTN width;
  const char16_t* request_tail;  // after the header
  const char16_t* answer_tail;   // after the header
  EFI_STATUS status;
  std::vector<uint8_t> bytes;
};

const READ_CASE kReadCases[] = {
    {"a buffer store's range",
     u"Cfg",
     0,
     0x1A,
     2,
     u"&OFFSET=1a&WIDTH=2",
     u"&OFFSET=1a&WIDTH=2&VALUE=0102",
     EFI_SUCCESS,
     {0x02, 0x01}},
    {"a short answer is zero-extended to the width",
     u"Cfg",
     0,
     0,
     4,
     u"&OFFSET=0&WIDTH=4",
     u"&OFFSET=0&WIDTH=4&VALUE=5",
     EFI_SUCCESS,
     {0x05, 0, 0, 0}},
    {"a long answer is cut to the width",
     u"Cfg",
     0,
     0,
     2,
     u"&OFFSET=0&WIDTH=2",
     u"&OFFSET=0&WIDTH=2&VALUE=ABCD1234",
     EFI_SUCCESS,
     {0x34, 0x12}},
    {"an answer without a value",
     u"Cfg",
     0,
     0,
     1,
     u"&OFFSET=0&WIDTH=1",
     u"&OFFSET=0&WIDTH=1",
     EFI_NOT_FOUND,
     {}},
    {"a name/value number",
     u"Ab",
     kVariableNameValueStore,
     0,
     2,
     u"&Ab",
     u"&Ab=0005",
     EFI_SUCCESS,
     {0x05, 0x00}},
    {"a name found in the header is not the value",
     u"NAME",
     kVariableNameValueStore,
     0,
     1,
     u"&NAME",
     u"&NAME=07",
     EFI_SUCCESS,
     {0x07}},
    {"a name/value text stops at whole characters",
     u"Str",
     kVariableNameValueStore,
     0,
     10,
     u"&Str",
     u"&Str=00480069006",
     EFI_SUCCESS,
     {'H', 0, 'i', 0, 0, 0, 0, 0, 0, 0}},
    {"a name/value answer without the name",
     u"Ab",
     kVariableNameValueStore,
     0,
     2,
     u"&Ab",
     u"&Cd=0005",
     EFI_NOT_FOUND,
     {}},
};

TEST_F(ConfigStrings, ReadsExactlyTheWidthAsked) {
  for (const READ_CASE& c : kReadCases) {
    SCOPED_TRACE(c.name);
    const VARIABLE_RECORD store = Store(c.store_name, c.flags, 16);
    driver_.answer = StoreHeader(c.store_name, c.flags) + c.answer_tail;
    uint8_t* bytes = nullptr;
    ASSERT_EQ(ReadVariableByConfig(&store, &bytes, c.offset, c.width), c.status);
    EXPECT_EQ(driver_.last_request, StoreHeader(c.store_name, c.flags) + c.request_tail);
    if (c.status != EFI_SUCCESS) continue;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.width), c.bytes);
    BootServices()->free_pool(bytes);
  }
  ExpectNothingLeaked();
}

TEST_F(ConfigStrings, AnAnswerThatIsNoConfigurationGivesNothing) {
  const VARIABLE_RECORD store = Store(u"Cfg", 0, 4);
  driver_.answer = u"&OFFSET=0&WIDTH=1&VALUE=01";
  uint8_t* bytes = nullptr;
  EXPECT_EQ(ReadVariableByConfig(&store, &bytes, 0, 1), EFI_NOT_FOUND);
  EXPECT_EQ(bytes, nullptr);
}

TEST_F(ConfigStrings, WritesTheWholeVariable) {
  const uint8_t value[] = {0x34, 0x12};
  const VARIABLE_RECORD buffer_store = Store(u"Cfg", 0, 2);
  ASSERT_EQ(WriteVariableByConfig(&buffer_store, value, sizeof(value)), EFI_SUCCESS);
  EXPECT_EQ(driver_.last_route, Header(u"Cfg") + u"&OFFSET=0&WIDTH=2&VALUE=1234");

  const VARIABLE_RECORD name_value = Store(u"Ab", kVariableNameValueStore, 2);
  ASSERT_EQ(WriteVariableByConfig(&name_value, value, sizeof(value)), EFI_SUCCESS);
  EXPECT_EQ(driver_.last_route, Header(u"") + u"&Ab=1234&");

  VARIABLE_RECORD undi = Store(u"UndiNVData", 0, 2);
  undi.guid = {0xA31ABB16, 0xC627, 0x475B, {0x98, 0x8E, 0x7E, 0xE0, 0x77, 0x67, 0x40, 0xF3}};
  const int routes = driver_.routes;
  EXPECT_EQ(WriteVariableByConfig(&undi, value, sizeof(value)), EFI_SUCCESS);
  EXPECT_EQ(driver_.routes, routes);
  ExpectNothingLeaked();
}

struct PARSE_CASE {
  const char* name;
  const char16_t* blocks;
  EFI_STATUS status;
  std::vector<uint8_t> buffer;
};

const PARSE_CASE kParseCases[] = {
    {"every block at its place",
     u"&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=4&WIDTH=1&VALUE=7",
     EFI_SUCCESS,
     {0x34, 0x12, 0xEE, 0xEE, 0x07, 0xEE}},
    {"a block past the variable is left out",
     u"&OFFSET=5&WIDTH=2&VALUE=1234&OFFSET=1&WIDTH=1&VALUE=AB",
     EFI_BAD_BUFFER_SIZE,
     {0xEE, 0xAB, 0xEE, 0xEE, 0xEE, 0xEE}},
    {"a block without digits changes nothing",
     u"&OFFSET=0&WIDTH=1&VALUE=01&OFFSET=2&WIDTH=&VALUE=1",
     EFI_INVALID_PARAMETER,
     {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    {"no block", u"", EFI_NOT_FOUND, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
};

TEST_F(ConfigStrings, AppliesEveryBlockOfAnAnswer) {
  for (const PARSE_CASE& c : kParseCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buffer(6, 0xEE);
    const std::u16string config = Header(u"Cfg") + c.blocks;
    EXPECT_EQ(ParseConfigValue(buffer.data(), buffer.size(), config.c_str()), c.status);
    EXPECT_EQ(buffer, c.buffer);
  }
}

TEST(ConfigStringHex, ConvertsInTheOrdersOfTheStrings) {
  uint8_t bytes[4] = {};
  UINTN size = sizeof(bytes);
  UINTN digits = 0;
  ASSERT_EQ(HexStringToBuffer(bytes, &size, u"123&", &digits), EFI_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(digits, 3u);
  EXPECT_EQ(bytes[0], 0x23);
  EXPECT_EQ(bytes[1], 0x01);
  size = 1;
  EXPECT_EQ(HexStringToBuffer(bytes, &size, u"0102", &digits), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2u);
  size = sizeof(bytes);
  ASSERT_EQ(HexStringToBuffer(bytes, &size, u"x1", &digits), EFI_SUCCESS);
  EXPECT_EQ(size, 0u);

  // Six digits make one character: the partial group is not written past the buffer.
  uint8_t units[2] = {};
  size = sizeof(units);
  ASSERT_EQ(HexToUtf16Buffer(units, &size, u"0041ab", &digits), EFI_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(units[0], 0x41);
  EXPECT_EQ(units[1], 0x00);

  CHAR16 text[16] = {};
  size = sizeof(text);
  ASSERT_EQ(NameToConfigHex(text, &size, u"Ab"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"00410062");
  size = 4;
  EXPECT_EQ(NameToConfigHex(text, &size, u"Ab"), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 18u);

  const uint8_t value[] = {0x34, 0x12, 0xAB};
  UINTN count = 0;
  BufferToHexString(text, &count, value, 2, 4);
  EXPECT_EQ(std::u16string(text), u"1234");
  EXPECT_EQ(count, 4u);
  BytesToConfigHex(text, value, sizeof(value));
  EXPECT_EQ(std::u16string(text), u"3412ab");
}

}  // namespace

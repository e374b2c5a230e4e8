#include "browser/lib/wide_print.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr EFI_GUID kGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

template <typename... Arguments>
std::u16string Print(const CHAR16* format, const Arguments&... arguments) {
  CHAR16 buffer[128];
  const UINTN written = SPrintWide(buffer, std::size(buffer), format, arguments...);
  EXPECT_EQ(written, std::char_traits<char16_t>::length(buffer));
  return buffer;
}

struct Case {
  const char* what;
  std::u16string printed;
  std::u16string expected;
};

TEST(WidePrint, FormatsEveryConversion) {
  const Case cases[] = {
      {"zero-padded", Print(u"%02d", 7), u"07"},
      {"padding goes before the sign", Print(u"%04d", -42), u"0-42"},
      {"blank padding", Print(u"[%5d]", 42), u"[   42]"},
      {"width from an argument", Print(u"[%*x]", 4, 0xA), u"[   a]"},
      {"negative 32-bit hex", Print(u"%x", -1), u"ffffffff"},
      {"negative 64-bit hex", Print(u"%lx", int64_t{-1}), u"ffffffffffffffff"},
      {"upper-case hex", Print(u"%X", 0xBEEF), u"BEEF"},
      {"32-bit takes the low half", Print(u"%d", uint64_t{0x100000005}), u"5"},
      {"most negative 32-bit", Print(u"%d", INT32_MIN), u"-2147483648"},
      {"most negative 64-bit", Print(u"%ld", INT64_MIN), u"-9223372036854775808"},
      {"wide string", Print(u"<%s>", u"text"), u"<text>"},
      {"ASCII string", Print(u"%a/%S", "en-US", "fr"), u"en-US/fr"},
      {"character", Print(u"%c%c", u'o', u'k'), u"ok"},
      {"percent", Print(u"100%%"), u"100%"},
      {"lower-case GUID", Print(u"%g", &kGuid), u"8be4df61-93ca-11d2-aa0d-00e098032b8c"},
      {"upper-case GUID", Print(u"%G", &kGuid), u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"status name", Print(u"%r", EFI_NOT_FOUND), u"EFI_NOT_FOUND"},
      {"success", Print(u"%r", EFI_SUCCESS), u"EFI_SUCCESS"},
      {"warning", Print(u"%r", EFI_WARN_BUFFER_TOO_SMALL), u"EFI_WARN_BUFFER_TOO_SMALL"},
      {"last named error", Print(u"%r", EfiError(30)), u"EFI_UNDEFINED_30"},
      {"database error", Print(u"%r", EfiError((EFI_STATUS{1} << 62) | 2)), u"EFI_DBE_BOF"},
      {"platform error", Print(u"%r", EfiError((EFI_STATUS{1} << 61) | 1)),
       u"EFI_REQUEST_UNLOAD_IMAGE"},
      {"unnamed status", Print(u"%r", EfiError(0x63)), u"Status Code(63)"},
      {"unknown conversion is copied", Print(u"%05q|%d", 3), u"q|3"},
      {"null string prints nothing", Print(u"[%s][%a]", nullptr, nullptr), u"[][]"},
      {"null GUID prints nothing", Print(u"[%g]", static_cast<const EFI_GUID*>(nullptr)), u"[]"},
      {"missing argument prints nothing", Print(u"[%s]"), u"[]"},
      {"format ends inside a directive", Print(u"ab%0"), u"ab"},
      {"format ends after the size flag", Print(u"ab%l"), u"ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.printed, c.expected) << c.what;
}

TEST(WidePrint, StopsAtTheCapacityAndAlwaysTerminates) {
  CHAR16 buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(SPrintWide(buffer, 4, u"%s", u"0123456789"), 3u);
  EXPECT_EQ(std::u16string(buffer), u"012");
  EXPECT_EQ(buffer[4], u'#');

  EXPECT_EQ(SPrintWide(buffer, 1, u"anything"), 0u);
  EXPECT_EQ(buffer[0], 0);

  EXPECT_EQ(SPrintWide(buffer, 6, u"%08x", 1), 5u);
  EXPECT_EQ(std::u16string(buffer), u"00000");
}

TEST(WidePrint, RefusesAMissingBufferOrFormat) {
  CHAR16 buffer[4] = {u'#'};
  EXPECT_EQ(SPrintWide(nullptr, 4, u"x"), kFormatFailed);
  EXPECT_EQ(SPrintWide(buffer, 4, nullptr), kFormatFailed);
  EXPECT_EQ(buffer[0], u'#');
}

TEST(WidePrint, WithoutCapacityWritesTheWholeText) {
  CHAR16 buffer[64];
  EXPECT_EQ(SPrintWideAlloc(buffer, u"%s-%d", u"slot", 12), 7u);
  EXPECT_EQ(std::u16string(buffer), u"slot-12");
}

}  // namespace

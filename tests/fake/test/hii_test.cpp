/*
 * Tests the HII database, string and font protocols of the fake firmware, together with the
 * builders and parsers for their package formats. The fixture locates the three protocols, and its
 * helpers register a package list and fetch a string by handle, language and id. Most checks go
 * through the protocols, while the string block test feeds a handmade package straight to the
 * parser. The notification test counts in a global, because its callback is a plain function
 * without a context argument.
 */
#include <cstring>
#include <string>

#include "tests/fake/firmware_test.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_font.h"
#include "tests/fake/hii_package_builder.h"
#include "uefi/hii_database.h"
#include "uefi/hii_font.h"
#include "uefi/hii_string.h"

namespace {

constexpr EFI_GUID kListGuid = {0x41110001, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Id 2 is left out in both languages, which gives the tests a gap to ask for. The French package
// names a primary language and then a secondary one. English comes first, and the export test
// relies on that order.
std::vector<uint8_t> TwoLanguageList() {
  STRING_PACKAGE english;
  english.language = "en-US";
  english.strings = {{1, u"Main"}, {3, u"Exit"}};
  STRING_PACKAGE french;
  french.language = "fr-FR;fr-CA";
  french.strings = {{1, u"Principal"}, {3, u"Quitter"}};
  return BuildPackageList(kListGuid, {BuildStringPackage(english), BuildStringPackage(french)});
}

class HiiTest : public FirmwareTest {
 protected:
  // Uses EXPECT because the fatal ASSERT works only in functions that return void, so a missing
  // protocol is recorded and null returned. Nothing ties PROTOCOL to the GUID; the caller has to
  // pair them correctly.
  template <typename PROTOCOL>
  PROTOCOL* Locate(const EFI_GUID& guid) {
    void* protocol = nullptr;
    EXPECT_EQ(BootServices()->locate_protocol(&guid, nullptr, &protocol), EFI_SUCCESS);
    return static_cast<PROTOCOL*>(protocol);
  }

  // Callers pass temporaries that are gone when this returns, so later lookups work only from what
  // the database has kept. On failure the result is a null handle and a recorded test failure.
  EFI_HII_HANDLE Register(const std::vector<uint8_t>& list) {
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(database_->new_package_list(
                  database_, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  firmware().DriverImage(), &handle),
              EFI_SUCCESS);
    return handle;
  }

  // Gives an empty string for each kind of failure, so a caller that cares about the reason passes
  // status. The buffer holds 63 characters and the terminator; a longer text would count as a
  // failure too.
  std::u16string String(EFI_HII_HANDLE handle, const char* language, EFI_STRING_ID id,
                        EFI_STATUS* status = nullptr) {
    CHAR16 text[64] = {};
    // Counted in bytes, as the protocol expects: 128 for 64 characters.
    UINTN size = sizeof(text);
    const EFI_STATUS result =
        strings_->get_string(strings_, language, handle, id, text, &size, nullptr);
    if (status != nullptr) *status = result;
    return result == EFI_SUCCESS ? std::u16string(text) : std::u16string();
  }

  void SetUp() override {
    FirmwareTest::SetUp();
    database_ = Locate<EFI_HII_DATABASE_PROTOCOL>(kHiiDatabaseProtocolGuid);
    strings_ = Locate<EFI_HII_STRING_PROTOCOL>(kHiiStringProtocolGuid);
    font_ = Locate<EFI_HII_FONT_PROTOCOL>(kHiiFontProtocolGuid);
  }

  EFI_HII_DATABASE_PROTOCOL* database_ = nullptr;
  EFI_HII_STRING_PROTOCOL* strings_ = nullptr;
  EFI_HII_FONT_PROTOCOL* font_ = nullptr;
};

TEST_F(HiiTest, StringsAreFoundByExactLanguageAndId) {
  const EFI_HII_HANDLE handle = Register(TwoLanguageList());
  EXPECT_EQ(String(handle, "en-US", 3), u"Exit");
  EXPECT_EQ(String(handle, "fr-FR", 1), u"Principal");
  EFI_STATUS status;
  // There is no matching by prefix: "en" does not find "en-US". An unknown language and an unused
  // id in a known language give different errors.
  String(handle, "en", 1, &status);
  EXPECT_EQ(status, EFI_INVALID_LANGUAGE);
  String(handle, "en-US", 2, &status);  // Skipped.
  EXPECT_EQ(status, EFI_NOT_FOUND);

  UINTN size = 2;
  CHAR16 small[1];
  EXPECT_EQ(strings_->get_string(strings_, "en-US", handle, 1, small, &size, nullptr),
            EFI_BUFFER_TOO_SMALL);
  // The size needed includes the terminator: five characters of two bytes, 10 in all.
  EXPECT_EQ(size, sizeof(u"Main"));

  char languages[32] = {};
  size = sizeof(languages);
  ASSERT_EQ(strings_->get_languages(strings_, handle, languages, &size), EFI_SUCCESS);
  // Each package contributes just its primary language, in package order. The secondary one is
  // reached only by asking for it under "fr-FR".
  EXPECT_STREQ(languages, "en-US;fr-FR");
  size = sizeof(languages);
  ASSERT_EQ(strings_->get_secondary_languages(strings_, handle, "fr-FR", languages, &size),
            EFI_SUCCESS);
  EXPECT_STREQ(languages, "fr-CA");
}

TEST_F(HiiTest, NewAndChangedStringsReachEveryLanguageAndTheExport) {
  const EFI_HII_HANDLE handle = Register(TwoLanguageList());
  EFI_STRING_ID id = 0;
  ASSERT_EQ(strings_->new_string(strings_, handle, &id, "en-US", nullptr, u"2025", nullptr),
            EFI_SUCCESS);
  // The new id follows the highest one in use, 3, and does not fill the gap at 2.
  EXPECT_EQ(id, 4);
  // The string was given for English alone, yet the id has to resolve in the other language as
  // well, with the same text.
  EXPECT_EQ(String(handle, "fr-FR", id), u"2025");
  ASSERT_EQ(strings_->set_string(strings_, handle, 1, "fr-FR", u"Accueil", nullptr), EFI_SUCCESS);
  EXPECT_EQ(String(handle, "en-US", 1), u"Main");

  // The first call, with no room, only learns the size; the second fills a buffer of exactly that
  // many bytes.
  UINTN size = 0;
  ASSERT_EQ(database_->export_package_lists(database_, handle, &size, nullptr),
            EFI_BUFFER_TOO_SMALL);
  std::vector<uint8_t> exported(size);
  ASSERT_EQ(database_->export_package_lists(
                database_, handle, &size,
                reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(exported.data())),
            EFI_SUCCESS);
  const auto packages = FakeHiiDatabase::ParsePackages(exported);
  ASSERT_TRUE(packages.has_value());
  ASSERT_EQ(packages->size(), 2u);
  // Index 1 is the French package, because the export keeps the order in which the list was built.
  const auto french = ParseStringPackage((*packages)[1].bytes);
  ASSERT_TRUE(french.has_value());
  EXPECT_EQ(french->strings.at(1), u"Accueil");
  EXPECT_EQ(french->strings.at(4), u"2025");
}

TEST_F(HiiTest, EveryStringBlockKindIsRead) {
  // Reserves room for the fixed header and fills it in last, since the total length is known only
  // when the blocks are in place.
  std::vector<uint8_t> package(sizeof(EFI_HII_STRING_PACKAGE_HDR), 0);
  for (const char c : std::string("en-US")) package.push_back(c);
  package.push_back(0);
  // Measured behind the language name and its terminator, so it is both the header size and the
  // offset of the first block.
  const uint32_t header_size = static_cast<uint32_t>(package.size());
  // Ids are not stored in the blocks: each string takes the next one, starting at 1. The font
  // block takes none and the skip passes over two, which is why the duplicate becomes 6.
  const std::vector<uint8_t> blocks = {EFI_HII_SIBT_STRING_SCSU,
                                       'O',
                                       'n',
                                       0,  // 1
                                       EFI_HII_SIBT_STRINGS_UCS2_FONT,
                                       0,
                                       2,
                                       0,
                                       'A',
                                       0,
                                       0,
                                       0,
                                       'B',
                                       0,
                                       0,
                                       0,  // 2, 3
                                       EFI_HII_SIBT_EXT2,
                                       EFI_HII_SIBT_FONT,
                                       6,
                                       0,
                                       0,
                                       0,  // a font block
                                       EFI_HII_SIBT_SKIP1,
                                       2,  // 4, 5
                                       EFI_HII_SIBT_DUPLICATE,
                                       2,
                                       0,  // 6 = 2
                                       EFI_HII_SIBT_STRING_UCS2_FONT,
                                       0,
                                       'Z',
                                       0,
                                       0,
                                       0,  // 7
                                       EFI_HII_SIBT_END};
  package.insert(package.end(), blocks.begin(), blocks.end());
  EFI_HII_STRING_PACKAGE_HDR header{};
  header.header.length = static_cast<uint32_t>(package.size());
  header.header.type = EFI_HII_PACKAGE_STRINGS;
  header.hdr_size = header_size;
  header.string_info_offset = header_size;
  std::memcpy(package.data(), &header, sizeof(header));

  const auto parsed = ParseStringPackage(package);
  ASSERT_TRUE(parsed.has_value());
  // The skipped ids 4 and 5 must be missing from the map, not present as empty strings.
  const std::map<EFI_STRING_ID, std::u16string> expected = {
      {1, u"On"}, {2, u"A"}, {3, u"B"}, {6, u"A"}, {7, u"Z"}};
  EXPECT_EQ(parsed->strings, expected);

  package.resize(package.size() - 4);  // Cut into the last string.
  // The four bytes cut are the end block, the terminator and the high byte of 'Z'. The header
  // still states the old length. The parser must give up altogether and not return the strings
  // read so far.
  EXPECT_FALSE(ParseStringPackage(package).has_value());
}

struct NOTIFICATIONS {
  int new_strings = 0;
  int removed = 0;
};
// Nothing sets the counters back to zero, so the exact totals below hold only while a single test
// feeds them.
NOTIFICATIONS gNotifications;

// Runs once per package, not per list. One function serves both registrations and tells them apart
// by the notify type.
EFI_STATUS EFIAPI CountPackages(uint8_t type, const EFI_GUID*,
                                const EFI_HII_PACKAGE_HEADER* package, EFI_HII_HANDLE,
                                EFI_HII_DATABASE_NOTIFY_TYPE notify_type) {
  EXPECT_EQ(package->type, type);
  if (notify_type == EFI_HII_DATABASE_NOTIFY_NEW_PACK) ++gNotifications.new_strings;
  if (notify_type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK) ++gNotifications.removed;
  return EFI_SUCCESS;
}

TEST_F(HiiTest, TheDatabaseListsAndNotifiesByPackageType) {
  EFI_HANDLE on_new = nullptr;
  EFI_HANDLE on_remove = nullptr;
  ASSERT_EQ(
      database_->register_package_notify(database_, EFI_HII_PACKAGE_STRINGS, nullptr, CountPackages,
                                         EFI_HII_DATABASE_NOTIFY_NEW_PACK, &on_new),
      EFI_SUCCESS);
  database_->register_package_notify(database_, EFI_HII_PACKAGE_STRINGS, nullptr, CountPackages,
                                     EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, &on_remove);
  const EFI_HII_HANDLE strings = Register(TwoLanguageList());
  Register(BuildPackageList(kListGuid, {BuildSimpleFontPackage({})}));
  // The list with two string packages counts twice. The font list adds nothing, because the
  // registration names string packages only.
  EXPECT_EQ(gNotifications.new_strings, 2);

  EFI_HII_HANDLE found[4] = {};
  // The length is in bytes both ways: room for four handles going in, and the size of one coming
  // out, since the font list does not match the type.
  UINTN length = sizeof(found);
  ASSERT_EQ(
      database_->list_package_lists(database_, EFI_HII_PACKAGE_STRINGS, nullptr, &length, found),
      EFI_SUCCESS);
  EXPECT_EQ(length, sizeof(EFI_HII_HANDLE));
  EXPECT_EQ(found[0], strings);

  ASSERT_EQ(database_->remove_package_list(database_, strings), EFI_SUCCESS);
  EXPECT_EQ(gNotifications.removed, 2);
  // The call above has overwritten the length, so the full room is stated again. With no list
  // left, the answer is an error and not an empty success.
  length = sizeof(found);
  EXPECT_EQ(
      database_->list_package_lists(database_, EFI_HII_PACKAGE_STRINGS, nullptr, &length, found),
      EFI_NOT_FOUND);
}

TEST_F(HiiTest, GlyphsComeInNarrowAndWideCells) {
  struct GLYPH_CASE {
    CHAR16 character;
    uint16_t width;
    EFI_STATUS status;
  };
  // Makes the third case a missing glyph. That is a warning, not a failure: an image of narrow
  // width still comes back and has to be freed like the others.
  firmware().hii_font().RemoveGlyph(u'x');
  const GLYPH_CASE cases[] = {
      {u'A', FakeHiiFont::kNarrowWidth, EFI_SUCCESS},
      {u'\u4e2d', FakeHiiFont::kWideWidth, EFI_SUCCESS},
      {u'x', FakeHiiFont::kNarrowWidth, EFI_WARN_UNKNOWN_GLYPH},
  };
  // Blue is the first member of a pixel. Foreground and background differ there, 0x10 against
  // 0x01, so one look at blue tells which of the two a pixel has.
  EFI_FONT_DISPLAY_INFO colours{};
  colours.foreground_color = {0x10, 0x20, 0x30, 0};
  colours.background_color = {0x01, 0x02, 0x03, 0};
  for (const GLYPH_CASE& c : cases) {
    // The cast makes the trace show the character code as a number.
    SCOPED_TRACE(static_cast<int>(c.character));
    EFI_IMAGE_OUTPUT* image = nullptr;
    UINTN baseline = 0;
    ASSERT_EQ(font_->get_glyph(font_, c.character, &colours, &image, &baseline), c.status);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, FakeHiiFont::kCellHeight);
    EXPECT_EQ(image->image.bitmap[0].blue, 0x01);  // The corner is background.
    BootServices()->free_pool(image);
  }

  firmware().hii_font().RemoveWideGlyphs();
  EFI_IMAGE_OUTPUT* image = nullptr;
  // The display info and the baseline may both be null.
  EXPECT_EQ(font_->get_glyph(font_, u'\u4e2d', nullptr, &image, nullptr), EFI_WARN_UNKNOWN_GLYPH);
  BootServices()->free_pool(image);

  // A simple-font package in the database supplies its own glyph.
  SIMPLE_GLYPH solid{u'\u4e2d', true, {}, {}};
  // Only rows is filled and the other array stays zero. The left half is therefore drawn in the
  // foreground colour, and the right half, from pixel kNarrowWidth on, in the background colour.
  std::memset(solid.rows, 0xFF, sizeof(solid.rows));
  Register(BuildPackageList(kListGuid, {BuildSimpleFontPackage({solid})}));
  image = nullptr;
  // The built-in wide glyphs are still removed, so success here can come only from the registered
  // package.
  ASSERT_EQ(font_->get_glyph(font_, u'\u4e2d', &colours, &image, nullptr), EFI_SUCCESS);
  EXPECT_EQ(image->width, FakeHiiFont::kWideWidth);
  EXPECT_EQ(image->image.bitmap[0].blue, 0x10);
  EXPECT_EQ(image->image.bitmap[FakeHiiFont::kNarrowWidth].blue, 0x01);
  BootServices()->free_pool(image);
}

}  // namespace

// The boot-option model, launch, hot keys, delete and save, as POST, setup and the started
// images see them.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/text/screen_buffer.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"
#include "post/boot/boot_hot_keys.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_options.h"
#include "post/boot/boot_order_cache.h"
#include "post/boot/display_names.h"
#include "post/boot/option_changes.h"
#include "post/flow/post_message_window.h"
#include "post/flow/post_status.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/protocol_database.h"
#include "tests/post/boot/boot_test.h"
#include "uefi/block_io.h"
#include "uefi/component_name.h"
#include "uefi/global_variable.h"
#include "uefi/simple_file_system.h"
#include "uefi/simple_text.h"

using ::testing::ElementsAre;

namespace {

// Drives the boot-option code through fake variables, images, protocols and a fake console, and
// checks what is stored, started and shown. Most tests store Boot#### variables and perhaps an
// order, call EnumerateBootOptions to build the list, and then boot, delete, decorate or save; the
// enumeration has to come first because these steps work from its list and cached order. Message
// boxes go to recording functions that answer at once and keep what they were given in a global
// list. Tests of a save change cached slots, as the setup page would, and then compare the store.
struct SHOWN_BOX {
  std::u16string title;
  std::vector<uint16_t> options;
  // Stays -1 for a box recorded by RecordMessageBox, which does not look at the console.
  int32_t console_mode = -1;
};
std::vector<SHOWN_BOX> gShownBoxes;

// Notes the console mode at the moment of the call, since a later look would not show what mode
// the box was drawn in. It answers with choice 0, so the boot code goes on without a key press.
EFI_STATUS EFIAPI RecordBoxWithKeys(const CHAR16* title, const CHAR16*, const CHAR16*, UINTN,
                                    uint8_t, const uint16_t* options, UINTN option_count,
                                    const POST_BOX_KEY*, UINTN, UINTN* choice, POST_BOX_KEY*) {
  gShownBoxes.push_back({title != nullptr ? std::u16string(title) : u"",
                         std::vector<uint16_t>(options, options + option_count),
                         gSystemTable->con_out->mode->mode});
  *choice = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RecordMessageBox(const CHAR16* title, const CHAR16* text, uint8_t,
                                   uint8_t* chosen) {
  // Title and text are joined with a slash so that one comparison checks both.
  gShownBoxes.push_back({std::u16string(title) + u"/" + text, {}});
  *chosen = 0;
  return EFI_SUCCESS;
}

std::u16string Name(uint16_t number) {
  char name[16];
  // Four uppercase hex digits, so 10 gives Boot000A. A 16-bit number cannot need more than four,
  // which keeps the name at the 8 characters copied below.
  snprintf(name, sizeof(name), "Boot%04X", number);
  return std::u16string(name, name + 8);
}

class BootOptionsTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    gShownBoxes.clear();
    gPostManagerInterface.show_post_message_box_with_keys = RecordBoxWithKeys;
    gPostManagerInterface.show_post_message_box = RecordMessageBox;
  }

  // `load_status` is the result of loading the image, and `entry` runs when it is started. The
  // path is returned so that the call can stand directly as the path argument of PutBootOption.
  std::vector<uint8_t> ScriptImage(const std::u16string& file, EFI_STATUS load_status,
                                   FakeImages::ENTRY entry = nullptr) {
    const std::vector<uint8_t> path = FilePathFor(file);
    firmware().images().Add({path, load_status, std::move(entry)});
    return path;
  }
};

// The stored order 3, 1, 9 loses 9, which has no variable. The active option it does not name, 2,
// is added next, and the inactive 4 goes last, which gives 3, 1, 2, 4.
TEST_F(BootOptionsTest, TheOrderTakesActiveOptionsInStoredOrderThenTheRestAndCountsThem) {
  for (uint16_t n : {1, 2, 3})
    PutBootOption(n, LOAD_OPTION_ACTIVE, u"OS", ScriptImage(u"\\os" + Name(n), EFI_SUCCESS));
  PutBootOption(4, 0, u"Off", FilePathFor(u"\\off"));
  PutOrder({3, 1, 9});

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_THAT(StoredOrder(), ElementsAre(3, 1, 2, 4));
  EXPECT_EQ(StoredU16(u"BootManager", kBootManagerVariableGuid), 4);
  EXPECT_EQ(StoredU16(u"BootNowCount", kBootNowCountVariableGuid), 4);
  ASSERT_EQ(BootOptionByNumber(StoredOrder()[0], nullptr, 0), EFI_SUCCESS);
  ASSERT_EQ(firmware().images().Starts().size(), 1u);
  EXPECT_EQ(firmware().images().Starts()[0].device_path, FilePathFor(u"\\os" + Name(3)));
  // The cached order shows the inactive option as the placeholder.
  UINTN size = 0;
  PoolPtr<uint8_t> cached = CopyCachedSlot(kBootOrderSlot, &size);
  // Four 16-bit entries make 8 bytes, so the last one, for option 4, starts at byte 6.
  ASSERT_EQ(size, 8u);
  uint16_t last = 0;
  std::memcpy(&last, cached.get() + 6, 2);
  EXPECT_EQ(last, gBootOrderPlaceholder);
  EXPECT_TRUE(IsBootListEntryDisabled(3, true));
  EXPECT_FALSE(IsBootListEntryDisabled(2, true));
}

TEST_F(BootOptionsTest, MalformedOptionsAreSkippedAndLeftInPlace) {
  const std::vector<uint8_t> good = FilePathFor(u"\\good");
  std::vector<uint8_t> short_node = good;
  short_node[2] = 2;  // First node shorter than its header
  std::vector<uint8_t> no_end = good;
  // The end node takes the last four bytes of a device path. Without it a walk that trusts the
  // nodes would run on past the variable.
  no_end.resize(no_end.size() - 4);
  std::vector<uint8_t> unterminated = LoadOption(LOAD_OPTION_ACTIVE, u"A", good);
  unterminated.resize(6 + 2);  // The description's first character, no terminator
  std::vector<uint8_t> path_too_long = LoadOption(LOAD_OPTION_ACTIVE, u"B", good);
  // Byte 4 is the low byte of the path length, which follows the four bytes of attributes. The
  // length then claims more bytes than the variable holds.
  path_too_long[4] = 0xFF;
  const std::vector<std::vector<uint8_t>> cases = {
      {1, 0, 0},  // Shorter than the header
      unterminated,
      path_too_long,
      LoadOption(LOAD_OPTION_ACTIVE, u"C", short_node),
      LoadOption(LOAD_OPTION_ACTIVE, u"D", no_end),
  };
  for (size_t i = 0; i < cases.size(); ++i)
    firmware().variables().Put(Name(static_cast<uint16_t>(i + 1)), kGlobalVariableGuid, 7,
                               cases[i]);
  PutBootOption(9, LOAD_OPTION_ACTIVE, u"Good", good);

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(gBootOptionCount, 1u);
  EXPECT_THAT(StoredOrder(), ElementsAre(9));
  // A skipped option may belong to someone else, so the enumeration must not delete or rewrite it;
  // the bytes are compared in full.
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(StoredVariable(Name(static_cast<uint16_t>(i + 1))), cases[i]) << i;
}

// The name's case is ignored, so BOOT0002 and Boot0002 are two variables for option 2, and it is
// listed once. Names with three or five digits are not options.
TEST_F(BootOptionsTest, NamesInAnyCaseAreOptionsAndANumberIsRecordedOnce) {
  const std::vector<uint8_t> path = FilePathFor(u"\\x");
  firmware().variables().Put(u"BOOT0002", kGlobalVariableGuid, 7, LoadOption(1, u"Upper", path));
  firmware().variables().Put(u"boot000a", kGlobalVariableGuid, 7, LoadOption(1, u"Lower", path));
  firmware().variables().Put(u"Boot0002", kGlobalVariableGuid, 7, LoadOption(1, u"Again", path));
  firmware().variables().Put(u"Boot001", kGlobalVariableGuid, 7, LoadOption(1, u"Short", path));
  firmware().variables().Put(u"Boot00001", kGlobalVariableGuid, 7, LoadOption(1, u"Long", path));

  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_THAT(StoredOrder(), ElementsAre(2, 0xA));
}

TEST_F(BootOptionsTest, TheImageSeesItsLoadOptionsAndNumberAndAFailureIsReported) {
  std::vector<uint16_t> current_seen;
  std::vector<uint8_t> options_seen;
  // Runs as the image itself, while BootOptionByNumber is still on the stack, so it sees
  // BootCurrent and the load options as a started loader would. The bytes are copied out here
  // because they are checked after the image has returned.
  const auto entry = [&](EFI_HANDLE image, EFI_SYSTEM_TABLE*) {
    current_seen.push_back(StoredU16(u"BootCurrent", kGlobalVariableGuid));
    EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
    BootServices()->handle_protocol(image, &kLoadedImageProtocolGuid,
                                    reinterpret_cast<void**>(&loaded));
    const auto* bytes = static_cast<const uint8_t*>(loaded->load_options);
    options_seen.assign(bytes, bytes + loaded->load_options_size);
    return EFI_LOAD_ERROR;
  };
  PutBootOption(5, LOAD_OPTION_ACTIVE, u"Linux", ScriptImage(u"\\vmlinuz", EFI_SUCCESS, entry),
                {'q', 0, 'u', 0});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(BootOptionByNumber(5, nullptr, 0), EFI_LOAD_ERROR);

  EXPECT_THAT(current_seen, ElementsAre(5));
  EXPECT_THAT(options_seen, ElementsAre('q', 0, 'u', 0));
  // BootCurrent holds the number just while the image runs; after the failure it must read as
  // absent or empty.
  EXPECT_EQ(StoredVariable(u"BootCurrent").size(), 0u);
  bool failed_reported = false;
  // Other progress codes may be reported as well, so the whole list is searched for the failure
  // code.
  for (const auto& report : firmware().status_code().Reports())
    failed_reported |= report.value == kBootOptionFailedCode;
  EXPECT_TRUE(failed_reported);
  EXPECT_EQ(PostStatus().state, kPostDriverLoaded);
  EXPECT_EQ(BootOptionByNumber(6, nullptr, 0), EFI_NOT_FOUND);
}

TEST_F(BootOptionsTest, AnOptionNamingOnlyAVolumeStartsTheRemovableMediaDefault) {
  // The address of an int serves as the interface: the protocol's presence on the handle is what
  // matters, and nothing may call through it.
  static int file_system = 0;
  const std::vector<uint8_t> volume = DevicePathBuilder().Pci(3, 0).Build();
  EFI_HANDLE handle = firmware().protocols().InstallPlatformProtocol(
      nullptr, kDevicePathProtocolGuid, const_cast<uint8_t*>(volume.data()));
  firmware().protocols().InstallPlatformProtocol(handle, kSimpleFileSystemProtocolGuid,
                                                 &file_system);
  // The expected path is the volume's own path with the default loader's file name appended, so
  // the match shows that the loader is taken from the volume the option names.
  const std::vector<uint8_t> fallback =
      DevicePathBuilder().Pci(3, 0).FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI").Build();
  firmware().images().Add({fallback, EFI_SUCCESS, nullptr});
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"USB", volume);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  EXPECT_EQ(BootOptionByNumber(1, nullptr, 0), EFI_SUCCESS);

  ASSERT_EQ(firmware().images().Starts().size(), 1u);
  EXPECT_EQ(firmware().images().Starts()[0].device_path, fallback);
}

TEST_F(BootOptionsTest, ASecurityViolationShowsTheBoxWithOneOkAndTheNextOptionStarts) {
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Unsigned", ScriptImage(u"\\bad", EFI_SECURITY_VIOLATION));
  PutBootOption(2, LOAD_OPTION_ACTIVE, u"Signed", ScriptImage(u"\\good", EFI_SUCCESS));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  // The caller sees EFI_NOT_FOUND and not the load's own EFI_SECURITY_VIOLATION; the violation
  // itself is told to the user in the box.
  EXPECT_EQ(BootOptionByNumber(1, nullptr, 0), EFI_NOT_FOUND);
  ASSERT_EQ(gShownBoxes.size(), 1u);
  EXPECT_EQ(gShownBoxes[0].title, u"Secure Boot Violation");
  EXPECT_THAT(gShownBoxes[0].options, ElementsAre(56));
  EXPECT_EQ(BootOptionByNumber(2, nullptr, 0), EFI_SUCCESS);
  // Two options were tried but one image was started, so the refused one was not run.
  EXPECT_EQ(firmware().images().Starts().size(), 1u);
}

// Lays out a key option: four bytes of key data, four of CRC, two of option number, then four for
// each key, all little-endian. The key count inside `key_data` is not derived from `keys`, so a
// test can make the two disagree.
std::vector<uint8_t> KeyOption(uint32_t key_data, uint32_t crc, uint16_t option,
                               std::vector<std::pair<uint16_t, uint16_t>> keys) {
  std::vector<uint8_t> bytes(10);
  std::memcpy(bytes.data(), &key_data, 4);
  std::memcpy(bytes.data() + 4, &crc, 4);
  std::memcpy(bytes.data() + 8, &option, 2);
  for (const auto& [scan, character] : keys) {
    bytes.push_back(scan & 0xFF), bytes.push_back(scan >> 8);
    bytes.push_back(character & 0xFF), bytes.push_back(character >> 8);
  }
  return bytes;
}

// Something run before may have left the console in another mode: the box is drawn in the text
// mode of the POST screen's geometry.
TEST_F(BootOptionsTest, TheSecureBootBoxIsShownInThePostScreensTextMode) {
  constexpr int32_t kModeOf100By31 = 2;
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"Unsigned", ScriptImage(u"\\bad", EFI_SECURITY_VIOLATION));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  gTextColumns = 100;
  SetTextGeometry(31, gTextColumns);
  // Puts the console in a mode other than the one expected, so that the box code has to switch it
  // back for the last check to hold.
  ASSERT_EQ(firmware().console().SetMode(0), EFI_SUCCESS);

  BootOptionByNumber(1, nullptr, 0);

  ASSERT_EQ(gShownBoxes.size(), 1u);
  EXPECT_EQ(gShownBoxes[0].console_mode, kModeOf100By31);
}

// An image that returns an error leaves a blank text screen, and the next option's messages start
// on its last row.
TEST_F(BootOptionsTest, AnImageThatFailsLeavesABlankScreenForTheNextMessages) {
  constexpr UINTN kLastRow = 30;
  constexpr UINTN kModeOf100By31 = 2;
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"OS",
                ScriptImage(u"\\fails", EFI_SUCCESS,
                            [](EFI_HANDLE, EFI_SYSTEM_TABLE*) { return EFI_LOAD_ERROR; }));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(firmware().console().SetMode(kModeOf100By31), EFI_SUCCESS);
  gTextColumns = 100;
  SetTextGeometry(31, gTextColumns);
  PlacePostMessageWindow(0);
  // Row 5 is away from the last row, so the row found after the failure cannot be left over from
  // before the boot.
  gPostMessageWindow.cursor_row = 5;
  WritePostMessage(u"Booting", false);
  ASSERT_TRUE(firmware().console().Shows(u"Booting"));
  // "Booting" is 7 characters written without ending the line, so the cursor stands at column 7
  // and its return to 0 can be seen.
  ASSERT_EQ(gPostMessageWindow.cursor_column, 7u);

  EXPECT_EQ(BootOptionByNumber(1, nullptr, 0), EFI_LOAD_ERROR);

  EXPECT_EQ(gPostMessageWindow.cursor_row, kLastRow);
  EXPECT_EQ(gPostMessageWindow.cursor_column, 0u);
  WritePostMessage(u"Trying the next option", true);
  // The first message must survive this one: on the last row the text has to scroll up and not be
  // written over.
  WritePostMessage(u"Loading it", true);
  EXPECT_TRUE(firmware().console().Shows(u"Trying the next option"));
  EXPECT_FALSE(firmware().console().Shows(u"Booting"));
}

TEST_F(BootOptionsTest, AKeyOptionBindsAltF3UntilItsBootOptionChanges) {
  constexpr uint16_t kF3 = 0x0D;
  // The number of keys in the combination is stored in the upper bits of the key data, so one key
  // with Alt is the Alt flag plus 1 moved up by the shift.
  constexpr uint32_t kAltOneKey = kBootKeyAltPressed | (1u << kBootKeyInputKeyCountShift);
  PutBootOption(3, LOAD_OPTION_ACTIVE, u"Three", FilePathFor(u"\\three"));
  const std::vector<uint8_t> boot3 = StoredVariable(u"Boot0003");
  // The key option carries the CRC of the whole Boot0003 variable, so it must be taken from the
  // stored bytes and not from the parts they were built from.
  const uint32_t crc = Crc32(boot3.data(), boot3.size());
  firmware().variables().Put(u"Key0001", kGlobalVariableGuid, 7,
                             KeyOption(kAltOneKey, crc, 3, {{kF3, 0}}));
  // Claims two keys but holds one: refused.
  firmware().variables().Put(
      u"Key0002", kGlobalVariableGuid, 7,
      KeyOption(kBootKeyAltPressed | (2u << kBootKeyInputKeyCountShift), crc, 3, {{kF3, 0}}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  // Key0001 is accepted and Key0002 refused: two keys need 10 + 2 * 4 = 18 bytes, and the variable
  // has 14.
  ASSERT_EQ(gBootHotKeyCount, 1u);
  // The key option just says Alt, so either Alt key must match, while F3 alone must not.
  for (const uint32_t alt : {EFI_LEFT_ALT_PRESSED, EFI_RIGHT_ALT_PRESSED}) {
    const HOT_KEY_ENTRY* key = FindBootHotKey(kF3, 0, EFI_SHIFT_STATE_VALID | alt);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->boot_option, 3);
  }
  EXPECT_EQ(FindBootHotKey(kF3, 0, EFI_SHIFT_STATE_VALID), nullptr);

  // A new description is enough to change the variable's CRC, although the path is the same, so
  // the old binding no longer applies once the keys are loaded again.
  PutBootOption(3, LOAD_OPTION_ACTIVE, u"Three again", FilePathFor(u"\\three"));
  LoadBootHotKeys();
  EXPECT_EQ(gBootHotKeyCount, 0u);
  EXPECT_EQ(StoredVariable(u"BootOptionSupport")[0] & EFI_BOOT_OPTION_SUPPORT_KEY, 1);
}

TEST_F(BootOptionsTest, ADisabledOptionIsStoredInactiveInItsPlace) {
  for (uint16_t n : {1, 2, 3}) PutBootOption(n, LOAD_OPTION_ACTIVE, u"OS", FilePathFor(u"\\os"));
  PutOrder({1, 2, 3});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  // The placeholder in the second position is how the page shows option 2 as disabled. The save
  // has to work out that it stands for 2, the one option the page does not name.
  const uint16_t page[] = {1, gBootOrderPlaceholder, 3};
  ASSERT_EQ(StoreCachedSlot(kBootOrderSlot, page, sizeof(page)), EFI_SUCCESS);

  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);

  EXPECT_EQ(StoredVariable(u"Boot0002")[0] & LOAD_OPTION_ACTIVE, 0);
  EXPECT_EQ(StoredVariable(u"Boot0001")[0] & LOAD_OPTION_ACTIVE, 1);
  // Option 2 keeps its second place in BootOrder even though it is now inactive; a later
  // enumeration is what would move it behind the active ones.
  EXPECT_THAT(StoredOrder(), ElementsAre(1, 2, 3));
}

TEST_F(BootOptionsTest, ADeletedOptionIsGoneAfterTheSave) {
  for (uint16_t n : {1, 2, 3}) PutBootOption(n, LOAD_OPTION_ACTIVE, u"OS", FilePathFor(u"\\os"));
  PutOrder({1, 2, 3});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  // An unknown number changes nothing and shows no box, which is why a single box is expected
  // after the next delete.
  EXPECT_EQ(DeleteBootOption(7), EFI_NOT_FOUND);
  EXPECT_EQ(gBootOptionCount, 3u);
  ASSERT_EQ(DeleteBootOption(2), EFI_SUCCESS);
  ASSERT_EQ(gShownBoxes.size(), 1u);
  EXPECT_EQ(gShownBoxes[0].title, u"SUCCESS/Boot Option Deleted Successfully");
  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);

  EXPECT_THAT(StoredOrder(), ElementsAre(1, 3));
  EXPECT_TRUE(StoredVariable(u"Boot0002").empty());
  // Enumerating again shows that option 2 is gone from the store and not just from the list in
  // memory, since a variable left behind would be found and added back.
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  EXPECT_EQ(FindBootOption(2), nullptr);
}

// The page may show an active option disabled, or an inactive one enabled, when the user deletes
// it: the delete takes out the entry that stands for it and leaves the others where they are.
TEST_F(BootOptionsTest, ADeleteTakesOutTheEntryThatStandsForTheOptionOnly) {
  constexpr uint16_t kShownDisabled = 0;  // the placeholder, once the options are enumerated
  struct CASE {
    std::vector<std::pair<uint16_t, bool>> options;  // number, stored active
    std::vector<uint16_t> page;
    uint16_t deleted;
    std::vector<uint16_t> saved_order;
    std::vector<uint16_t> saved_inactive;
  };
  // In the first case the placeholder stands for option 2 and goes with it. In the second, 2 was
  // enabled on the page and is named there, so its own entry goes and the placeholder stays for 4.
  // In the third there are two placeholders, for 2 and 4 in that order, and deleting 4 must take
  // the second.
  const CASE cases[] = {
      {{{1, true}, {2, true}, {3, true}}, {1, kShownDisabled, 3}, 2, {1, 3}, {}},
      {{{1, true}, {2, false}, {3, true}, {4, false}},
       {1, 3, 2, kShownDisabled},
       2,
       {1, 3, 4},
       {4}},
      {{{1, true}, {2, false}, {3, true}, {4, false}},
       {1, kShownDisabled, 3, kShownDisabled},
       4,
       {1, 2, 3},
       {2}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE("delete " + std::to_string(c.deleted));
    std::vector<uint16_t> stored_order;
    for (const auto& [number, active] : c.options) {
      PutBootOption(number, active ? LOAD_OPTION_ACTIVE : 0, u"OS", FilePathFor(u"\\os"));
      stored_order.push_back(number);
    }
    PutOrder(stored_order);
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    std::vector<uint16_t> page = c.page;
    // The placeholder's value is known only after the enumeration, so the table uses 0 and the
    // real value is put in here.
    for (uint16_t& entry : page) entry = entry == kShownDisabled ? gBootOrderPlaceholder : entry;
    ASSERT_EQ(StoreCachedSlot(kBootOrderSlot, page.data(), page.size() * 2), EFI_SUCCESS);

    ASSERT_EQ(DeleteBootOption(c.deleted), EFI_SUCCESS);
    EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);

    EXPECT_EQ(StoredOrder(), c.saved_order);
    // Every option that remains is checked, so one that was wrongly switched on is found as well
    // as one wrongly switched off.
    for (const uint16_t number : c.saved_order) {
      const bool inactive = std::find(c.saved_inactive.begin(), c.saved_inactive.end(), number) !=
                            c.saved_inactive.end();
      EXPECT_EQ(StoredVariable(Name(number))[0] & LOAD_OPTION_ACTIVE, inactive ? 0 : 1) << number;
    }
  }
}

TEST_F(BootOptionsTest, AFailedWriteIsReportedAndTheRestIsWritten) {
  for (uint16_t n : {1, 2}) PutBootOption(n, LOAD_OPTION_ACTIVE, u"OS", FilePathFor(u"\\os"));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  // Set after the enumeration, which stores the order itself and would otherwise meet the failure
  // before the save does.
  firmware().variables().FailNthWrite(1);

  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_DEVICE_ERROR);

  EXPECT_THAT(StoredOrder(), ElementsAre(1, 2));
}

// A driver may refuse to take back even an unchanged store, so the save writes only what differs
// from the store, or, where the store holds nothing, from what setup showed at entry.
TEST_F(BootOptionsTest, ASaveWritesOnlyTheValuesThatDifferFromTheirStore) {
  constexpr UINTN kSetupSlot = 0;
  constexpr UINTN kUserDefaultsSlot = 3;
  const VARIABLE_RECORD* setup = GetVariableRecord(kSetupSlot);
  const VARIABLE_RECORD* user_defaults = GetVariableRecord(kUserDefaultsSlot);
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(user_defaults, nullptr);
  std::vector<uint8_t> stored(setup->size, 0x11);
  firmware().variables().Put(setup->name, setup->guid, setup->attributes, stored);
  // The cache now equals the store for this slot, so the first save has no reason to write it.
  ASSERT_EQ(StoreCachedSlot(kSetupSlot, stored.data(), stored.size()), EFI_SUCCESS);
  const uint8_t shown[4] = {1, 2, 3, 4};
  ASSERT_EQ(StoreCachedSlot(kUserDefaultsSlot, shown, sizeof(shown)), EFI_SUCCESS);
  gEntryValueCache = AllocateCache(VariableCount());
  ASSERT_NE(gEntryValueCache, nullptr);
  gEntryValueCacheCount = VariableCount();
  // The test stores nothing for this slot, so the value shown at entry is what the cache is
  // compared with. It must hold the same four bytes as the cache for the first save to leave it
  // alone.
  ASSERT_TRUE(SetCacheEntry(&gEntryValueCache[kUserDefaultsSlot], shown, sizeof(shown)));
  // Counts writes by variable name since the start of the test. The Put above is not among them,
  // so 0 means that the save wrote nothing.
  const auto writes_of = [&](const VARIABLE_RECORD* record) {
    int count = 0;
    for (const auto& write : firmware().variables().Writes()) {
      count += write.name == std::u16string(record->name) ? 1 : 0;
    }
    return count;
  };

  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);
  EXPECT_EQ(writes_of(setup), 0);
  EXPECT_EQ(writes_of(user_defaults), 0);

  // One changed byte makes the cached value differ from the store, and the variable is then
  // written once, as a whole.
  stored[7] = 0x22;
  ASSERT_EQ(StoreCachedSlot(kSetupSlot, stored.data(), stored.size()), EFI_SUCCESS);
  // Only the last byte differs from what was shown at entry, and that is enough to have the value
  // stored.
  const uint8_t changed[4] = {1, 2, 3, 5};
  ASSERT_EQ(StoreCachedSlot(kUserDefaultsSlot, changed, sizeof(changed)), EFI_SUCCESS);
  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);
  EXPECT_EQ(writes_of(setup), 1);
  EXPECT_EQ(firmware().variables().Find(setup->name, setup->guid)->data, stored);
  EXPECT_EQ(writes_of(user_defaults), 1);
  // The test allocated this cache, so it frees it with the count it was made with and then clears
  // the count, leaving no stale length for later tests.
  FreeCache(&gEntryValueCache, gEntryValueCacheCount);
  gEntryValueCacheCount = 0;
}

// Once defaults were loaded or a save made, the save marks the variable of the reset store id, so
// that the board resets to apply them.
TEST_F(BootOptionsTest, ASaveAfterLoadingDefaultsMarksTheResetVariable) {
  constexpr UINTN kSetupSlot = 0;
  VARIABLE_RECORD* setup = GetVariableRecord(kSetupSlot);
  ASSERT_NE(setup, nullptr);
  setup->store_id = kResetMarkerStoreId;  // the setup data's marker variable
  // Store and cache hold the same zeros, so no difference would cause a write; the 1 found after
  // the save comes from the reset request alone.
  const std::vector<uint8_t> stored(setup->size, 0);
  firmware().variables().Put(setup->name, setup->guid, setup->attributes, stored);
  ASSERT_EQ(StoreCachedSlot(kSetupSlot, stored.data(), stored.size()), EFI_SUCCESS);
  RequireReset();

  EXPECT_EQ(SaveBootAndDriverOrder(), EFI_SUCCESS);

  const auto* written = firmware().variables().Find(setup->name, setup->guid);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->data[0], 1);
  EXPECT_EQ(written->data[1], 0);
}

TEST_F(BootOptionsTest, AnOptionWhosePartitionIsGoneReadsDriveNotPresent) {
  // The body of a hard-drive node is 38 bytes: partition number 4, start 8, size 8, signature 16,
  // and one byte each for format and signature type. The four-byte node header is added by the
  // builder.
  std::vector<uint8_t> node(38, 0);
  node[0] = 1;  // Partition 1
  const std::vector<uint8_t> short_form =
      DevicePathBuilder().Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, node).Build();
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"OS", short_form);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  DecorateBootOptionNamesHook();

  EXPECT_EQ(std::u16string(gBootOptions[0].description), u"OS (Drive not present)");
  // No handle in this test carries the partition, so the short path cannot be completed. The boot
  // stops there and does not try a load, as the empty list below shows.
  EXPECT_EQ(BootOptionByNumber(1, nullptr, 0), EFI_NOT_FOUND);
  EXPECT_TRUE(firmware().images().Loads().empty());
}

// The stored path is a lone partition node, so the name is found by steps: match the node to the
// installed volume, go from its path to the disk, and ask the driver that manages the disk for its
// name.
TEST_F(BootOptionsTest, AShortFormOptionOnAnNvmeDiskReadsTheDrivesModelAndKeepsItsVariable) {
  std::vector<uint8_t> namespace_node(12, 0);
  namespace_node[0] = 1;  // namespace 1
  std::vector<uint8_t> partition(38, 0);
  partition[0] = 1;                                                                // partition 1
  // Bytes 20 to 35 become 0x54 to 0x63. The volume's full path below holds the same node, and this
  // shared signature lets the short path be matched to it.
  for (size_t i = 20; i < 36; ++i) partition[i] = static_cast<uint8_t>(0x40 + i);  // its GUID
  partition[36] = 2;                                                               // GPT
  partition[37] = 2;
  const std::vector<uint8_t> disk_path =
      DevicePathBuilder()
          .Acpi(EisaPnpId(0x0A03), 0)
          .Pci(0x1D, 0)
          .Node(MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, namespace_node)
          .Build();
  // The nodes before the partition are the same as in `disk_path`, which is what ties the volume
  // to its disk.
  const std::vector<uint8_t> partition_path =
      DevicePathBuilder()
          .Acpi(EisaPnpId(0x0A03), 0)
          .Pci(0x1D, 0)
          .Node(MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, namespace_node)
          .Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, partition)
          .Build();
  static EFI_BLOCK_IO_MEDIA disk_media = {.media_id = 1, .media_present = true, .block_size = 512};
  static EFI_BLOCK_IO_MEDIA partition_media = {
      .media_id = 1, .media_present = true, .logical_partition = true, .block_size = 512};
  static EFI_BLOCK_IO_PROTOCOL disk_blocks = {.media = &disk_media};
  static EFI_BLOCK_IO_PROTOCOL partition_blocks = {.media = &partition_media};
  static EFI_SIMPLE_FILE_SYSTEM_PROTOCOL file_system = {};
  // Static so that the name function below, which has to be a plain function pointer and cannot
  // capture, can still compare its controller with the disk.
  static EFI_HANDLE disk = nullptr;
  // The NVMe driver names the disk by its model, padded with blanks.
  static EFI_COMPONENT_NAME2_PROTOCOL names = {
      nullptr,
      [](EFI_COMPONENT_NAME_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child, const CHAR8*,
         CHAR16** name) EFIAPI -> EFI_STATUS {
        static CHAR16 model[] = u"DISK1   ";
        // Answers for the disk alone and not for a child, so asking about the partition's handle
        // or another controller gives no name.
        if (controller != disk || child != nullptr) return EFI_UNSUPPORTED;
        *name = model;
        return EFI_SUCCESS;
      },
      const_cast<CHAR8*>("en-US"),
  };
  FakeProtocolDatabase& protocols = firmware().protocols();
  disk = protocols.InstallPlatformProtocol(nullptr, kDevicePathProtocolGuid,
                                           const_cast<uint8_t*>(disk_path.data()));
  protocols.InstallPlatformProtocol(disk, kBlockIoProtocolGuid, &disk_blocks);
  const EFI_HANDLE volume = protocols.InstallPlatformProtocol(
      nullptr, kDevicePathProtocolGuid, const_cast<uint8_t*>(partition_path.data()));
  protocols.InstallPlatformProtocol(volume, kBlockIoProtocolGuid, &partition_blocks);
  protocols.InstallPlatformProtocol(volume, kSimpleFileSystemProtocolGuid, &file_system);
  const EFI_HANDLE driver =
      protocols.InstallPlatformProtocol(nullptr, kComponentName2ProtocolGuid, &names);
  void* opened = nullptr;
  // Opening the disk's block I/O as a driver records who manages it. Without this link the driver
  // handle, which holds the name protocol, has no tie to the disk.
  ASSERT_EQ(protocols.OpenProtocol(disk, &kBlockIoProtocolGuid, &opened, driver, disk,
                                   EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_SUCCESS);

  const std::vector<uint8_t> short_form =
      DevicePathBuilder().Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, partition).Build();
  PutBootOption(1, LOAD_OPTION_ACTIVE, u"OS", short_form);
  const std::vector<uint8_t> stored = StoredVariable(u"Boot0001");
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);

  DecorateBootOptionNamesHook();

  // The three blanks that pad the model are cut, so the name reads "(DISK1)".
  EXPECT_EQ(std::u16string(gBootOptions[0].description), u"OS (DISK1)");
  // The drive's name is added to the list in memory only. If it were written back, the variable
  // would change, and with it the CRC that hot keys are checked against.
  EXPECT_EQ(StoredVariable(u"Boot0001"), stored);
  // Closed with the same agent and controller as in the open, so the driver's hold on the disk
  // ends with the test.
  protocols.CloseProtocol(disk, &kBlockIoProtocolGuid, driver, disk);
}

}  // namespace

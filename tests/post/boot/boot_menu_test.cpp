// The boot menu as the front end and a person at POST use it: the listed entries, the boot of a
// chosen entry and the rest, Esc and "Enter Setup".
#include <gmock/gmock.h>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/post_services.h"
#include "browser/text/screen_buffer.h"
#include "post/boot/boot_menu.h"
#include "post/boot/boot_options.h"
#include "post/flow/boot_flow.h"
#include "post/flow/post_status.h"
#include "post/string_tokens.h"
#include "tests/post/boot/boot_test.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

using ::testing::ElementsAre;

namespace {

// Runs the boot menu against fake firmware and checks which images start and in what order. A
// recording function replaces the front end's menu call: it notes the tokens it is given and
// answers with the selection and result a test has put in these globals. The fixture stores four
// options, enumerates them and requests the menu; a test then builds the menu list, optionally
// shows the popup, and boots. A second fixture swaps in ten entries of its own to drive the text
// popup with key presses and reads the outcome from the screen buffer.
EFI_STATUS gMenuResult = EFI_SUCCESS;
UINTN gMenuSelection = 0;
std::vector<uint16_t> gMenuTokens;

// Copies the tokens out, as the item array belongs to the caller. The selection is written even
// when the result is an error, so a test of Esc also shows that the selection is then ignored.
EFI_STATUS EFIAPI RecordMenu(EFI_HANDLE, uint16_t, uint16_t, POST_MENU_ITEM* items, UINTN count,
                             UINTN* selected) {
  gMenuTokens.clear();
  for (UINTN i = 0; i < count; ++i) gMenuTokens.push_back(items[i].token);
  *selected = gMenuSelection;
  return gMenuResult;
}

class BootMenuTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    // Has to follow the base SetUp and come before any popup, since the menu code reaches the
    // front end through this table.
    gPostManagerInterface.show_post_menu = RecordMenu;
    gMenuResult = EFI_SUCCESS;
    // These values are globals that outlive a test, so a choice or an "Enter Setup" left by one
    // test would change what the next one boots.
    SetEnterSetup(false);
    SetBootMenuChoice(0);
    gBootMenuUseDefaults = false;
    // Four options that return to the firmware; option 4 is disabled.
    for (uint16_t n = 1; n <= 4; ++n) {
      // Adding `n` to the character '0' gives one digit, so this naming, and the matching one in
      // StartedOptions, holds for numbers up to 9.
      const std::u16string file = u"\\os" + std::u16string(1, u'0' + n);
      firmware().images().Add({FilePathFor(file), EFI_SUCCESS, nullptr});
      PutBootOption(n, n == 4 ? 0 : LOAD_OPTION_ACTIVE, u"OS " + std::u16string(1, u'0' + n),
                    FilePathFor(file));
    }
    PutOrder({3, 1, 2, 4});
    // The menu list is built from the enumerated options, so the enumeration has to run after the
    // variables and the order are stored.
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
    ASSERT_EQ(gBootOptionCount, 4u);
    SetPostState(kPostBootMenuRequested);
  }

  // The option numbers of the images started, in order.
  std::vector<uint16_t> StartedOptions() {
    // Finds the number by comparing device paths. A start from some other path adds nothing to the
    // result, and an image started twice appears twice.
    std::vector<uint16_t> started;
    for (const auto& start : firmware().images().Starts()) {
      for (uint16_t n = 1; n <= 4; ++n) {
        if (start.device_path == FilePathFor(u"\\os" + std::u16string(1, u'0' + n)))
          started.push_back(n);
      }
    }
    return started;
  }

  // The option of each boot-list entry, in list order.
  std::vector<uint16_t> EntryOptions() {
    std::vector<uint16_t> numbers;
    for (UINTN i = 0; i < gBootOptionCount; ++i) numbers.push_back(gBootOptions[i].number);
    return numbers;
  }
};

// Choosing entry 2 moves it to the front and leaves the rest as they were: entries 2, 0, 1. Entry
// 3 is option 4, which is disabled and is not tried.
TEST_F(BootMenuTest, TheChosenEntryBootsFirstThenTheOtherEnabledOnesInListOrder) {
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  ASSERT_EQ(gBootMenuEntryCount, 4u);
  const std::vector<uint16_t> entries = EntryOptions();
  ASSERT_EQ(entries.back(), 4) << "the disabled option is entry 3";
  SetBootMenuChoice(2);

  BootFromBootMenu();

  EXPECT_THAT(StartedOptions(), ElementsAre(entries[2], entries[0], entries[1]));
}

TEST_F(BootMenuTest, AStaleOrUnreadableBootNowCountNeverListsMoreThanTheBootList) {
  struct CASE {
    std::vector<uint8_t> stored;  // one byte: unreadable as a count
    uint32_t listed;
  };
  // The menu's own write of the count fails, so what it reads back is what was there before.
  firmware().variables().Protect(u"BootNowCount", kBootNowCountVariableGuid);
  // The two bytes are a little-endian count. 9 and 0xFFFF are cut to the 4 options in the list, 3
  // is taken as it is, and the one-byte value falls back to 2 entries.
  for (const CASE& c : {CASE{{7}, 2}, CASE{{9, 0}, 4}, CASE{{0xFF, 0xFF}, 4}, CASE{{3, 0}, 3}}) {
    firmware().variables().Put(u"BootNowCount", kBootNowCountVariableGuid, 2, c.stored);
    ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
    EXPECT_EQ(gBootMenuEntryCount, c.listed);
  }
}

// After Esc the boot follows BootOrder, 3, 1, 2, not the order of the menu's list. Option 4 is
// stored inactive and is left out.
TEST_F(BootMenuTest, EscBootsInBootOrderAndClearsTheBootFlow) {
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  // Any value other than the normal flow will do here; it shows that Esc resets both the global
  // and the stored four-byte variable.
  gBootFlow = 6;
  gMenuResult = EFI_ABORTED;

  EXPECT_EQ(ShowBootMenuPopup(), EFI_ABORTED);
  EXPECT_EQ(gBootFlow, kNormalBootFlow);
  const auto* flow = firmware().variables().Find(u"BootFlow", kBootFlowVariableGuid);
  ASSERT_NE(flow, nullptr);
  EXPECT_THAT(flow->data, ElementsAre(0, 0, 0, 0));

  BootFromBootMenu();
  EXPECT_THAT(StartedOptions(), ElementsAre(3, 1, 2));
}

TEST_F(BootMenuTest, ThePopupHidesTheDisabledEntryAndEnterSetupBootsNothing) {
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  // The menu has the four entries at 0 to 3 and "Enter Setup" after them at 4. A hidden entry
  // keeps its place, so a selection is still an index into the list.
  gMenuSelection = 4;

  EXPECT_EQ(ShowBootMenuPopup(), EFI_SUCCESS);
  ASSERT_EQ(gMenuTokens.size(), 5u);
  EXPECT_EQ(gMenuTokens[3], 1) << "the disabled entry is hidden";
  EXPECT_NE(gMenuTokens[0], 1);
  EXPECT_EQ(gMenuTokens[4], kStrEnterSetup);
  EXPECT_TRUE(PostStatus().enter_setup);

  BootFromBootMenu();
  EXPECT_TRUE(firmware().images().Starts().empty());
}

TEST_F(BootMenuTest, APopupChoiceBecomesTheChosenEntry) {
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  gMenuSelection = 1;
  // Selection 1 is below the entry count of 4, so it becomes the choice and does not ask for
  // setup.
  EXPECT_EQ(ShowBootMenuPopup(), EFI_SUCCESS);
  EXPECT_EQ(gBootMenuChoice, 1);
  EXPECT_FALSE(PostStatus().enter_setup);
}

}  // namespace

namespace {

constexpr UINTN kBbsBorderColumn = 50;
constexpr UINTN kBbsTopBorderRow = 9;
constexpr UINTN kBbsBottomBorderRow = 18;  // below the eight rows shown
constexpr CHAR16 kBorderLine = u'\u2500';
constexpr CHAR16 kMoreAbove = u'\u25b2';
constexpr CHAR16 kMoreBelow = u'\u25bc';

// Ten entries for the text popup, which shows eight at a time.
class BbsPopup : public BootMenuTest {
 protected:
  void SetUp() override {
    BootMenuTest::SetUp();
    // Each entry points into `names_`, so the names must live as long as the entries. An array of
    // 8 leaves room for 7 characters and the terminator.
    for (uint16_t i = 0; i < kEntries; ++i) entries_[i] = {names_[i], i};
    gBootMenuEntries = entries_;
    gBootMenuEntryCount = kEntries;
  }
  void TearDown() override {
    // The globals would otherwise point into this fixture after it is gone, so they are cleared
    // before the base teardown runs.
    gBootMenuEntries = nullptr;
    gBootMenuEntryCount = 0;
    BootMenuTest::TearDown();
  }
  CHAR16 Shown(UINTN column, UINTN row) {
    // Reads the popup's last drawn frame, which is still in the buffer after the popup returns.
    return gScreenBuffer->characters[CellIndex(column, row)];
  }

  static constexpr uint16_t kEntries = 10;
  CHAR16 names_[kEntries][8] = {u"Zero", u"One", u"Two",   u"Three", u"Four",
                                u"Five", u"Six", u"Seven", u"Eight", u"Nine"};
  BOOT_MENU_ENTRY entries_[kEntries] = {};
};

// Eight of ten entries fit, so the view can start at entry 0, 1 or 2, and the three cases cover
// each start. After 8 presses entries 1 to 8 are shown, with one hidden on either side, so both
// arrows appear.
TEST_F(BbsPopup, TheBorderMarksEntriesAboveAndBelowAndKeepsItsLineElsewhere) {
  struct CASE {
    int downs;
    CHAR16 top;
    CHAR16 bottom;
  };
  for (const CASE& c : {CASE{0, kBorderLine, kMoreBelow}, CASE{8, kMoreAbove, kMoreBelow},
                        CASE{9, kMoreAbove, kBorderLine}}) {
    // The keys are queued before the call because the popup does not return until it has read
    // Enter.
    for (int i = 0; i < c.downs; ++i) Press(Key::Scan(SCAN_DOWN));
    Press(Key::Enter());
    ShowBbsBootMenu();
    EXPECT_EQ(gBootMenuChoice, c.downs);
    EXPECT_EQ(Shown(kBbsBorderColumn, kBbsTopBorderRow), c.top) << c.downs << " down";
    EXPECT_EQ(Shown(kBbsBorderColumn, kBbsBottomBorderRow), c.bottom) << c.downs << " down";
  }
}

// A keyboard that reports errors for its first second, then works.
FakeFirmware* gFailingKeyboardFirmware = nullptr;
EFI_INPUT_READ_KEY gWorkingRead = nullptr;
int gFailedReads = 0;

EFI_STATUS EFIAPI ReadFromFailingKeyboard(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in, EFI_INPUT_KEY* key) {
  constexpr int kSpinLimit = 1000;
  // The clock is tested first, so reads after the first second are not counted as failures. The
  // limit ends a popup that polls without letting time pass: after 999 errors the working read
  // takes over, and the test fails on its count instead of hanging.
  if (gFailingKeyboardFirmware->events().NowNanoseconds() < 1'000'000'000 &&
      ++gFailedReads < kSpinLimit) {
    return EFI_DEVICE_ERROR;
  }
  return gWorkingRead(in, key);
}

TEST_F(BbsPopup, AFailingKeyboardIsWaitedOnNotPolledInALoop) {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in = SystemTable()->con_in;
  gFailingKeyboardFirmware = &firmware();
  gWorkingRead = in->read_key_stroke;
  in->read_key_stroke = ReadFromFailingKeyboard;
  PressLater(1000, Key::Scan(SCAN_DOWN));
  PressLater(1100, Key::Enter());
  ShowBbsBootMenu();
  // The protocol belongs to the fake console, so its own read function is put back before the
  // checks and the teardown.
  in->read_key_stroke = gWorkingRead;
  EXPECT_LT(gFailedReads, 10);
  EXPECT_EQ(gBootMenuChoice, 1);
}

}  // namespace

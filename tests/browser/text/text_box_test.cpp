// The text-mode boxes as a calling driver and the person at the keyboard meet them: what the
// console shows, cell by cell, and what the calls return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/string_display_width.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_string.h"
#include "browser/text/popup_edit_control.h"
#include "browser/text/popup_text_edit.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_boxes.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/timer_object.h"
#include "tests/fake/bound_protocol.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/key_code_over_console.h"
#include "uefi/key_code.h"

namespace {

constexpr EFI_GUID kTestPackageListGuid = {
    0x2C8E41A7, 0x6B3D, 0x4F95, {0x8A, 0x12, 0x7E, 0x4D, 0x90, 0xB3, 0x5C, 0x61}};

enum TEST_TOKEN : uint16_t {
  kMenuTitle = 300,
  kFirst = 301,
  kSecond = 302,
  kThird = 303,
  kEntryTitle = 310,
  kCodeLabel = 311,
  kSecretLabel = 312,
};

constexpr uint8_t kWhiteOnBlue = 0x1F;
constexpr uint64_t kKeyGapMilliseconds = 200;

class TextBoxTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    STRING_PACKAGE strings;
    strings.language = "en-US";
    strings.strings = {{56, u"Ok"},
                       {57, u"Cancel"},
                       {58, u"Yes"},
                       {59, u"No"},
                       {118, u"Progress"},
                       {119, u"Working"},
                       {kMenuTitle, u"Boot"},
                       {kFirst, u"Disk"},
                       {kSecond, u"Network"},
                       {kThird, u"Shell"},
                       {kEntryTitle, u"Unlock"},
                       {kCodeLabel, u"Code"},
                       {kSecretLabel, u"Secret"}};
    const std::vector<uint8_t> list =
        BuildPackageList(kTestPackageListGuid, {BuildStringPackage(strings)});
    ASSERT_EQ(gHiiDatabase->new_package_list(
                  gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  firmware().DriverImage(), &gEngineHiiHandle),
              EFI_SUCCESS);
    std::strcpy(gPlatformLanguage, "en-US");
    key_code_ = std::make_unique<KeyCodeOverConsole>(firmware().console());
    firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                   kKeyCodeProtocolGuid, key_code());
    ASSERT_EQ(SelectConsoleMode(), EFI_SUCCESS);
    ASSERT_EQ(InitScreenBuffers(), EFI_SUCCESS);
  }

  // The person types one key after another, as a person does: never two in one burst.
  void Type(const std::vector<EFI_KEY_DATA>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) PressLater((i + 1) * kKeyGapMilliseconds, keys[i]);
  }
  static EFI_KEY_DATA Scan(uint16_t scan) { return Key::Scan(scan); }

  KEY_CODE_PROTOCOL* key_code() { return key_code_->Protocol(); }
  FakeConsole& screen() { return firmware().console(); }
  // The row of the console whose text contains `text`, or -1.
  int RowShowing(const std::u16string& text) {
    for (size_t row = 0; row < screen().Rows(); ++row) {
      if (screen().RowText(row).find(text) != std::u16string::npos) return static_cast<int>(row);
    }
    return -1;
  }
  size_t ColumnOf(int row, const std::u16string& text) {
    return screen().RowText(static_cast<size_t>(row)).find(text);
  }
  bool LogShows(const std::u16string& text) {
    for (const std::u16string& written : screen().OutputLog()) {
      if (written.find(text) != std::u16string::npos) return true;
    }
    return false;
  }
  // What the text layer keeps for the whole boot (the images and the width cache) aside.
  void ExpectBoxesLeftNothing() {
    FreeScreenBuffers();
    FreeGlyphWidthCache();
    ExpectNothingLeaked();
    InitScreenBuffers();
  }

 private:
  std::unique_ptr<KeyCodeOverConsole> key_code_;
};

TEST_F(TextBoxTest, YesNoBoxAnswersByKeyAndStaysCentredWhiteOnBlue) {
  struct CASE {
    std::vector<EFI_KEY_DATA> keys;
    uint8_t choice;
  };
  const CASE cases[] = {
      {{Key::Enter()}, 0},
      {{Scan(SCAN_RIGHT), Key::Enter()}, 1},
      {{Key::Escape()}, 1},
  };
  for (const CASE& answer : cases) {
    Type(answer.keys);
    uint8_t choice = 0xAA;
    ASSERT_EQ(ShowTextMessage(u"Confirm", u"Proceed?", kMessageBoxYesNo, &choice), EFI_SUCCESS);
    EXPECT_EQ(choice, answer.choice);
  }
  const int row = RowShowing(u"Yes");
  ASSERT_GE(row, 0);
  EXPECT_NE(ColumnOf(row, u"No"), std::u16string::npos);
  const int title_row = RowShowing(u" Confirm ");
  ASSERT_GE(title_row, 0);
  // The box's top-left corner, and its body in the box colours.
  const size_t left = ColumnOf(title_row, u"\u250C");
  EXPECT_EQ(screen().Cell(left + 1, title_row + 1).attribute, kWhiteOnBlue);
  const size_t right = screen().RowText(title_row).find(u'\u2510');
  EXPECT_EQ(left + (right - left + 1) / 2, screen().Columns() / 2);
  ExpectBoxesLeftNothing();
}

TEST_F(TextBoxTest, LongMessageWrapsInABoxFortyFiveWide) {
  const std::u16string message(u"The quick brown fox jumps over the lazy dog again and again ok");
  ASSERT_EQ(message.size(), 62u);
  Type({Key::Enter()});
  uint8_t choice = 0;
  ASSERT_EQ(ShowTextMessage(u"Notice", message.c_str(), kMessageBoxOk, &choice), EFI_SUCCESS);
  const int title_row = RowShowing(u" Notice ");
  ASSERT_GE(title_row, 0);
  const std::u16string top = screen().RowText(title_row);
  const size_t left = top.find(u'\u250C');
  const size_t right = top.find(u'\u2510');
  EXPECT_EQ(right - left + 1, kMaxMessageBoxWidth);
  EXPECT_EQ(left, (screen().Columns() - kMaxMessageBoxWidth) / 2);
  EXPECT_GE(RowShowing(u"The quick brown fox"), title_row + 1);
  EXPECT_GT(RowShowing(u"again ok"), RowShowing(u"The quick brown fox"));
}

TEST_F(TextBoxTest, AcceptedKeyEndsTheBoxWithoutAChoice) {
  const POST_BOX_KEY keys[] = {{SCAN_F1, 0, 0}};
  Type({Scan(SCAN_F1)});
  UINTN choice = 77;
  POST_BOX_KEY pressed = {};
  EXPECT_EQ(ShowTextMessageBox(u"Help", u"Press F1", nullptr, 0, kMessageBoxOk, nullptr, 0, keys, 1,
                               &choice, &pressed),
            EFI_SUCCESS);
  EXPECT_EQ(choice, 77u);
  EXPECT_EQ(pressed.scan_code, SCAN_F1);

  const uint16_t options[] = {kFirst, kSecond, kThird, kFirst, kSecond};
  EXPECT_EQ(ShowTextMessageBox(u"Pick", u"Which?", nullptr, 0, kMessageBoxCustom, options, 5,
                               nullptr, 0, &choice, nullptr),
            EFI_UNSUPPORTED);
  EXPECT_EQ(ShowTextMessageBox(u"Pick", u"Which?", nullptr, 0, kMessageBoxCustom, nullptr, 0,
                               nullptr, 0, &choice, nullptr),
            EFI_INVALID_PARAMETER);
}

TEST_F(TextBoxTest, BoxEndsWithAnErrorWhenNoKeysCanCome) {
  firmware().protocols().UninstallProtocolInterface(SystemTable()->console_in_handle,
                                                    &kKeyCodeProtocolGuid, key_code());
  UINTN choice = 0;
  EXPECT_EQ(ShowTextMessageBox(u"Stuck", u"Nobody answers", nullptr, 0, kMessageBoxOk, nullptr, 0,
                               nullptr, 0, &choice, nullptr),
            EFI_NOT_FOUND);
}

TEST_F(TextBoxTest, InfoBoxClosesAfterItsSecondsOfVirtualTime) {
  EFI_EVENT timer = nullptr;
  ASSERT_EQ(ShowTextInfoBox(u"Info", u"Saving settings", 3, &timer), EFI_SUCCESS);
  EXPECT_GE(RowShowing(u"Saving settings"), 0);
  ASSERT_NE(gInfoBox, nullptr);
  AdvanceTime(2900);
  EXPECT_NE(gInfoBox, nullptr);
  AdvanceTime(200);
  EXPECT_EQ(gInfoBox, nullptr);

  // A second box replaces the first; the first box's time no longer counts.
  ASSERT_EQ(ShowTextInfoBox(u"Info", u"First", 2, nullptr), EFI_SUCCESS);
  AdvanceTime(1000);
  ASSERT_EQ(ShowTextInfoBox(u"Info", u"Second", 5, nullptr), EFI_SUCCESS);
  AdvanceTime(1500);
  EXPECT_NE(gInfoBox, nullptr);
  EXPECT_GE(RowShowing(u"Second"), 0);
  AdvanceTime(4000);
  EXPECT_EQ(gInfoBox, nullptr);
  ExpectBoxesLeftNothing();
}

TEST_F(TextBoxTest, ProgressBoxFillsItsBarAndKeepsTheCallersLegend) {
  std::u16string legend = u"Please wait for the update to finish";
  void* box = nullptr;
  ASSERT_EQ(
      DrawTextProgressBox(kProgressCreate, u"Update", u"Writing", legend.c_str(), 0, &box, nullptr),
      EFI_SUCCESS);
  ASSERT_NE(box, nullptr);
  const auto* progress = static_cast<MESSAGE_BOX_CONTROL*>(box);
  const size_t bar_row = progress->box.control.row + progress->box.control.height - 2;
  auto blocks = [&] {
    const std::u16string row = screen().RowText(bar_row);
    return std::count(row.begin(), row.end(), u'\u2588');
  };
  ASSERT_EQ(progress->box.control.width, 44u);  // the legend's width and its margin
  ASSERT_EQ(DrawTextProgressBox(kProgressUpdate, nullptr, nullptr, nullptr, 50, &box, nullptr),
            EFI_SUCCESS);
  // 42 cells of room: a bar of 33 cells (33 divides 99), one block every 3 percent.
  EXPECT_EQ(blocks(), 17);
  ASSERT_EQ(
      DrawTextProgressBox(kProgressUpdate, nullptr, u"Verifying", nullptr, 150, &box, nullptr),
      EFI_SUCCESS);
  EXPECT_EQ(blocks(), 33);
  EXPECT_GE(RowShowing(u"100%"), 0);
  EXPECT_GE(RowShowing(u"Verifying"), 0);
  EXPECT_EQ(DrawTextProgressBox(kProgressClose, nullptr, nullptr, nullptr, 0, &box, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(legend, u"Please wait for the update to finish");
  void* none = nullptr;
  EXPECT_EQ(DrawTextProgressBox(kProgressClose, nullptr, nullptr, nullptr, 0, &none, nullptr),
            EFI_UNSUPPORTED);
  ExpectBoxesLeftNothing();
}

POST_MENU_ITEM MenuItem(uint16_t token, uint8_t kind) {
  POST_MENU_ITEM item = {};
  item.token = token;
  item.kind = kind;
  return item;
}

TEST_F(TextBoxTest, MenuSkipsDisabledItemsWrapsAndRestoresTheScreen) {
  POST_MENU_ITEM items[] = {MenuItem(kFirst, kMenuItemNormal), MenuItem(kSecond, kMenuItemDisabled),
                            MenuItem(kThird, kMenuItemNormal)};
  const std::u16string row_before = screen().RowText(12);
  struct CASE {
    std::vector<EFI_KEY_DATA> keys;
    EFI_STATUS status;
    UINTN selected;
  };
  const CASE cases[] = {
      {{Scan(SCAN_DOWN), Key::Enter()}, EFI_SUCCESS, 2},
      {{Scan(SCAN_UP), Scan(SCAN_UP), Key::Enter()}, EFI_SUCCESS, 0},
      {{Scan(SCAN_UP), Key::Escape()}, EFI_ABORTED, 2},
  };
  for (const CASE& run : cases) {
    Type(run.keys);
    UINTN selected = 0;
    EXPECT_EQ(ShowTextPopupMenu(nullptr, kMenuTitle, 0, items, 3, &selected), run.status);
    EXPECT_EQ(selected, run.selected);
    EXPECT_EQ(RowShowing(u"Network"), -1) << "the screen behind the menu is back";
  }
  EXPECT_TRUE(LogShows(u"Network"));
  EXPECT_EQ(screen().RowText(12), row_before);

  UINTN selected = 3;
  EXPECT_EQ(ShowTextPopupMenu(nullptr, kMenuTitle, 0, items, 3, &selected), EFI_INVALID_PARAMETER);
  POST_MENU_ITEM hidden[] = {MenuItem(kFirst, kMenuItemHidden)};
  selected = 0;
  EXPECT_EQ(ShowTextPopupMenu(nullptr, kMenuTitle, 0, hidden, 1, &selected), EFI_UNSUPPORTED);
  ExpectBoxesLeftNothing();
}

TEST_F(TextBoxTest, EntryBoxTakesOnlyItsClassAndMasksTheSecret) {
  CHAR16 code[5] = u"";
  CHAR16 secret[9] = u"";
  POST_ENTRY_FIELD fields[] = {
      {kCodeLabel, 4, kEntryDigits, 0, {}, code},
      {kSecretLabel, 8, kEntryAnyCharacter, 1, {}, secret},
  };
  Type({Key::Char(u'1'), Key::Char(u'a'), Key::Char(u'2'), Key::Enter(), Key::Char(u'x'),
        Key::Char(u'y'), Key::Enter()});
  ASSERT_EQ(ShowTextEntryBox(gEngineHiiHandle, kEntryTitle, fields, 2, nullptr), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(code), u"12");
  EXPECT_EQ(std::u16string(secret), u"xy");
  EXPECT_TRUE(LogShows(u"**"));
  EXPECT_FALSE(LogShows(u"xy"));
  EXPECT_TRUE(LogShows(u"Secret"));
  EXPECT_EQ(RowShowing(u"Secret"), -1) << "the screen behind the box is back";

  Type({Key::Char(u'9'), Key::Escape()});
  EXPECT_EQ(ShowTextEntryBox(gEngineHiiHandle, kEntryTitle, fields, 2, nullptr), EFI_ABORTED);
  EXPECT_EQ(std::u16string(code), u"12");
  EXPECT_EQ(std::u16string(secret), u"xy");
  ExpectBoxesLeftNothing();
}

}  // namespace

// The password control's popup: typed text comes back as a new copy, masked on the screen; Esc
// keeps the text the control had.
TEST_F(TextBoxTest, PopupEditReturnsTheTypedTextOrRefusesOnEscape) {
  TEXT_STRING_OPCODE question = MakeStringOpcode(kSecretLabel, 8);
  CONTROL_BASE control = {};
  control.record.hii_handle = kOwnPackageHandle;
  control.record.control_type = kControlPassword;
  control.record.flags = kRecordValid;
  control.record.question_opcode = reinterpret_cast<uint64_t>(&question);
  CHAR16* text = DuplicateString(u"");
  ASSERT_NE(text, nullptr);

  Type({Key::Char(u'p'), Key::Char(u'w'), Key::Enter()});
  ASSERT_EQ(EditTextInPopup(&control.object, 8, &text), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"pw");
  EXPECT_TRUE(LogShows(u"**"));
  EXPECT_FALSE(LogShows(u"pw"));

  Type({Key::Char(u'x'), Key::Escape()});
  EXPECT_EQ(EditTextInPopup(&control.object, 8, &text), EFI_UNSUPPORTED);
  EXPECT_EQ(std::u16string(text), u"pw");
  WipeAndFreeString(&text);
  ExpectBoxesLeftNothing();
}

// The keys that the firmware sends for lone modifiers leave the edit box's text alone, even
// when they carry a character; the same key without such a code is typed.
TEST_F(TextBoxTest, PopupEditDropsTheFirmwaresModifierKeys) {
  TEXT_STRING_OPCODE question = MakeStringOpcode(kSecretLabel, 8);
  CONTROL_RECORD record = {};
  record.hii_handle = kOwnPackageHandle;
  record.control_type = kControlString;
  record.flags = kRecordValid;
  record.question_opcode = reinterpret_cast<uint64_t>(&question);
  TextObjectPtr<POPUP_EDIT_CONTROL> edit;
  ASSERT_EQ(PopupEditCreate(edit.Slot()), EFI_SUCCESS);
  ASSERT_EQ(edit.base()->methods->initialize(edit.base(), &record), EFI_SUCCESS);

  TIMER_OBJECT action = {};
  action.methods = &gTimerObjectMethods;
  action.kind = kActionKindKey;
  for (const uint8_t code : {31, 103, 85, 0}) {
    action.data.key = {};
    action.data.key.unicode_char = u'x';
    action.data.key.firmware_bytes[kFirmwareKeyCodeByte] = code;
    EXPECT_EQ(edit.base()->methods->handle_action(edit.base(), &action), EFI_SUCCESS);
  }
  EXPECT_EQ(std::u16string(edit->text), u"x");
  edit.Reset();
  ExpectBoxesLeftNothing();
}

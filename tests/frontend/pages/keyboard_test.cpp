// The board's pages by keyboard alone: what a box shows after the focus left it is what the
// change list names and what a save stores; the date and time rows are reached and set; the help
// names every hot key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/engine/setup_data.h"
#include "frontend/change_list.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/ordered_list_value.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/save_summary.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/widgets/button.h"
#include "gui/widgets/edit_box.h"
#include "reference-board/forms/board_choices.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_variables.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/key_code.h"

namespace {

using testing::Contains;

CView* FocusedView() {
  return CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView();
}
using testing::Not;

class TypedValues : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }

  // The value node of the question on the shown page.
  static ITEM_NODE* ValueNode(ITEM_NODE* node, EFI_QUESTION_ID question) {
    for (; node != nullptr; node = node->next) {
      if (node->record != nullptr && node->record != kNoRecord &&
          node->record->kind == kItemSetup && node->record->code == kCodeControlValue &&
          node->record->data != nullptr &&
          static_cast<CONTROL_RECORD*>(node->record->data)->question_id == question) {
        return node;
      }
      if (ITEM_NODE* found = ValueNode(node->first_child, question)) return found;
    }
    return nullptr;
  }
  // Opens the page of that form and puts the focus into the question's box.
  static CEditBox* FocusBox(EFI_FORM_ID form, EFI_QUESTION_ID question) {
    PAGE_RECORD* page = FindPageRecord(form);
    if (page == nullptr) return nullptr;
    GoToPage(page->page_id);
    ITEM_NODE* node = ValueNode(gCurrentPageNode, question);
    if (node == nullptr) return nullptr;
    CApplication::GetInstance()->SetFocusView(NodeView(node));
    return static_cast<CEditBox*>(node->widget);
  }
  // One key a step: the key protocol hands over one key a pass.
  std::vector<std::function<void()>> Typing(const std::u16string& text) {
    std::vector<std::function<void()>> steps;
    for (char16_t character : text) steps.push_back([this, character] { Press(0, character); });
    return steps;
  }
  void SaveWithF10() {
    OnSaveExitKey();
    ASSERT_EQ(ShownWindow(), gSaveSummaryTree);
    ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
    ASSERT_NE(ok, nullptr);
    OnSaveSummaryOk(ok->record, 0);
  }
  std::vector<uint8_t> StoredSetup() { return Stored(kBoardSetupVariable, kSetupVariableGuid); }
};

struct TYPED_CASE {
  const char* name;
  EFI_FORM_ID form;
  EFI_QUESTION_ID question;
  std::u16string typed;
  uint16_t leave_scan_code;
  std::u16string shown;
  std::u16string listed;
  size_t offset;
  std::vector<uint8_t> stored;
  friend void PrintTo(const TYPED_CASE& c, std::ostream* out) { *out << c.name; }
};

class TypedValue : public TypedValues, public testing::WithParamInterface<TYPED_CASE> {};

TEST_P(TypedValue, ShownWhenLeftIsListedAndStoredInTheSameBase) {
  const TYPED_CASE& c = GetParam();
  CEditBox* box = nullptr;
  std::u16string shown;
  std::vector<std::u16string> listed;
  std::vector<std::function<void()>> steps = {[&] {
    box = FocusBox(c.form, c.question);
    ASSERT_NE(box, nullptr);
  }};
  for (auto& step : Typing(c.typed)) steps.push_back(step);
  steps.push_back([&] { Press(c.leave_scan_code); });
  steps.push_back([&] {
    // Esc asks whether to leave without saving; the question is left unanswered.
    if (ShownWindow() != gMainPagesRoot) ShowReturnTree();
    shown = box != nullptr && box->GetShownText() != nullptr ? box->GetShownText() : u"";
    listed = BuildChangeList();
    SaveWithF10();
  });
  RunSetup(steps);
  EXPECT_EQ(shown, c.shown);
  EXPECT_THAT(listed, Contains(c.listed));
  const std::vector<uint8_t> setup = StoredSetup();
  ASSERT_GE(setup.size(), c.offset + c.stored.size());
  EXPECT_EQ(
      std::vector<uint8_t>(setup.begin() + c.offset, setup.begin() + c.offset + c.stored.size()),
      c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TypedValue,
    testing::Values(
        // A decimal number typed over the "0" that stands for the board's own timing.
        TYPED_CASE{"CasLatency",
                   kDramTimingForm,
                   kCasLatencyQuestion,
                   u"16",
                   SCAN_DOWN,
                   u"16",
                   u"DRAM CAS# Latency [0]->[16]",
                   offsetof(BOARD_SETUP, cas_latency),
                   {16}},
        // A hexadecimal address: the box shows upper case, the list lower case.
        TYPED_CASE{"SerialPortAddress",
                   kOnboardDevicesForm,
                   kSerialAddressQuestion,
                   u"2f8",
                   SCAN_UP,
                   u"2F8",
                   u"Serial Port Address [3f8]->[2f8]",
                   offsetof(BOARD_SETUP, serial_port_address),
                   {0xF8, 0x02}},
        // A voltage typed into an empty box and left with Esc.
        TYPED_CASE{"Voltage",
                   kTuningForm,
                   kFirstRailQuestion + 1,
                   u"1.05",
                   SCAN_ESC,
                   u"1.05",
                   u"CPU System Agent Voltage []->[1.05]",
                   offsetof(BOARD_SETUP, rails) + sizeof(VOLTAGE_TEXT),
                   {'1', 0, '.', 0, '0', 0, '5', 0, 0, 0}}),
    [](const testing::TestParamInfo<TYPED_CASE>& info) { return std::string(info.param.name); });

// The Main page's time is reached with the arrow keys like every other row; Enter opens its
// editor, Up steps the hour and Enter sets the clock.
TEST_F(TypedValues, TheTimeIsReachedByKeysAndEnterSetsTheClock) {
  CView* time_box = nullptr;
  bool reached = false;
  std::vector<std::function<void()>> steps = {[&] {
    ITEM_NODE* node = ValueNode(gCurrentPageNode, kTimeQuestion);
    ASSERT_NE(node, nullptr);
    time_box = NodeView(node);
  }};
  // Down from the first row until the time's box has the focus.
  constexpr int kRowsAbove = 8;
  for (int i = 0; i < kRowsAbove; ++i) {
    steps.push_back([&] {
      if (FocusedView() == time_box) {
        reached = true;
      } else {
        Press(SCAN_DOWN);
      }
    });
  }
  steps.push_back([&] {
    ASSERT_TRUE(reached || FocusedView() == time_box);
    Press(0, u'\r');
  });
  steps.push_back([&] { Press(SCAN_UP); });
  steps.push_back([&] { Press(0, u'\r'); });
  steps.push_back([] {});
  const uint8_t hour_before = firmware().Now().hour;
  RunSetup(steps);
  EXPECT_EQ(firmware().Now().hour, (hour_before + 1) % 24);
}

// Tab walks the rows as Down does.
TEST_F(TypedValues, TabMovesTheFocusToTheNextRow) {
  CView* time_box = nullptr;
  CView* after_tab = nullptr;
  RunSetup({[&] {
              ITEM_NODE* date = ValueNode(gCurrentPageNode, kDateQuestion);
              ASSERT_NE(date, nullptr);
              time_box = NodeView(ValueNode(gCurrentPageNode, kTimeQuestion));
              CApplication::GetInstance()->SetFocusView(NodeView(date));
              Press(0, u'\t');
            },
            [&] { after_tab = FocusedView(); }});
  ASSERT_NE(time_box, nullptr);
  EXPECT_EQ(after_tab, time_box);
}

TEST_F(TypedValues, TheHelpNamesEveryHotKey) {
  std::vector<std::u16string> texts;
  RunSetup({[&] { Press(SCAN_F1); },
            [&] {
              texts = ShownTexts();
              Picture("general_help");
            }});
  std::u16string legend;
  for (const std::u16string& text : texts) {
    if (text.find(u"F10") != std::u16string::npos) legend = text;
  }
  for (const char16_t* key :
       {u"F1:", u"F2:", u"F3:", u"F5:", u"F6:", u"F7:", u"F8:", u"F10:", u"F12:", u"ESC:"}) {
    EXPECT_NE(legend.find(key), std::u16string::npos) << std::string(key, key + 3);
  }
}

}  // namespace

namespace {

// The row of the boot device classes shows their order; the class chosen from its list comes
// first, the others keep their order, the row and the change list show the new order and the
// save stores it.
TEST_F(TypedValues, TheDeviceClassChosenFromTheOrderComesFirstAndIsStored) {
  auto shown_order = [] {
    ITEM_NODE* node = ValueNode(gCurrentPageNode, kDeviceClassOrderQuestion);
    if (node == nullptr || node->widget == nullptr) return std::u16string();
    return std::u16string(static_cast<CButton*>(node->widget)->GetTextElement()->GetShownText());
  };
  std::u16string before;
  std::u16string after;
  std::vector<std::u16string> listed;
  RunSetup({[&] {
              PAGE_RECORD* page = FindPageRecord(kBootForm);
              ASSERT_NE(page, nullptr);
              GoToPage(page->page_id);
            },
            [&] {
              before = shown_order();
              ITEM_NODE* node = ValueNode(gCurrentPageNode, kDeviceClassOrderQuestion);
              ASSERT_NE(node, nullptr);
              // What choosing the third line of the row's list does.
              ASSERT_TRUE(PutFirstOfOrder(static_cast<CONTROL_RECORD*>(node->record->data), 2));
              RefreshCurrentPage();
            },
            [&] {
              after = shown_order();
              listed = BuildChangeList();
              SaveWithF10();
            }});
  EXPECT_EQ(before, u"Hard Drive, CD/DVD, USB Device, Network");
  EXPECT_EQ(after, u"USB Device, Hard Drive, CD/DVD, Network");
  // (A long line is cut at the list's width.)
  EXPECT_THAT(listed, Contains(u"Boot Device Class Order [Hard Drive, CD/DVD, USB Device, "
                               u"Network]->[USB Device, Hard Drive, CD/DVD,"));
  const std::vector<uint8_t> setup = StoredSetup();
  const size_t offset = offsetof(BOARD_SETUP, device_class_order);
  ASSERT_GE(setup.size(), offset + kDeviceClasses);
  EXPECT_EQ(std::vector<uint8_t>(setup.begin() + offset, setup.begin() + offset + kDeviceClasses),
            (std::vector<uint8_t>{kClassUsb, kClassHardDrive, kClassOptical, kClassNetwork}));
}

}  // namespace

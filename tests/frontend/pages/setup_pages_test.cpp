// The Advanced mode's pages on the fake firmware: a driver's forms, written with the IFR builder,
// become page trees with one row per control; a change goes into the engine's cache and the page
// follows it at once; ESC walks up the pages and asks before it leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/condition_lookup.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/language_list.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/run_time_options.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/confirm_dialog.h"
#include "frontend/date_time_fields.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/hardware_monitor_panel.h"
#include "frontend/pages/language_popup.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/save_summary.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/board_info.h"
#include "frontend/window_stack.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/view.h"
#include "gui/widgets/label.h"
#include "gui/widgets/option_selector.h"
#include "post/boot/boot_options.h"
#include "post/flow/post_flow.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/gui/gui_stage.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/ifr_builder.h"
#include "uefi/simple_text.h"
#include "uefi/unicode_collation.h"

namespace {

// These ids are shared by the IFR that the tests build and by the look-ups that follow, such as
// FindPage(kSubForm) or EqIdVal(kMode, 1). kRootForm has the highest form id but is declared first
// in each form set here: pages are numbered by the order of the forms and not by their ids.
constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_QUESTION_ID kMode = 1;
constexpr EFI_FORM_ID kRootForm = 9;
constexpr EFI_FORM_ID kMainForm = 1;
constexpr EFI_FORM_ID kSubForm = 2;

// Some of these values are repeated elsewhere as plain numbers: the form sets are built with 10 as
// their title, and LiveValueOf compares prompts with 30 and 35. A token that is renumbered has to
// be changed there too, and must stay clear of the monitor's tokens from 202 up.
enum Token : EFI_STRING_ID {
  kFormSetTitle = 10,  // a driver's top pages carry their form set's title
  kTitle = 20,
  kSubTitle = 21,
  kModePrompt = 30,
  kFanPrompt = 31,
  kPumpPrompt = 32,
  kHeading = 33,
  kRule = 34,
  kSpeed = 35,
  kSubmenu = 36,
  kModeHelp = 37,
  kBoostPrompt = 38,
  kOff = 40,
  kOn = 41,
  kResetPrompt = 42,
  kDash = 43,
  kLongRule = 44,
};

// Drives the pages from the IFR up to the screen. A test first parses a form set, with
// ParseForms() or with its own builder, then calls ShowMainPage(), which looks up the page records
// and builds the window. RowOf() and Choose() read main_page_, so they work only after that. The
// stage, the engine's page records and the global node trees are the state that these helpers
// share.
class SetupPages : public FormsFixture {
 protected:
  // Served as the driver's strings. kSubTitle and kSubmenu both read "Fans", so a check that
  // "Fans" is not on the screen covers the link's prompt and the sub page's title together.
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    std::map<EFI_STRING_ID, std::u16string> strings = {
        {kFormSetTitle, u"Hardware"},
        {kTitle, u"Fan controller"},
        {kSubTitle, u"Fans"},
        {kModePrompt, u"Mode"},
        {kFanPrompt, u"Fan curve"},
        {kPumpPrompt, u"Pump"},
        {kHeading, u"Cooling"},
        {kRule, u":--:"},
        {kSpeed, u"Speed"},
        {kSubmenu, u"Fans"},
        {kModeHelp, u"How the fans follow the temperature."},
        {kBoostPrompt, u"Fan boost"},
        {kOff, u"Off"},
        {kOn, u"On"},
        {kResetPrompt, u"Load Standard Defaults"},
        {kDash, u"-"},
        {kLongRule, u":--:-"}};
    AddMonitorStrings(&strings);
    return strings;
  }

  // The monitor panel's strings, served here as the driver's own package.
  static void AddMonitorStrings(std::map<EFI_STRING_ID, std::u16string>* strings) {
    // Eleven tokens get one and the same text. Counting "N/A" among the shown texts therefore
    // tells how many monitor values have no reading yet: 11 before a full cycle, 0 after it, and
    // fewer rows when the board asks for fewer.
    for (EFI_STRING_ID value : {202, 204, 206, 208, 210, 213, 216, 219, 222, 224, 226}) {
      (*strings)[value] = u"N/A";
    }
  }

  // Translates five of the driver's tokens and leaves the others, such as Pump or Speed, in the
  // first package alone. Tests that switch to French can look for these five texts.
  std::vector<STRING_PACKAGE> MoreStrings() const override {
    STRING_PACKAGE french;
    french.language = "fr-FR";
    french.strings = {{kFormSetTitle, u"Matériel"},
                      {kModePrompt, u"Mode de régulation"},
                      {kModeHelp, u"Comment les ventilateurs suivent la température."},
                      {kOff, u"Arrêt"},
                      {kOn, u"Marche"}};
    return {french};
  }

  // The root is still null when a test stopped before its frame was built, hence the check. The
  // widgets go before the base class takes down its own state; stage_, a member, outlives this
  // whole function and is destroyed with the fixture.
  void TearDown() override {
    if (gMainPagesRoot != nullptr) DestroyNodeWidgets(gMainPagesRoot);
    FormsFixture::TearDown();
  }

  // Form 1 (after an empty first form): a heading, a rule, Mode, then Fan curve and Fan boost that
  // one suppress-if hides while Mode is 1, Pump that a gray-out-if greys while Mode is 1, a numeric
  // and a link to form 2, which holds one checkbox.
  void ParseForms() {
    // The builder nests by scope: an opcode that opens one stays open until its End(). The calls
    // below therefore follow the shape of the page, and a control's position in them decides its
    // index: the heading is 0, the rule 1 and Mode 2, which is the index the tests pass to
    // Control().
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    // Page numbers 0 and 1 stand for "no parent" and the root: the first form takes 1.
    b.Form(kRootForm, kTitle);
    b.End();
    b.Form(kMainForm, kTitle);
    b.Subtitle(kHeading);
    b.Text(kRule);
    // The questions of this form set share out the store's 16 bytes without overlap: Mode has byte
    // 0, Fan curve 1, Pump 2, the sub page's check box 3, Speed bytes 4 and 5, and Fan boost 6.
    // Setting store_[0] to 1 before the parse thus turns Mode on and touches nothing else.
    b.OneOf({.prompt = kModePrompt,
             .help = kModeHelp,
             .id = kMode,
             .var_store_id = kStore,
             .var_store_info = 0},
            EFI_IFR_NUMERIC_SIZE_1)
        .Option(kOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .Option(kOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .End();
    b.SuppressIf().EqIdVal(kMode, 1);
    b.Checkbox({.prompt = kFanPrompt, .id = 2, .var_store_id = kStore, .var_store_info = 1}).End();
    b.Checkbox({.prompt = kBoostPrompt, .id = 7, .var_store_id = kStore, .var_store_info = 6})
        .End();
    // Closes the suppress-if; the two check boxes have closed their own scopes already. Without
    // this End() the gray-out-if would sit inside the suppress-if, and Pump would vanish with Mode
    // at 1 where the tests expect it greyed.
    b.End();
    b.GrayOutIf().EqIdVal(kMode, 1);
    b.Checkbox({.prompt = kPumpPrompt, .id = 3, .var_store_id = kStore, .var_store_info = 2}).End();
    b.End();
    b.Numeric({.prompt = kSpeed, .id = 4, .var_store_id = kStore, .var_store_info = 4},
              EFI_IFR_NUMERIC_SIZE_2, {0, 100, 5})
        .End();
    b.Ref({.prompt = kSubmenu, .id = 5}, kSubForm);
    b.End();
    b.Form(kSubForm, kSubTitle);
    b.Checkbox({.prompt = kFanPrompt, .id = 6, .var_store_id = kStore, .var_store_info = 3}).End();
    b.End();
    b.End();
    Parse(b.Build());
  }

  // A list that the product fills in: the store that counts its entries, the hidden question
  // that carries that store, and the entry that the list's link stands for (the template by
  // default, which the list's entries are cloned from).
  struct LIST_STORE {
    // The same GUID has to stand in a record of gSetupTables.variable_keyed_list: that record
    // tells which kind of list the store counts, and the test sets it up separately from the form
    // set.
    EFI_GUID guid;
    EFI_VARSTORE_ID id;
    const char* name;
    EFI_QUESTION_ID carrier;
    uint16_t entry = kDynamicTemplateValue;
  };
  // Form 1 holds, for each list, its carrier and its link to the empty form 2.
  static std::vector<uint8_t> ListForms(std::initializer_list<LIST_STORE> lists) {
    // Builds the package without parsing it, so that the caller decides when Parse() runs. The sub
    // form stays empty because the links need a target and the tests look at the links alone.
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    // Two bytes hold the list's count, the same width as the carrier question below, whose range
    // goes up to 0xFFFF. The store ids must differ from kStore and from one another.
    for (const LIST_STORE& list : lists) b.VarStore(list.guid, list.id, 2, list.name);
    b.Form(kRootForm, kTitle);
    b.End();
    b.Form(kMainForm, kTitle);
    for (const LIST_STORE& list : lists) {
      // A constant true keeps the carrier off the page for good. It is needed all the same: an
      // EqIdVal condition names a question and not a store, so this question is what leads from
      // the link's condition to the list's store.
      b.SuppressIf().Op(EFI_IFR_TRUE_OP);
      b.Numeric({.prompt = kSpeed, .id = list.carrier, .var_store_id = list.id},
                EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1})
          .End();
      b.End();
      // The comparison says which entry the link stands for. With the default value the link is
      // the list's template; with 0, as DynamicEntries uses it, it is the link of the first entry.
      // The link has no question id of its own, so it can be recognized by this condition only.
      b.SuppressIf().EqIdVal(list.carrier, list.entry);
      b.Ref({.prompt = kSubmenu}, kSubForm);
      b.End();
    }
    b.End();
    b.Form(kSubForm, kSubTitle);
    b.End();
    b.End();
    return b.Build();
  }

  // The Advanced mode's frame with the page of form 1 built into it, on a screen.
  void ShowMainPage(EFI_FORM_ID main_form = kMainForm) {
    // A failed ASSERT in a helper leaves the helper and not the test, as gtest defines it. The
    // test body would go on with whatever was set up until then, so the first ASSERT reported is
    // the one to look at.
    ASSERT_TRUE(stage_.Start(&firmware()));
    BuildConfirmDialog();
    ASSERT_EQ(BuildAdvancedFrame(), EFI_SUCCESS);
    BuildAdvancedTabs();
    BuildHardwareMonitorPanel();
    // The page records come from the parse, so the form set must have been parsed by now.
    // sub_page_ is allowed to be null, since several tests build no form 2; the main page is
    // required, because its number is used right below.
    main_page_ = FindPage(main_form);
    sub_page_ = FindPage(kSubForm);
    ASSERT_NE(main_page_, nullptr);
    BuildSetupPages(main_page_->page_id, main_page_->page_id + 1);
    SetReturnWindow(gMainPagesRoot, ReturnFocus());
    ShowNodeTree(gMainPagesRoot, nullptr);
    GoToPage(main_page_->page_id);
    stage_.Pass();
  }

  // Walks the page records by index until the engine has no more of them, so it ends without
  // knowing their number. A record whose package handle is 0 is passed over even when its form id
  // fits. The result is null when the form was not parsed.
  static PAGE_RECORD* FindPage(EFI_FORM_ID form) {
    for (UINTN index = 0;; ++index) {
      PAGE_RECORD* page = nullptr;
      if (GetPageRecord(index, &page) != EFI_SUCCESS) return nullptr;
      if (page->form_id == form && page->hii_handle != 0) return page;
    }
  }

  // The rows of the page's body in order.
  static std::vector<ITEM_NODE*> Rows(ITEM_NODE* page_node) {
    // Includes the rows that are hidden at the moment: once Mode hides Fan curve, its row is still
    // found here and its state can be checked. A page without a control container gives an empty
    // vector.
    std::vector<ITEM_NODE*> rows;
    ITEM_NODE* body = FindControlContainer(page_node);
    for (ITEM_NODE* row = body != nullptr ? body->first_child : nullptr; row; row = row->next) {
      rows.push_back(row);
    }
    return rows;
  }

  // The row of the control with that prompt.
  ITEM_NODE* RowOf(EFI_STRING_ID prompt) {
    // Looks at the main page only and gives the first match, which matters where several controls
    // share a prompt. A row may have no control behind it, so the data pointer is checked before
    // the prompt is read.
    for (ITEM_NODE* row : Rows(FindPageNode(main_page_->page_id))) {
      const auto* control = static_cast<const CONTROL_RECORD*>(row->record->data);
      if (control != nullptr && control->prompt_token == prompt) return row;
    }
    return nullptr;
  }

  // Finds the value by its item code, because its position among the children is not fixed: on the
  // tuning page the live readings stand between title and value. The row itself must not be null.
  // Null comes back for a row that is its title alone, such as a heading, a link or a reset
  // button.
  static ITEM_NODE* ValueOf(ITEM_NODE* row) {
    for (ITEM_NODE* child = row->first_child; child != nullptr; child = child->next) {
      if (child->record->code == kCodeControlValue) return child;
    }
    return nullptr;
  }

  // Does what the value's widget would do when the user picks an option: the record's address
  // identifies the item, and the option travels by pointer as the event's data. In the forms that
  // use it the position of an option and its value are the same number, 0 for Off and 1 for On.
  // The pass afterwards lets the screen follow before the test looks at it.
  void Choose(EFI_STRING_ID prompt, int32_t option) {
    ITEM_NODE* value = ValueOf(RowOf(prompt));
    ASSERT_NE(value, nullptr);
    WIDGET_EVENT event = {kEventActivated};
    HandleItemEvent(reinterpret_cast<uint64_t>(value->record), &event, &option);
    stage_.Pass();
  }

  // Both page pointers are null until ShowMainPage() fills them, and they point at the engine's
  // own records, which the fixture does not free.
  GuiStage stage_;
  PAGE_RECORD* main_page_ = nullptr;
  PAGE_RECORD* sub_page_ = nullptr;
};

// Compares the built rows with a table by position: the row's style, the title's style and widget,
// and the value's widget. A control kind that is given another widget shows up here first, with
// its index from SCOPED_TRACE.
TEST_F(SetupPages, EveryControlKindBecomesItsRow) {
  ParseForms();
  ShowMainPage();
  struct ROW {
    int32_t row_view;
    int32_t title_view;
    int32_t title_widget;
    int32_t value_widget;  // 0: no value
  };
  // Eight entries for eight controls: the suppress-if and gray-out-if scopes add no rows of their
  // own. The three equal check-box lines are Fan curve, Fan boost and Pump, in the order in which
  // ParseForms() declares them. A control added there needs a line at the same place here.
  const std::vector<ROW> expected = {
      {kStyleHeadingRow, kStyleSubtitle, kWidgetLabel, 0},
      {kStyleHeadingRow, kViewSeparatorTitle, kWidgetSeparatorLine, 0},
      {kStyleRow, kStyleOneOfTitle, kWidgetLabel, kWidgetOptionSelector},
      {kStyleRow, kStyleCheckBoxTitle, kWidgetLabel, kWidgetCheckBox},
      {kStyleRow, kStyleCheckBoxTitle, kWidgetLabel, kWidgetCheckBox},
      {kStyleRow, kStyleCheckBoxTitle, kWidgetLabel, kWidgetCheckBox},
      {kStyleRow, kStylePlainTitle, kWidgetLabel, kWidgetEditBox},
      {kStyleSubmenuRow, kStyleButtonTitle, kWidgetButton, 0},
  };
  const std::vector<ITEM_NODE*> rows = Rows(FindPageNode(main_page_->page_id));
  // Has to be an ASSERT, because the loop indexes `expected` with positions taken from `rows`.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->view_id, expected[i].row_view);
    ASSERT_NE(rows[i]->first_child, nullptr);
    EXPECT_EQ(rows[i]->first_child->view_id, expected[i].title_view);
    EXPECT_EQ(rows[i]->first_child->type_code, expected[i].title_widget);
    ITEM_NODE* value = ValueOf(rows[i]);
    EXPECT_EQ(value != nullptr ? value->type_code : 0, expected[i].value_widget);
  }
  EXPECT_THAT(stage_.ShownTexts(),
              testing::IsSupersetOf(
                  {std::u16string(u"Cooling"), std::u16string(u"Mode"), std::u16string(u"Speed")}));
}

// Only a text that reads ":--:" and nothing more is a rule; a short text is read within its end.
TEST_F(SetupPages, OnlyATextOfTheRuleMarkIsARule) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kMainForm, kTitle);
  // One text ends before the mark's four characters, one is the mark itself and one runs on past
  // it. A comparison of the first four characters alone would take ":--:-" for a rule as well.
  for (EFI_STRING_ID text : {kDash, kRule, kLongRule}) b.Text(text);
  b.End();
  b.End();
  Parse(b.Build());
  ShowMainPage();
  std::vector<int32_t> titles;
  for (ITEM_NODE* row : Rows(FindPageNode(main_page_->page_id))) {
    titles.push_back(row->first_child->view_id);
  }
  EXPECT_THAT(titles, testing::ElementsAre(kStyleTextTitle, kViewSeparatorTitle, kStyleTextTitle));
  EXPECT_THAT(stage_.ShownTexts(),
              testing::IsSupersetOf({std::u16string(u"-"), std::u16string(u":--:-")}));
}

// A reset button's row, pressed by Enter and by a click on its title, loads its store's defaults
// into the cache, and the page shows them; the driver's store hears nothing until a save.
TEST_F(SetupPages, AResetButtonLoadsTheDefaultsIntoTheCache) {
  // Builds a form set of its own, since the reset button needs a question with a default. The
  // one-of comes first and the button last, and both positions count below: Control() reads index
  // 0, and the End key is expected to reach the button.
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kMainForm, kTitle);
  b.OneOf({.prompt = kModePrompt, .id = kMode, .var_store_id = kStore, .var_store_info = 0},
          EFI_IFR_NUMERIC_SIZE_1)
      .Option(kOff, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .Option(kOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  b.ResetButton(kResetPrompt, kModeHelp, EFI_HII_DEFAULT_CLASS_STANDARD);
  b.End();
  b.End();
  Parse(b.Build());
  // Runs after the parse, whose questions give the defaults, and before the button is pressed,
  // which loads from these caches.
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);  // as setup's entry builds them
  ShowMainPage();
  // A copy taken before the first choice. The comparison at the end of the test then covers both
  // choices and both resets at once.
  const std::vector<uint8_t> stored = store_;
  ITEM_NODE* reset = RowOf(kResetPrompt);
  ASSERT_NE(reset, nullptr);
  ASSERT_EQ(ValueOf(reset), nullptr) << "the row is its title alone";
  CView* title = NodeView(reset->first_child);
  ASSERT_NE(title, nullptr);
  // Reads Mode from the engine's cache and not from the screen. The start value 0xFF is neither of
  // the two options, so a read that leaves the variable alone cannot pass for Off.
  const auto mode = [&] {
    uint8_t value = 0xFF;
    EXPECT_EQ(GetSetupValue(Control(main_page_->page_id, 0)->variable_slot, 0, 1, &value, false),
              EFI_SUCCESS);
    return value;
  };

  // Mode has to leave its default first, or the reset would have nothing to change and the check
  // for 0 would pass without it. The same choice is made again before the click further down, for
  // the same reason.
  Choose(kModePrompt, 1);
  stage_.Press(SCAN_END);
  stage_.Pass();
  ASSERT_EQ(CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView(), title);
  stage_.Press(SCAN_NULL, u'\r');
  stage_.Pass();
  EXPECT_EQ(mode(), 0);
  EXPECT_THAT(stage_.ShownTexts(), testing::Contains(std::u16string(u"Off")));

  Choose(kModePrompt, 1);
  stage_.Pass();
  // Aims at the middle of the title in screen coordinates, so the click still lands on it when the
  // layout moves or its size changes.
  stage_.Click(title->GetScreenX() + title->GetWidth() / 2,
               title->GetScreenY() + title->GetHeight() / 2);
  stage_.Pass();
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(store_, stored);
}

// Follows one choice to its three effects: the cache takes the new value, the driver's store keeps
// the old bytes, and the rows that depend on Mode change their state at once.
TEST_F(SetupPages, AChoiceHidesAndGreysDependentRowsAndStaysInTheCache) {
  ParseForms();
  ShowMainPage();
  EXPECT_EQ(RowOf(kFanPrompt)->record->state, kItemNormal);
  EXPECT_EQ(RowOf(kPumpPrompt)->record->state, kItemNormal);
  const std::vector<uint8_t> stored = store_;

  Choose(kModePrompt, 1);

  uint8_t mode = 0;
  // Index 2 is Mode, after the heading and the rule. The last argument and the slot are the same
  // as in the reset test; what is read is one byte at offset 0, Mode's place in the store.
  ASSERT_EQ(GetSetupValue(Control(main_page_->page_id, 2)->variable_slot, 0, 1, &mode, false),
            EFI_SUCCESS);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(store_, stored);  // nothing reached the driver's store
  // The two conditions lead to different states: suppressed rows are hidden, greyed ones are
  // disabled but stay on the page. The row nodes exist in both cases, which is why RowOf() still
  // finds Fan curve.
  EXPECT_EQ(ValueOf(RowOf(kFanPrompt))->widget->GetState(), kWidgetHidden);
  EXPECT_EQ(ValueOf(RowOf(kPumpPrompt))->widget->GetState(), kWidgetDisabled);
  EXPECT_THAT(stage_.ShownTexts(), testing::Not(testing::Contains(std::u16string(u"Fan curve"))));
}

// Each shown row of the page starts where the shown row before it ends.
testing::AssertionResult RowsFollowEachOther(ITEM_NODE* page_node) {
  // Compares neighbours among the visible rows only; `previous` stays on the last shown row while
  // hidden ones are skipped. With a row at y 100 that is 30 high, the next shown row must be at
  // 130; if it is at 160, the failure reports a gap of 30. An overlap fails too, with a negative
  // number. A page with one shown row or none passes.
  ITEM_NODE* body = FindControlContainer(page_node);
  const CView* previous = nullptr;
  for (ITEM_NODE* row = body->first_child; row != nullptr; row = row->next) {
    const CView* view = NodeView(row);
    if (view == nullptr || !view->IsVisible()) continue;
    if (previous != nullptr &&
        view->GetScreenY() != previous->GetScreenY() + previous->GetHeight()) {
      return testing::AssertionFailure()
             << "a gap of " << view->GetScreenY() - previous->GetScreenY() - previous->GetHeight()
             << " above the row at y " << view->GetScreenY();
    }
    previous = view;
  }
  return testing::AssertionSuccess();
}

// Fan curve and Fan boost stand next to each other and hide together, so Pump, the next shown row,
// must move up to the y that Fan curve had. Going back to Off checks the other direction, that the
// rows make room again and do not overlap.
TEST_F(SetupPages, AHiddenRowLeavesNoGap) {
  ParseForms();
  ShowMainPage();
  ITEM_NODE* page = FindPageNode(main_page_->page_id);
  const int32_t fan_y = NodeView(RowOf(kFanPrompt))->GetScreenY();
  EXPECT_TRUE(RowsFollowEachOther(page));

  Choose(kModePrompt, 1);
  EXPECT_FALSE(NodeView(RowOf(kBoostPrompt))->IsVisible());
  EXPECT_EQ(NodeView(RowOf(kPumpPrompt))->GetScreenY(), fan_y);
  EXPECT_TRUE(RowsFollowEachOther(page));
  Choose(kModePrompt, 0);
  EXPECT_TRUE(RowsFollowEachOther(page));
}

TEST_F(SetupPages, ARowHiddenWhenThePageOpensLeavesNoGap) {
  // Written before the parse, so that Mode is 1 from the first build of the page and no change
  // event takes part. This is a different path from the test above, where the rows are laid out
  // first and hidden later.
  store_[0] = 1;  // Mode is On: the fan curve is hidden from the start
  ParseForms();
  ShowMainPage();
  EXPECT_FALSE(NodeView(RowOf(kFanPrompt))->IsVisible());
  EXPECT_FALSE(NodeView(RowOf(kBoostPrompt))->IsVisible());
  EXPECT_TRUE(RowsFollowEachOther(FindPageNode(main_page_->page_id)));
}

TEST_F(SetupPages, TheChecksThatANumberCarriesTakeNoRowSpace) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kMainForm, kTitle);
  // Both checks are nested inside the numeric, before its own End(), and both have a text of their
  // own. If either of them became a row, Pump would start lower than Speed's y plus its height,
  // which is what the last line measures.
  b.Numeric({.prompt = kSpeed, .id = 4, .var_store_id = kStore, .var_store_info = 4},
            EFI_IFR_NUMERIC_SIZE_2, {0, 100, 5})
      .NoSubmitIf(kModeHelp)
      .EqIdVal(4, 100)
      .End()
      .InconsistentIf(kModeHelp)
      .EqIdVal(4, 99)
      .End()
      .End();
  b.Checkbox({.prompt = kPumpPrompt, .id = 3, .var_store_id = kStore, .var_store_info = 2}).End();
  b.End();
  b.End();
  Parse(b.Build());
  ShowMainPage();
  const CView* speed = NodeView(RowOf(kSpeed));
  const CView* pump = NodeView(RowOf(kPumpPrompt));
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->GetScreenY(), speed->GetScreenY() + speed->GetHeight());
}

TEST_F(SetupPages, TheFocusedRowsHelpIsInTheHelpLine) {
  ParseForms();
  ShowMainPage();
  ITEM_NODE* mode = RowOf(kModePrompt);
  // The handler is called directly, first with 0 and then with 1: the first call puts the row's
  // help into the line and the second takes it out again. The pass after each call is needed
  // before the shown texts are read.
  ShowControlHelp(mode->record, 0);
  stage_.Pass();
  EXPECT_THAT(stage_.ShownTexts(),
              testing::Contains(std::u16string(u"How the fans follow the temperature.")));
  ShowControlHelp(mode->record, 1);
  stage_.Pass();
  EXPECT_THAT(
      stage_.ShownTexts(),
      testing::Not(testing::Contains(std::u16string(u"How the fans follow the temperature."))));
}

TEST_F(SetupPages, TheFramesLastModifiedButtonOpensTheLog) {
  constexpr int32_t kLastModifiedButton = 28713;
  ParseForms();
  ShowMainPage();
  // The button belongs to the frame and not to a page, so it is searched from the root of the main
  // pages by its id and clicked like a user would, through the pointer. No setting was changed
  // before, hence the text about no changes.
  const CView* button = NodeView(FindNodeByOwnId(gMainPagesRoot, kLastModifiedButton));
  ASSERT_NE(button, nullptr);
  stage_.Click(button->GetScreenX() + button->GetWidth() / 2,
               button->GetScreenY() + button->GetHeight() / 2);
  stage_.Pass();
  ASSERT_NE(gLastModifiedTree, nullptr);
  EXPECT_EQ(ShownWindow(), gLastModifiedTree);
  EXPECT_THAT(
      stage_.ShownTexts(),
      testing::Contains(std::u16string(u"You have not made any changes to the BIOS settings.")));
  // TearDown() destroys only the tree of the main pages, so the window that this test opened has
  // to be destroyed here.
  DestroyNodeWidgets(gLastModifiedTree);
}

TEST_F(SetupPages, AQuestionLeftWithEscapeGivesTheFocusBackToTheRow) {
  ParseForms();
  ShowMainPage();
  // The focus first moves on from where the page put it. Otherwise a dialog that sets the focus to
  // the page's first place on closing could not be told from one that gives it back to the row it
  // was taken from.
  stage_.Press(SCAN_DOWN);
  stage_.Pass();
  CFocusManager* focus = CPointerDispatcher::GetInstance()->GetFocusManager();
  CView* row = focus->GetFocusedView();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(NodeView(FindPageNode(main_page_->page_id))->Contains(row));

  // Opens a question over the pages without going through a button, so the row keeps the focus
  // until the dialog takes it. ESC answers it; both the window and the exact view that had the
  // focus must come back.
  ConfirmLoadPreviousValues();
  stage_.Pass();
  ASSERT_EQ(ShownWindow(), gConfirmDialog);
  stage_.Press(SCAN_ESC);
  stage_.Pass();
  EXPECT_EQ(ShownWindow(), gMainPagesRoot);
  EXPECT_EQ(focus->GetFocusedView(), row);
}

TEST_F(SetupPages, APageOf500RowsScrollsToKeepTheFocusedRowInView) {
  constexpr int kRows = 500;
  constexpr int kStoreBytes = 16;
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, kStoreBytes, "Cfg");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kMainForm, kTitle);
  for (int i = 0; i < kRows; ++i) {
    // The question ids are distinct, from 100 to 599, but the 500 boxes share the store's 16
    // bytes: the last one, i = 499, lies on byte 3. That is enough here, because the test moves
    // the focus and toggles nothing.
    b.Checkbox({.prompt = kFanPrompt,
                .id = static_cast<EFI_QUESTION_ID>(100 + i),
                .var_store_id = kStore,
                .var_store_info = static_cast<uint16_t>(i % kStoreBytes)})
        .End();
  }
  b.End();
  b.End();
  Parse(b.Build());
  ShowMainPage();
  const CView* area = NodeView(FindNodeByOwnId(gMainPagesRoot, kFramePageArea));
  ASSERT_NE(area, nullptr);
  CFocusManager* focus = CPointerDispatcher::GetInstance()->GetFocusManager();
  const CView* first = focus->GetFocusedView();
  ASSERT_NE(first, nullptr);

  int pressed = 0;
  // `pressed` is kept across the two stops, so they are positions and not distances: 250 presses
  // lead to the middle, and 249 more make 499, which takes the focus from the first row to the
  // last of 500.
  for (const int stop : {kRows / 2, kRows - 1}) {
    for (; pressed < stop; ++pressed) {
      stage_.Press(SCAN_DOWN);
      stage_.Pass();
    }
    stage_.Wait(1000);  // a scroll that animates ends
    const CView* row = focus->GetFocusedView();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, first) << "after " << stop << " presses";
    // Together the two checks demand that the whole row lies inside the page area, from its top
    // edge to its bottom edge. A row that is cut off at either end fails.
    EXPECT_GE(row->GetScreenY(), area->GetScreenY()) << "after " << stop << " presses";
    EXPECT_LE(row->GetScreenY() + row->GetHeight(), area->GetScreenY() + area->GetHeight())
        << "after " << stop << " presses";
  }
}

TEST_F(SetupPages, EscapeWalksUpFromASubPageAndAsksAtTheTop) {
  ParseForms();
  ShowMainPage();
  ASSERT_NE(sub_page_, nullptr);
  // No call in the test sets this parent: it follows from the link on the main form. The way up
  // with ESC depends on it, so it is checked before the keys are tried.
  ASSERT_EQ(sub_page_->parent_page, main_page_->page_id);
  GoToPage(sub_page_->page_id);
  stage_.Pass();
  EXPECT_EQ(gCurrentPageNode, FindPageNode(sub_page_->page_id));
  ITEM_RECORD* frame = gMainPagesRoot->record;  // the Advanced mode's root takes ESC
  WIDGET_EVENT escape = {kEventCancelled};

  // The same event is sent twice, and the page it arrives on decides the outcome. On the sub page
  // it goes to the parent and asks nothing; on the main page, where there is no page above to go
  // to, it opens the question about leaving without saving.
  HandleItemEvent(reinterpret_cast<uint64_t>(frame), &escape, nullptr);
  stage_.Pass();
  EXPECT_EQ(gCurrentPageNode, FindPageNode(main_page_->page_id));
  EXPECT_NE(ShownWindow(), gConfirmDialog);

  HandleItemEvent(reinterpret_cast<uint64_t>(frame), &escape, nullptr);
  stage_.Pass();
  EXPECT_EQ(ShownWindow(), gConfirmDialog);
  EXPECT_EQ(ConfirmDialogAction(), kActionExitWithoutSaving);
}

// The request takes the same way up as ESC, but at the top it asks for another action:
// kActionLeavePages here, kActionExitWithoutSaving for the key. The two must not be merged without
// changing one of the tests.
TEST_F(SetupPages, ADriversExitRequestLeavesTheSubPageOrAsks) {
  ParseForms();
  ShowMainPage();
  GoToPage(sub_page_->page_id);
  ExitCurrentForm(0);
  EXPECT_EQ(gCurrentPageIndex, main_page_->page_id);
  EXPECT_NE(ShownWindow(), gConfirmDialog);
  ExitCurrentForm(0);
  EXPECT_EQ(ShownWindow(), gConfirmDialog);
  EXPECT_EQ(ConfirmDialogAction(), kActionLeavePages);
}

// A page that lists the drivers' form sets: a carrier question of the list's store, and a link
// that a suppress-if marks as the list's template.
TEST_F(SetupPages, TheListOfDriverPagesShowsEachFormSetUnderItsOwnTitle) {
  // This GUID appears twice, as the list's store in the form set and in the keyed record below.
  // Both places have to agree, or the store is not recognized as a list of driver pages.
  constexpr EFI_GUID kDriverPagesGuid = {
      0x303DC81D, 0x7EF2, 0x4CDE, {0x9A, 0x44, 0x4D, 0x00, 0xE6, 0xE3, 0x99, 0x32}};
  // A second list of links, of rows that drivers hand over, follows on the same page, as on the
  // board: it is empty, and its links, like the first list's, have no question id.
  constexpr EFI_GUID kHandedRowsGuid = {
      0x6A3E04D1, 0x52C8, 0x4B7F, {0x8E, 0x19, 0xC4, 0x2B, 0x70, 0x5D, 0x91, 0xA6}};
  constexpr EFI_VARSTORE_ID kListStore = 6;
  constexpr EFI_VARSTORE_ID kHandedStore = 7;
  constexpr EFI_QUESTION_ID kCarrier = 8;
  constexpr EFI_QUESTION_ID kHandedCarrier = 10;
  // Neither list names an entry, so both links are templates. The carriers have ids of their own,
  // 8 and 10, since they are all that tells the two otherwise equal links apart.
  Parse(ListForms({{kDriverPagesGuid, kListStore, "DriverPages", kCarrier},
                   {kHandedRowsGuid, kHandedStore, "HandedRows", kHandedCarrier}}));
  // The setup data's record that makes the store a list of driver pages.
  struct KEYED_LIST {
    // The table is addressed by byte offsets from its own start: a count, then that many offsets,
    // then the records. All of it therefore has to lie in one object, with `list` as its first
    // member; records kept elsewhere could not be reached from the list's address.
    OFFSET_LIST list;
    uint32_t offsets[2];
    VARIABLE_KEYED_RECORD records[2];
  } keyed = {{2},
             {offsetof(KEYED_LIST, records),
              offsetof(KEYED_LIST, records) + sizeof(VARIABLE_KEYED_RECORD)},
             {}};
  keyed.records[0].guid = kDriverPagesGuid;
  keyed.records[0].code = kKeyedDriverPages;
  keyed.records[1].guid = kHandedRowsGuid;
  keyed.records[1].code = kKeyedDriverCallback;
  // Set before the pages are built, because building them is what fills the list. The global
  // points at a local variable of this test, so it has to be cleared again before the function
  // returns.
  gSetupTables.variable_keyed_list = &keyed.list;

  ShowMainPage();
  // Showing the page again rebuilds both lists in place.
  GoToPage(sub_page_->page_id);
  // Leaving and coming back goes through the rebuild of the lists. The count of one link below
  // thus also proves that the second build replaces the first clone and does not add another.
  GoToPage(main_page_->page_id);
  // The parsed form set is one driver's: one entry, titled by its first page, which now hangs
  // under the list's page, as newly announced form sets will; the template stays out of sight.
  std::vector<ITEM_NODE*> links;
  // Links are told by their title's widget, a button. That skips the other rows and leaves the
  // clones, plus the template if it had got a row, which the count would then show.
  for (ITEM_NODE* row : Rows(FindPageNode(main_page_->page_id))) {
    if (row->first_child != nullptr && row->first_child->type_code == kWidgetButton) {
      links.push_back(row);
    }
  }
  ASSERT_EQ(links.size(), 1u);
  const auto* clone = static_cast<const CONTROL_RECORD*>(links[0]->record->data);
  // The first form in the package is the form set's top page, and the clone must lead there. Its
  // parent was set by the list, so ESC from the driver's page comes back to the page with the
  // list.
  PAGE_RECORD* root = FindPage(kRootForm);
  EXPECT_EQ(clone->target_page_index, root->page_id);
  EXPECT_EQ(root->parent_page, main_page_->page_id);
  EXPECT_EQ(gDriverFormsPageIndex, main_page_->page_id);
  // The string comes back in a buffer that the caller has to free, which happens after the
  // comparison. The token is looked up in the driver's package, where the clone's prompt lives.
  CHAR16* prompt = GetHiiString(hii_, clone->prompt_token, nullptr);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(std::u16string(prompt), u"Hardware");  // the form set's title
  FreePoolBuffer(prompt);
  EXPECT_TRUE(NodeView(links[0])->IsVisible());
  // "Fans" is the prompt of both templates. If one of them were shown, or a clone had kept its
  // template's prompt, this text would be on the screen.
  EXPECT_THAT(stage_.ShownTexts(), testing::Not(testing::Contains(std::u16string(u"Fans"))));
  gSetupTables.variable_keyed_list = nullptr;
}

// Here the list's template is a question and not a link: the one-of is tied to the language list's
// carrier by the suppress-if around it. The check box after it is an ordinary row, there to show
// that the rest of the page is built as usual.
TEST_F(SetupPages, TheLanguageRowIsBuiltOnceWhenItsPageIsBuiltAgain) {
  constexpr EFI_GUID kLanguagesGuid = {
      0x2EF33934, 0x724F, 0x404C, {0x98, 0xBE, 0xF8, 0xAB, 0xDB, 0x70, 0x5B, 0x46}};
  constexpr EFI_VARSTORE_ID kListStore = 6;
  constexpr EFI_QUESTION_ID kCarrier = 8;
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11)
      .VarStore(kStoreGuid, kStore, 16, "Cfg")
      .VarStore(kLanguagesGuid, kListStore, 2, "PlatformLangCodes");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kMainForm, kTitle);
  b.SuppressIf().Op(EFI_IFR_TRUE_OP);
  b.Numeric({.prompt = kSpeed, .id = kCarrier, .var_store_id = kListStore}, EFI_IFR_NUMERIC_SIZE_2,
            {0, 0xFFFF, 1})
      .End();
  b.End();
  b.SuppressIf().EqIdVal(kCarrier, kDynamicTemplateValue);
  b.OneOf({.prompt = kModePrompt, .id = kMode, .var_store_id = kStore, .var_store_info = 0},
          EFI_IFR_NUMERIC_SIZE_2)
      .Option(kOff, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_16, 0)
      .End();
  b.End();
  b.Checkbox({.prompt = kPumpPrompt, .id = 3, .var_store_id = kStore, .var_store_info = 2}).End();
  b.End();
  b.End();
  Parse(b.Build());
  struct KEYED_LIST {
    OFFSET_LIST list;
    uint32_t offset;
    VARIABLE_KEYED_RECORD record;
  } keyed = {{1}, sizeof(OFFSET_LIST) + sizeof(uint32_t), {}};
  keyed.record.guid = kLanguagesGuid;
  keyed.record.code = kKeyedLanguages;
  gSetupTables.variable_keyed_list = &keyed.list;

  ShowMainPage();
  ITEM_NODE* page = FindPageNode(main_page_->page_id);
  // Counts rows by the one-of's question id, so a second copy of the row is noticed whatever its
  // prompt reads. A comparison result is added as 0 or 1.
  auto language_rows = [&] {
    int rows = 0;
    for (ITEM_NODE* row : Rows(page)) {
      const auto* control = static_cast<const CONTROL_RECORD*>(row->record->data);
      rows += control != nullptr && control->question_id == kMode;
    }
    return rows;
  };
  EXPECT_EQ(language_rows(), 1);
  EXPECT_TRUE(NodeView(RowOf(kPumpPrompt))->IsVisible());
  // Calls the rebuild directly on the same page node. `page` stays valid across it, as only what
  // lies under the page is built again, and language_rows() can go on using it.
  RebuildPageOnVisibility(page, main_page_);
  stage_.Pass();
  EXPECT_EQ(language_rows(), 1);
  gSetupTables.variable_keyed_list = nullptr;
}

// The board's dashboard: every value has a reading.
const CHAR16* ReadingOf(uint32_t value_index) {
  // The text lives in a static string, so the returned pointer stays valid after the call but its
  // content changes with the next one. Value 0 gives "reading a" and value 10 gives "reading k";
  // the common start is what the tests count.
  static std::u16string reading;
  reading = u"reading " + std::u16string(1, static_cast<char16_t>(u'a' + value_index));
  return reading.c_str();
}

TEST_F(SetupPages, TheMonitorShowsItsReadingsOnlyOnceAFullCycleWasRead) {
  ParseForms();
  // Has to come before ShowMainPage(), since the panel takes its strings through this handle when
  // it is built. With the driver's package behind it, the eleven tokens read "N/A".
  gEngineHiiHandle = hii_;  // the monitor's strings live in the driver's own package
  ShowMainPage();
  // Given only after the pages are up, so that the panel has to start without readings. The next
  // test sets it before they are built and expects the opposite first picture.
  gDashboardTextProvider = ReadingOf;
  auto readings = [&] {
    int shown = 0;
    for (const std::u16string& text : stage_.ShownTexts()) shown += text.starts_with(u"reading");
    return shown;
  };
  auto not_read = [&] {
    const std::vector<std::u16string> texts = stage_.ShownTexts();
    return std::count(texts.begin(), texts.end(), u"N/A");
  };
  EXPECT_EQ(not_read(), 11);
  // The window timer ticks once a second.
  for (int i = 0; i < 11; ++i) stage_.Wait(1000);
  // Eleven ticks have passed and the panel still shows what it began with, although a board with
  // readings is there. A panel that put each value on the screen as it is read would already fail
  // here.
  EXPECT_EQ(readings(), 0);
  EXPECT_EQ(not_read(), 11);

  // These two ticks make 13 in all, and with them the eleven readings are there together and no
  // "N/A" is left.
  stage_.Wait(1000);
  stage_.Wait(1000);
  EXPECT_EQ(readings(), 11);
  EXPECT_EQ(not_read(), 0);
}

// A board that has its readings when the pages are built shows them on the first picture.
TEST_F(SetupPages, TheMonitorShowsTheBoardsReadingsAsSoonAsItIsShown) {
  ParseForms();
  gEngineHiiHandle = hii_;
  gDashboardTextProvider = ReadingOf;
  ShowMainPage();
  const std::vector<std::u16string> texts = stage_.ShownTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::u16string& text) { return text.starts_with(u"reading"); }),
            11);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), u"N/A"), 0);
}

TEST_F(SetupPages, TheMonitorShowsAsManyRowsOfEachGroupAsTheBoardGives) {
  ParseForms();
  gEngineHiiHandle = hii_;
  // The whole structure is kept, and just three counts are changed, so the board's other functions
  // go on working. It is put back straight after ShowMainPage(), which shows that the counts
  // matter while the panel is built and not later.
  const BOARD_INFO_PROVIDERS board = gBoardInfoProviders;
  gBoardInfoProviders.monitor_cpu_rows = 2;
  gBoardInfoProviders.monitor_memory_rows = 3;
  gBoardInfoProviders.monitor_voltage_rows = 1;
  ShowMainPage();
  gBoardInfoProviders = board;
  const std::vector<std::u16string> texts = stage_.ShownTexts();
  // The sum of the three groups: 2 processor rows, 3 memory rows and 1 voltage row. No provider
  // gives readings, so each of the six shows "N/A" and can be counted by it.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), u"N/A"), 6);
}

// The monitor page's one-of that its driver answers for: the driver is asked again every three
// seconds, but not while the one-of's list is open (the highlight would jump back) nor while the
// pointer device is busy.
TEST_F(SetupPages, AMonitorOneOfWaitsWhileItsListIsOpenOrThePointerIsBusy) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kFormMonitor, kTitle);
  b.OneOf({.prompt = kModePrompt,
           .id = kMode,
           .var_store_id = kStore,
           .var_store_info = 0,
           .flags = EFI_IFR_FLAG_CALLBACK},
          EFI_IFR_NUMERIC_SIZE_1)
      .Option(kOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .Option(kOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  b.End();
  b.End();
  Parse(b.Build());
  ShowMainPage(kFormMonitor);
  // Takes the first row of the page directly, as the one-of is the form's only control. The check
  // that follows makes sure that the focus is on it, because the Enter key below is meant to open
  // its list.
  ITEM_NODE* value = ValueOf(FindControlContainer(FindPageNode(main_page_->page_id))->first_child);
  ASSERT_NE(value, nullptr);
  auto* selector = static_cast<COptionSelector*>(value->widget);
  ASSERT_EQ(CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView(),
            selector->GetView());
  const auto asked = [&] {
    // Counts the driver's calls for this question and this action only, so calls for anything else
    // do not disturb the numbers. The list of calls is never cleared here; wait() takes the
    // difference between two counts.
    return std::count_if(callbacks_.calls.begin(), callbacks_.calls.end(), [](const auto& call) {
      return call.action == EFI_BROWSER_ACTION_CHANGING && call.question == kMode;
    });
  };
  // With one request every three seconds, seven seconds contain at least two, at about 3 and 6,
  // wherever the first tick falls. That margin is why the test asks for two or more and not for an
  // exact number.
  constexpr int kSeconds = 7;
  const auto wait = [&] {
    const auto before = asked();
    for (int i = 0; i < kSeconds; ++i) stage_.Wait(1000);
    return asked() - before;
  };
  EXPECT_GE(wait(), 2);

  stage_.Press(SCAN_NULL, u'\r');
  stage_.Pass();
  ASSERT_TRUE(selector->IsPopupOpen());
  // The same seven seconds must bring no request at all while the list is open, and the list must
  // still be open afterwards. It is then closed with ESC, so that the next part looks at the busy
  // pointer by itself.
  EXPECT_EQ(wait(), 0);
  EXPECT_TRUE(selector->IsPopupOpen());
  stage_.Press(SCAN_ESC);
  stage_.Pass();
  ASSERT_FALSE(selector->IsPopupOpen());

  stage_.pointer_device().busy = true;
  EXPECT_EQ(wait(), 0);
  stage_.pointer_device().busy = false;
  // The requests have to start again once the pointer device is free. Without this line a timer
  // that stopped for good would pass the checks above.
  EXPECT_GE(wait(), 2);
}

TEST_F(SetupPages, AnotherLanguageIsWrittenAtOnceAndThePagesFollowIt) {
  // The language table holds plain pointers to these arrays, and the engine gets the table through
  // a global. Static storage keeps them valid for as long as the global may point at them, and the
  // arrays are writable because the entries take non-const pointers.
  static char french_ascii[] = "fr-FR";
  static CHAR16 french[] = u"fr-FR";
  static CHAR16 french_name[] = u"Français";
  static char english_ascii[] = "en-US";
  static CHAR16 english[] = u"en-US";
  static CHAR16 english_name[] = u"English";
  static LANGUAGE_ENTRY languages[] = {{english_ascii, english, english_name, 0},
                                       {french_ascii, french, french_name, 0}};
  ParseForms();
  gLanguageList = languages;
  gLanguageCount = 2;
  // The language slot is the platform's language variable.
  VARIABLE_RECORD* language = GetVariableRecord(1);
  ASSERT_NE(language, nullptr);
  const std::u16string name = u"PlatformLang";
  std::copy(name.begin(), name.end(), language->name);
  language->guid = kGlobalVariableGuid;
  // The value must be written as a non-volatile variable that boot services and the running system
  // can both read; the flag below marks the slot as a variable of its own in the firmware's store.
  // The test relies on this when it looks for the variable without having saved anything.
  language->attributes =
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  language->flags = kVariablePlainNvram;
  ShowMainPage();
  EXPECT_THAT(stage_.ShownTexts(), testing::Contains(std::u16string(u"Mode")));

  OpenLanguagePopup();
  stage_.Pass();
  EXPECT_EQ(ShownWindow(), gLanguagePopupTree);
  EXPECT_THAT(stage_.ShownTexts(),
              testing::IsSupersetOf({std::u16string(u"English"), std::u16string(u"Français")}));
  ITEM_NODE* list = gLanguagePopupTree->first_child;
  ASSERT_NE(list, nullptr);
  WIDGET_EVENT choose = {kEventActivated};
  // The position in the language table and not a value: 0 is English and 1 is French. The variable
  // is passed by address and has to live until the call returns.
  int32_t second = 1;
  HandleItemEvent(reinterpret_cast<uint64_t>(list->record), &choose, &second);
  stage_.Pass();

  const auto* stored = firmware().variables().Find(u"PlatformLang", kGlobalVariableGuid);
  ASSERT_NE(stored, nullptr);
  // c_str() makes the comparison stop at the first zero byte, so the stored value matches whether
  // or not its terminator was written with it.
  EXPECT_EQ(std::string(stored->data.begin(), stored->data.end()).c_str(), std::string("fr-FR"));
  EXPECT_STREQ(gPlatformLanguage, "fr-FR");
  EXPECT_EQ(ShownWindow(), gMainPagesRoot);
  EXPECT_THAT(stage_.ShownTexts(), testing::IsSupersetOf({std::u16string(u"Matériel"),
                                                          std::u16string(u"Mode de régulation")}));

  // Opened again, the popup is on the language in use: Enter keeps it.
  OpenLanguagePopup();
  stage_.Pass();
  // No arrow key is pressed before Enter. French, the second row, can only be kept if the popup
  // opened with that row focused; had it opened on the first one, Enter would have changed the
  // language to English.
  stage_.Press(SCAN_NULL, u'\r');
  stage_.Pass();
  EXPECT_EQ(ShownWindow(), gMainPagesRoot);
  EXPECT_STREQ(gPlatformLanguage, "fr-FR");
  // These globals outlive the test, so they are set back to an empty list.
  gLanguageList = nullptr;
  gLanguageCount = 0;
}

// The language row: its texts are copied into the engine's own package, and the help line stays
// on the focused row while the language changes under it.
class LanguageRow : public SetupPages {
 protected:
  void SetUp() override {
    // The base class comes first, since Parse() and the string packages need its firmware. The
    // pages are not shown here: one test exchanges the engine's package after they are built, so
    // both call ShowMainPage() themselves.
    SetupPages::SetUp();
    // The row as the language list has it: 16-bit options on its own page.
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.Form(kRootForm, kTitle);
    b.End();
    b.Form(kMainForm, kTitle);
    b.OneOf({.prompt = kModePrompt, .help = kModeHelp, .id = kMode, .var_store_id = kStore},
            EFI_IFR_NUMERIC_SIZE_2)
        .Option(kOff, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0)
        .End();
    b.End();
    b.End();
    Parse(b.Build());
    gLanguageList = languages_;
    gLanguageCount = 2;
  }
  void TearDown() override {
    gLanguageList = nullptr;
    gLanguageCount = 0;
    SetupPages::TearDown();
  }
  // Reads from the engine's package, whatever gEngineHiiHandle is at that moment, and copies the
  // text so that the buffer can be freed. A missing string becomes "(none)", which gives a
  // readable mismatch where a null pointer would stop the test.
  std::u16string Text(EFI_STRING_ID token, const CHAR16* language) {
    CHAR16* text = GetHiiString(gEngineHiiHandle, token, language);
    const std::u16string copy = text != nullptr ? std::u16string(text) : u"(none)";
    FreePoolBuffer(text);
    return copy;
  }

 private:
  inline static char english_ascii_[] = "en-US";
  inline static CHAR16 english_[] = u"en-US";
  inline static char french_ascii_[] = "fr-FR";
  inline static CHAR16 french_[] = u"fr-FR";
  inline static LANGUAGE_ENTRY languages_[] = {{english_ascii_, english_, nullptr, 0},
                                               {french_ascii_, french_, nullptr, 0}};
};

TEST_F(LanguageRow, TheEnginesCopiesOfItsPromptAndHelpKeepEveryLanguage) {
  ShowMainPage();
  // The engine's own package: a string a language, in a package list of its own.
  STRING_PACKAGE english{"en-US", 0, {{1, u"English"}}};
  STRING_PACKAGE french{"fr-FR", 0, {{1, u"Français"}}};
  // This package knows a single token in two languages and none of the driver's texts. Whatever
  // else the test reads from it must have been copied there by BuildLanguageOptions().
  const std::vector<uint8_t> own =
      BuildPackageList({0x5A1E0E02, 0x1111, 0x4222, {1, 2, 3, 4, 5, 6, 7, 8}},
                       {BuildStringPackage(english), BuildStringPackage(french)});
  EFI_HII_HANDLE own_handle = nullptr;
  ASSERT_EQ(gHiiDatabase->new_package_list(
                gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(own.data()),
                nullptr, &own_handle),
            EFI_SUCCESS);
  // From here on the engine's strings and the driver's are two different packages. The switch
  // comes after the page is shown, so building the page still works with the handle that was set
  // until then.
  gEngineHiiHandle = own_handle;
  auto* control = static_cast<CONTROL_RECORD*>(RowOf(kModePrompt)->record->data);
  ASSERT_EQ(BuildLanguageOptions(control), EFI_SUCCESS);
  // The prompt is read back from the question's opcode and not from the record, because the copy
  // gives the row a new token there. It must differ from the driver's kModePrompt, and both
  // languages must be found under it; the help's new token stands in the control record.
  const EFI_STRING_ID prompt =
      GetPromptToken(reinterpret_cast<const uint8_t*>(control->question_opcode));
  EXPECT_NE(prompt, kModePrompt);
  EXPECT_EQ(Text(prompt, u"en-US"), u"Mode");
  EXPECT_EQ(Text(prompt, u"fr-FR"), u"Mode de régulation");
  EXPECT_EQ(Text(control->help_token, u"fr-FR"),
            u"Comment les ventilateurs suivent la température.");
}

TEST_F(LanguageRow, TheHelpLineOfTheFocusedRowFollowsTheLanguage) {
  ShowMainPage();
  EXPECT_THAT(stage_.ShownTexts(), testing::Contains(u"How the fans follow the temperature."));
  // Changes the language behind the open page and then refreshes the windows, without a popup and
  // without moving the focus. The help line has to change although no row gained or lost the
  // focus.
  std::strcpy(gPlatformLanguage, "fr-FR");
  RefreshSharedWindows();
  stage_.Pass();
  EXPECT_THAT(stage_.ShownTexts(),
              testing::Contains(u"Comment les ventilateurs suivent la température."));
  // The language is a global that the next test would inherit. The checks above are EXPECTs, so
  // this line is reached even when one of them fails.
  std::strcpy(gPlatformLanguage, "en-US");
}

// The board's live readings of the tuning controls, as the tests' board gives them: Mode has a
// register read on both memory channels, Speed a rail voltage; each read counts up.
int gReadings = 0;
// 30 is kModePrompt and 35 is kSpeed, written as numbers. For other prompts the answer is false
// and `flag` is left as it came, so the check box on the test's page gets no readings.
bool LiveValueOf(uint16_t prompt, uint8_t* flag) {
  if (prompt == 30) *flag = 1;    // Mode: a register
  if (prompt == 35) *flag = 255;  // Speed: a rail
  return prompt == 30 || prompt == 35;
}
// Replaces the caller's text: the old buffer is freed and a new one handed over, which the caller
// then owns. Kind 255 is the rail and gives "V", kind 0 gives "A" and other kinds give "B". The
// digit comes from the shared counter, so the third read overall, if it is of kind 0, shows "A2";
// after ten reads the digits start again at 0.
EFI_STATUS LiveTextOf(uint16_t prompt, uint8_t kind, CHAR16** text) {
  FreePoolBuffer(*text);
  const std::u16string shown = (kind == 255 ? u"V"
                                : kind == 0 ? u"A"
                                            : u"B") +
                               std::u16string(1, static_cast<char16_t>(u'0' + gReadings++ % 10));
  *text = static_cast<CHAR16*>(AllocZeroedBuffer((shown.size() + 1) * sizeof(CHAR16)));
  // Copies the characters without a terminator. The buffer is zeroed and one character longer than
  // the text, three for "A2", so the last one ends the string.
  std::copy(shown.begin(), shown.end(), *text);
  return EFI_SUCCESS;
}

// On the tuning page a control with live readings shows them between its title and its value,
// and they are read again every few seconds while the page is shown.
TEST_F(SetupPages, TuningControlsShowTheBoardsLiveReadings) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(kRootForm, kTitle);
  b.End();
  b.Form(kFormStatusA, kTitle);
  b.OneOf({.prompt = kModePrompt, .id = kMode, .var_store_id = kStore, .var_store_info = 0},
          EFI_IFR_NUMERIC_SIZE_1)
      .Option(kOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .Option(kOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  b.String({.prompt = kSpeed, .id = 4, .var_store_id = kStore, .var_store_info = 4}, 0, 4, 0).End();
  b.Checkbox({.prompt = kFanPrompt, .id = 2, .var_store_id = kStore, .var_store_info = 1}).End();
  b.End();
  b.End();
  Parse(b.Build());
  const BOARD_INFO_PROVIDERS saved = gBoardInfoProviders;
  // Both functions have to be in place before the page is built, since the build decides which
  // rows get readings. The saved structure goes back at the end, because the providers are global.
  gBoardInfoProviders.has_live_tuning_value = LiveValueOf;
  gBoardInfoProviders.get_tuning_value_text = LiveTextOf;
  ShowMainPage(kFormStatusA);
  struct SHOWN {
    int32_t title_view;
    std::vector<int32_t> readings;
    std::vector<std::u16string> texts;
  };
  // Collects a row's title style and its readings by item code, so the title and the value are
  // passed over. The texts are copied: they can be compared later with what the same labels show
  // by then. An unknown prompt gives empty lists, which the checks on the sizes would report.
  const auto shown = [&](EFI_STRING_ID prompt) {
    SHOWN row_shown;
    ITEM_NODE* row = RowOf(prompt);
    if (row == nullptr) return row_shown;
    row_shown.title_view = row->first_child->view_id;
    for (ITEM_NODE* child = row->first_child; child != nullptr; child = child->next) {
      if (child->record->code != kCodeBoardValue) continue;
      row_shown.readings.push_back(child->view_id);
      const CHAR16* text = static_cast<CLabel*>(child->widget)->GetText();
      row_shown.texts.push_back(text != nullptr ? text : u"");
    }
    return row_shown;
  };
  const SHOWN mode = shown(kModePrompt);
  const SHOWN speed = shown(kSpeed);
  const SHOWN fan = shown(kFanPrompt);
  EXPECT_EQ(mode.title_view, kStyleStatusOneOfTitle + 1);
  // Two labels in a fixed order, channel A before channel B, with view ids that follow each other.
  // The rail has one label with a style of its own.
  EXPECT_THAT(mode.readings,
              testing::ElementsAre(kViewLiveReadingFirst, kViewLiveReadingFirst + 1));
  ASSERT_EQ(mode.texts.size(), 2u);
  EXPECT_TRUE(mode.texts[0].starts_with(u"A")) << "channel A";
  EXPECT_TRUE(mode.texts[1].starts_with(u"B")) << "channel B";
  EXPECT_EQ(speed.title_view, kStyleStatusTitle + 4);
  EXPECT_THAT(speed.readings, testing::ElementsAre(kViewRailReading));
  EXPECT_THAT(fan.readings, testing::IsEmpty()) << "a check box has none";
  // The value keeps its place beside the narrower title and its readings.
  EXPECT_EQ(NodeView(ValueOf(RowOf(kModePrompt)))->GetX(),
            NodeView(ValueOf(RowOf(kFanPrompt)))->GetX());

  // The counter rises with each text that is read, so it tells reads from redraws. Four seconds
  // must be enough for at least one new round, and the shown texts must have changed with it.
  const int before = gReadings;
  for (int i = 0; i < 4; ++i) stage_.Wait(1000);
  EXPECT_GT(gReadings, before);
  EXPECT_NE(shown(kModePrompt).texts, mode.texts);
  // Not while the pointer device is busy.
  stage_.pointer_device().busy = true;
  // Taken after the device became busy, so reads from before do not count. In the next four
  // seconds the counter has to stand still exactly.
  const int while_busy = gReadings;
  for (int i = 0; i < 4; ++i) stage_.Wait(1000);
  EXPECT_EQ(gReadings, while_busy);
  stage_.pointer_device().busy = false;
  gBoardInfoProviders = saved;
}

TEST(DateTimeFields, NewValuesStayInTheirRangesAndTheDayInItsMonth) {
  struct CASE {
    EFI_TIME before;
    uint32_t field;
    uint16_t value;
    EFI_TIME after;
  };
  // The fields are counted from kCodeDateYear: 0 is the year, 1 the month, 2 the day, 3 the hour
  // and 4 the minute. Years are held between 1998 and 2097, and a month of 0 becomes 1. The day
  // follows its month: the 31st becomes the 29th in February 2000 and the 28th in February 2001.
  // An hour of 24 or a minute of 60 goes to 0 and not to the highest value.
  const CASE cases[] = {
      {{.year = 2000, .month = 1, .day = 31},
       kCodeDateYear + 1,
       2,
       {.year = 2000, .month = 2, .day = 29}},
      {{.year = 2001, .month = 1, .day = 31},
       kCodeDateYear + 1,
       2,
       {.year = 2001, .month = 2, .day = 28}},
      {{.year = 2000, .month = 2, .day = 29},
       kCodeDateYear,
       2001,
       {.year = 2001, .month = 2, .day = 28}},
      {{.year = 2000, .month = 5, .day = 1},
       kCodeDateYear,
       2200,
       {.year = 2097, .month = 5, .day = 1}},
      {{.year = 2000, .month = 5, .day = 1},
       kCodeDateYear,
       1970,
       {.year = 1998, .month = 5, .day = 1}},
      {{.year = 2000, .month = 5, .day = 1},
       kCodeDateYear + 1,
       0,
       {.year = 2000, .month = 1, .day = 1}},
      {{.year = 2000, .month = 4, .day = 1},
       kCodeDateYear + 2,
       31,
       {.year = 2000, .month = 4, .day = 30}},
      {{.year = 2000, .month = 4, .day = 9, .hour = 7},
       kCodeDateYear + 3,
       24,
       {.year = 2000, .month = 4, .day = 9, .hour = 0}},
      {{.year = 2000, .month = 4, .day = 9},
       kCodeDateYear + 4,
       60,
       {.year = 2000, .month = 4, .day = 9, .minute = 0}},
  };
  for (const CASE& c : cases) {
    // The trace shows the field's offset and not the number of the case, so several cases can
    // print the same value; the month cases all print 1.
    SCOPED_TRACE(c.field - kCodeDateYear);
    EFI_TIME time = c.before;
    StoreDateTimeField(&time, c.field, c.value);
    EXPECT_EQ(time.year, c.after.year);
    EXPECT_EQ(time.month, c.after.month);
    EXPECT_EQ(time.day, c.after.day);
    EXPECT_EQ(time.hour, c.after.hour);
    EXPECT_EQ(time.minute, c.after.minute);
  }
}

TEST(DynamicPrompts, OneNumberGoesIntoTheDriversPromptAndNothingElseActs) {
  CHAR16 out[32];
  FormatNumberIntoPrompt(u"Boot Option #%d", 2, out, 32);
  EXPECT_EQ(std::u16string(out), u"Boot Option #2");
  // The prompt comes from a driver and is not treated as a format string. The first %d takes the
  // number, while %s, %% and the second %d stay as they are written, so nothing is read from
  // arguments that do not exist.
  FormatNumberIntoPrompt(u"%s %d%% %d", 12, out, 32);
  EXPECT_EQ(std::u16string(out), u"%s 12%% %d");
  // The limit counts the terminator. Eight characters hold "Entry 7", which is seven long, and its
  // end; the rest of the prompt is cut off.
  FormatNumberIntoPrompt(u"Entry %d of many", 7, out, 8);
  EXPECT_EQ(std::u16string(out), u"Entry 7");
}

// Rows that stand for an entry of a run-time list or for a file to boot: a carrier question of
// the list's store and a link that a suppress-if ties to one entry, as the setup data keys them.
class DynamicEntries : public SetupPages {
 protected:
  static constexpr EFI_GUID kBootNowCountVariableGuid = {
      0x2F1C7A10, 0x0B3E, 0x4E55, {1, 1, 2, 3, 5, 8, 13, 21}};
  static constexpr EFI_GUID kToolGuid = {0x6E0B2D44, 0x91A7, 0x4C1F, {2, 7, 1, 8, 2, 8, 1, 8}};
  static constexpr EFI_GUID kDiskGuid = {0x5D7A91C2, 0x33E0, 0x4B6F, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr EFI_QUESTION_ID kBootCarrier = 8;
  static constexpr EFI_QUESTION_ID kToolCarrier = 10;

  void SetUp() override {
    SetupPages::SetUp();
    // One link each, for entry 0 of its list.
    Parse(ListForms({{kBootNowCountVariableGuid, 6, "BootNow", kBootCarrier, 0},
                     {kToolGuid, 7, "Tool", kToolCarrier, 0}}));
    // This record turns the first list into the boot list whose entries act when chosen. The GUID
    // is the one given to ListForms() above, and record and store find each other by it.
    keyed_.records[0].guid = kBootNowCountVariableGuid;
    keyed_.records[0].code = kKeyedBootList;
    keyed_.records[0].flags = kKeyedActionList;
    // The tool is looked for in the firmware volumes, then on the disks by these paths.
    keyed_.records[1].guid = kToolGuid;
    // The code stays 0 for this record, because the flags alone say what it is. ToolLink()
    // therefore searches with code 0 and these same two flags; a flag added here has to be added
    // there.
    keyed_.records[1].flags = kKeyedFirmwareFile | kKeyedFilePaths;
    const std::u16string paths = u"tool.efi|efi\\tool.efi";
    std::copy(paths.begin(), paths.end(), keyed_.records[1].names);
    // Comes before ShowMainPage(), which builds the links from this table. It points at a member,
    // so it stays valid for the whole test and TearDown() has to clear it before the fixture
    // object is gone.
    gSetupTables.variable_keyed_list = &keyed_.list;
    ShowMainPage();
  }
  void TearDown() override {
    gSetupTables.variable_keyed_list = nullptr;
    // Drops the changes and the need for a reset that a test may have noted with RequireReset().
    // Like the flag below, this is global state that would otherwise decide the next test's
    // outcome.
    ForgetSetupChanges();
    gPostNoBootFlag = 0;
    SetupPages::TearDown();
  }

  // One active boot option whose image notes whether the pointer was off while it ran.
  void GivenBootOption() {
    const std::vector<uint8_t> path =
        DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, kDiskGuid).FilePath(u"A.efi").Build();
    // The layout of a UEFI load option: four bytes of attributes, where 1 means active, two bytes
    // for the length of the device path, the description "A" with its terminator in 16-bit
    // characters, then the path. Only the low byte of the length is filled in, so the path must
    // stay under 256 bytes.
    std::vector<uint8_t> option = {1, 0, 0, 0, static_cast<uint8_t>(path.size()), 0, 'A', 0, 0, 0};
    option.insert(option.end(), path.begin(), path.end());
    constexpr uint32_t kNv = 7;
    firmware().variables().Put(u"Boot0001", kGlobalVariableGuid, kNv, option);
    // The boot order is a list of 16-bit numbers in little-endian order: the bytes 1, 0 name
    // option 1, stored as Boot0001.
    firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNv, {1, 0});
    // The image's entry runs while the boot is under way, the one moment at which the pointer's
    // state can be seen from inside. It returns success, as a loader does that comes back, so the
    // pages have to be shown again afterwards.
    firmware().images().Add({.device_path = path, .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE*) {
                               ++boots_;
                               pointer_on_while_booted_ = stage_.pointer_device().enabled;
                               return EFI_SUCCESS;
                             }});
    collation_.metai_match = FakeMetaiMatch;
    firmware().protocols().InstallPlatformProtocol(nullptr, kUnicodeCollation2ProtocolGuid,
                                                   &collation_);
    // Has to be last: it reads the variables put above, and the collation protocol and the image
    // are in place by then.
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  }

  // The page's link tied to the list with that code.
  CONTROL_RECORD* LinkOf(uint32_t code, uint8_t flags) {
    // Goes through the control records and not through the rows, so a link is found whether or not
    // it has a row. It must be a submenu, its condition must lead to a keyed record, and code and
    // flags must both match exactly. Null means that the page has no such link.
    for (UINTN index = 0; index < main_page_->control_count; ++index) {
      CONTROL_RECORD* control = nullptr;
      if (GetPageControl(main_page_->page_id, index, &control) != EFI_SUCCESS) continue;
      const VARIABLE_KEYED_RECORD* list = nullptr;
      if ((control->control_type & kControlTypeMask) == kControlSubmenu &&
          GetConditionVariable(control, &list) != kNoConditionValue && list != nullptr &&
          list->code == code && list->flags == flags) {
        return control;
      }
    }
    return nullptr;
  }
  CONTROL_RECORD* BootLink() { return LinkOf(kKeyedBootList, kKeyedActionList); }
  CONTROL_RECORD* ToolLink() { return LinkOf(0, kKeyedFirmwareFile | kKeyedFilePaths); }

  // The same shape as the setup data's table, a count, offsets from the start and then the
  // records. It is a member because the global points at it from SetUp() to TearDown().
  struct KEYED_LIST {
    OFFSET_LIST list;
    uint32_t offsets[2];
    VARIABLE_KEYED_RECORD records[2];
  } keyed_ = {{2},
              {offsetof(KEYED_LIST, records),
               offsetof(KEYED_LIST, records) + sizeof(VARIABLE_KEYED_RECORD)},
              {}};
  EFI_UNICODE_COLLATION_PROTOCOL collation_{};
  int boots_ = 0;
  // Starts as true, the value that fails the test, so an image that never ran cannot look like one
  // that ran with the pointer off.
  bool pointer_on_while_booted_ = true;
};

TEST_F(DynamicEntries, ABootEntryBootsWithThePointerOffAndThePagesComeBack) {
  GivenBootOption();
  ASSERT_NE(BootLink(), nullptr);
  // The result says that the choice was dealt with, so the link does not open its page as well.
  // After the image returns, the pointer is on again and the main pages are the window on show.
  EXPECT_TRUE(ActivateDynamicSubmenu(BootLink(), nullptr));
  EXPECT_EQ(boots_, 1);
  EXPECT_FALSE(pointer_on_while_booted_);
  EXPECT_TRUE(stage_.pointer_device().enabled);
  EXPECT_EQ(ShownWindow(), gMainPagesRoot);
}

TEST_F(DynamicEntries, NothingBootsWhileAResetIsDueOrSetupIsForced) {
  GivenBootOption();
  struct CASE {
    const char* what;
    bool reset_due;
    uint8_t no_boot;
    CONTROL_RECORD* link;
    bool handled;
  };
  // Each kind of link meets both obstacles, and the answers differ: a due reset handles the choice
  // by asking a question, while a forced setup returns false and leaves the link to act as an
  // ordinary one. The two links are looked up once, when the table is made.
  const CASE cases[] = {
      {"boot entry, reset due", true, 0, BootLink(), true},
      {"boot entry, setup forced", false, 1, BootLink(), false},
      {"tool, reset due", true, 0, ToolLink(), true},
      {"tool, setup forced", false, 1, ToolLink(), false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.link, nullptr);
    // Undoes the case before: a due reset left the dialog open and the reset noted. Without these
    // two lines the second case, which has no reset due, would still see both.
    ShowReturnTree();
    ForgetSetupChanges();
    if (c.reset_due) RequireReset();
    gPostNoBootFlag = c.no_boot;
    EXPECT_EQ(ActivateDynamicSubmenu(c.link, nullptr), c.handled);
    EXPECT_EQ(boots_, 0);
    // The counter shows that no image ran; this also excludes that one was loaded and then
    // dropped.
    EXPECT_TRUE(firmware().images().Loads().empty());
    // A due reset asks to save first; a forced setup lets the link open its page as usual.
    EXPECT_EQ(ShownWindow() == gConfirmDialog, c.reset_due);
    if (c.reset_due) EXPECT_EQ(ConfirmDialogAction(), kActionSaveAndReset);
  }
}

TEST_F(DynamicEntries, AToolThatStartsNowhereIsExplainedAndThePagesStay) {
  ASSERT_NE(ToolLink(), nullptr);
  // No file was put into the firmware volumes or on a disk in this test, so the search ends
  // without a match. The choice still counts as handled, and the pointer must be on again although
  // nothing started.
  EXPECT_TRUE(ActivateDynamicSubmenu(ToolLink(), nullptr));
  EXPECT_TRUE(stage_.pointer_device().enabled);
  EXPECT_EQ(ShownWindow(), gConfirmDialog);
  EXPECT_EQ(ConfirmDialogAction(), kActionReturn);
  ITEM_NODE* title = FindNodeByOwnId(gConfirmDialog, kConfirmTitleId);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(WindowItemData(title->record)->token, exit_questions::kSecureBootShell.title_token);
  // Its Ok goes back to the page.
  OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
  EXPECT_EQ(ShownWindow(), gMainPagesRoot);
}

// A list of the legacy groups: one row a group, titled after the group's device type.
class LegacyGroupRows : public SetupPages {
 protected:
  static constexpr EFI_GUID kGroupsGuid = {0x176C5AAA, 0x6574, 0x49D4, {3, 1, 4, 1, 5, 9, 2, 6}};
  static constexpr EFI_VARSTORE_ID kGroupsStore = 6;
  static constexpr EFI_QUESTION_ID kGroupsCarrier = 8;

  // Adds the three titles to the driver's strings, since SetUp() makes that package the engine's
  // as well. The tokens are the engine's own constants, so they must not meet one of the numbers
  // in Token.
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    std::map<EFI_STRING_ID, std::u16string> strings = SetupPages::Strings();
    strings[kStrBbsHardDrivePriorities] = u"Hard Drive BBS Priorities";
    strings[kStrBbsCdDvdPriorities] = u"CD/DVD ROM Drive BBS Priorities";
    strings[kStrBbsUsbPriorities] = u"USB Device BBS Priorities";
    return strings;
  }

  void SetUp() override {
    SetupPages::SetUp();
    // Set before the pages are built, because the rows' titles are read through this handle.
    gEngineHiiHandle = hii_;
    // A hidden group, then a hard disk, a CD and a hard-disk group that holds the USB drives.
    AddGroup(BBS_TYPE_HARDDRIVE, u"Hidden", LOAD_OPTION_HIDDEN);
    AddGroup(BBS_TYPE_HARDDRIVE, u"Disks");
    AddGroup(BBS_TYPE_CDROM, u"Optical");
    AddGroup(BBS_TYPE_HARDDRIVE, u"USB");
    // The options point into paths_ and descriptions_, and a growing vector moves its elements.
    // The pointers are therefore set only when the last group has been added, and no group may be
    // added afterwards.
    TieOptions();
    gBootOptions = options_.data();
    gBootOptionCount = options_.size();
    Parse(ListForms({{kGroupsGuid, kGroupsStore, "Groups", kGroupsCarrier}}));
    // The groups' count, as the engine keeps it for the list.
    for (UINTN slot = 0; slot < VariableCount(); ++slot) {
      // The slot's number is not known in advance, so the store is found by its GUID. This works
      // only after the parse, which creates the record.
      if (GetVariableRecord(slot)->guid != kGroupsGuid) continue;
      // Four groups were added and one is hidden, so three are counted. A count of 4 would ask for
      // a row too many, as the hidden group must have none.
      const uint16_t count = 3;
      ASSERT_EQ(SetSetupValue(slot, 0, sizeof(count), &count), EFI_SUCCESS);
    }
    keyed_.records[0].guid = kGroupsGuid;
    keyed_.records[0].code = kKeyedBbsGroups;
    keyed_.records[0].flags = kKeyedActionList;
    gSetupTables.variable_keyed_list = &keyed_.list;
    ShowMainPage();
  }
  void TearDown() override {
    gSetupTables.variable_keyed_list = nullptr;
    // The boot options belong to this fixture's vectors, so the globals are cleared before the
    // vectors go.
    gBootOptions = nullptr;
    gBootOptionCount = 0;
    gEngineHiiHandle = nullptr;
    SetupPages::TearDown();
  }

  // The body of a BBS boot specification node: the device type in two bytes, low byte first, two
  // bytes of status flags and one zero byte that ends the empty description. The option's number
  // is its position, so the hidden group is 0 and the three shown ones are 1 to 3.
  void AddGroup(uint16_t device_type, const char16_t* description, uint32_t hidden = 0) {
    // The device type, the status flags and an empty description.
    const std::vector<uint8_t> body = {static_cast<uint8_t>(device_type),
                                       static_cast<uint8_t>(device_type >> 8), 0, 0, 0};
    paths_.push_back(DevicePathBuilder().Node(BBS_DEVICE_PATH, BBS_BBS_DP, body).Build());
    descriptions_.emplace_back(description);
    BOOT_OPTION option = {};
    option.number = static_cast<uint16_t>(options_.size());
    option.attributes = LOAD_OPTION_ACTIVE | hidden;
    options_.push_back(option);
  }
  void TieOptions() {
    for (size_t i = 0; i < options_.size(); ++i) {
      options_[i].description = descriptions_[i].data();
      options_[i].device_path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(paths_[i].data());
      options_[i].device_path_size = paths_[i].size();
    }
  }

  struct KEYED_LIST {
    OFFSET_LIST list;
    uint32_t offsets[1];
    VARIABLE_KEYED_RECORD records[1];
  } keyed_ = {{1}, {offsetof(KEYED_LIST, records)}, {}};
  std::vector<BOOT_OPTION> options_;
  std::vector<std::vector<uint8_t>> paths_;
  std::vector<std::u16string> descriptions_;
};

TEST_F(LegacyGroupRows, EachGroupsRowIsTitledAfterItsDeviceType) {
  std::vector<std::u16string> titles;
  for (ITEM_NODE* row : Rows(FindPageNode(main_page_->page_id))) {
    const auto* control = static_cast<const CONTROL_RECORD*>(row->record->data);
    // Skips what is not a link, and rows without a control. The template would give a title "Fans"
    // here, so the exact comparison below also proves that it has no row.
    if (control == nullptr || ControlType(control) != kControlSubmenu) continue;
    CHAR16* text = GetHiiString(hii_, control->prompt_token, nullptr);
    if (text == nullptr) continue;
    titles.emplace_back(text);
    FreePoolBuffer(text);
  }
  // The groups "Disks" and "USB" have the same device type and equal device paths, and yet their
  // titles differ: the group's description must have a say for the USB drives. The hidden group,
  // also of the hard-disk type, would otherwise appear as another first line.
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Hard Drive BBS Priorities",
                                                 u"CD/DVD ROM Drive BBS Priorities",
                                                 u"USB Device BBS Priorities"}));
}

}  // namespace

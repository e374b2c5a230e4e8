// The board's forms registered in the HII database and parsed by the product's engine, as setup
// does at entry: the pages, the tabs, the conditions and the rows that stand for setup's lists
// and actions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "browser/engine/condition_lookup.h"
#include "browser/engine/control_conditions.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/special_submenu_actions.h"
#include "browser/text/screen_buffer.h"
#include "browser/variables/variable_cache.h"
#include "post/flow/boot_flow_table.h"
#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_form_ids.h"
#include "reference-board/forms/board_package_list.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/variables.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/board_contract.h"
#include "uefi/device_path.h"
#include "uefi/hii_config_access.h"
#include "uefi/ifr_builder.h"

namespace {

using testing::ElementsAre;

// These tests run the board's forms through the product's engine on fake firmware and compare the
// parsed records with fixed tables. EnterSetup starts the engine and then registers the forms. The
// helpers walk from gSetupTables' page list to a page's control offsets, and from there to records
// in the control area. Condition and variable lookups are then asked about those records. A
// variable that decides a condition, such as SystemAccess, is written before EnterSetup. Two tests
// call StartEngine and RegisterBoardForms separately because they need the state between them.
constexpr EFI_GUID kSystemAccessVariableGuid = {
    0xE770BB69, 0xBCB4, 0x4D04, {0x9E, 0x97, 0x23, 0xFF, 0x94, 0x56, 0xFE, 0xAC}};
constexpr EFI_GUID kShellFileGuid = {
    0xC57AD6B7, 0x0515, 0x40A8, {0x9D, 0x21, 0x55, 0x16, 0x52, 0x85, 0x4E, 0x37}};
// In UEFI attributes bit 0 marks a non-volatile variable. It is clear here, so the value is
// volatile and lasts for the session alone.
constexpr uint32_t kScratchAttributes = 0x2;

class BoardForms : public EngineTest {
 protected:
  // The driver file and its strings are prepared here, but the engine is not started. Each test
  // starts it once its own variables or form sets are in place.
  void SetUp() override {
    EngineTest::SetUp();
    GivenBuiltDriverFile();
    GivenDriverStrings({{"en-US", {{1, u"English"}}}});
  }

  // The board's forms driver, then setup's entry: the engine parses the registered forms.
  void EnterSetup() {
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
    RegisterBoardForms();
  }
  // The second half of setup's entry, which needs StartEngine to have succeeded. It returns void
  // because the ASSERT macros leave the function with a plain return.
  void RegisterBoardForms() {
    ASSERT_TRUE(board_forms_.Install(BootServices(), FOYER_BOARD_STRINGS));
    // The handle exists only after Install. BoardPages filters by it, so BoardPages and everything
    // built on it give the board's pages only after this step.
    hii_ = board_forms_.Handle();
    ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
    ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
    FixUpSetupPageFlags();
  }

  // The board's pages in page-list order.
  std::vector<PAGE_RECORD*> BoardPages() {
    // A page belongs to the board when its hii_handle equals the handle from Install, which leaves
    // out pages of other package lists. An index without a readable record is passed over, not
    // reported.
    std::vector<PAGE_RECORD*> pages;
    for (UINTN index = 0; index < gSetupTables.page_list->count; ++index) {
      PAGE_RECORD* page = nullptr;
      if (GetPageRecord(index, &page) == EFI_SUCCESS && page->hii_handle == Handle()) {
        pages.push_back(page);
      }
    }
    return pages;
  }
  // Returns the first page with this form id. A missing page marks the test as failed and yields
  // null, so a caller that goes on to use the record has to check it first.
  PAGE_RECORD* Page(EFI_FORM_ID form) {
    for (PAGE_RECORD* page : BoardPages()) {
      if (page->form_id == form) return page;
    }
    ADD_FAILURE() << "no page of form " << form;
    return nullptr;
  }
  // Turns the page's offsets into record pointers, in row order. The pointers lead into
  // gSetupTables.control_area and own nothing, so they hold only while that area stays in place. A
  // missing page gives an empty list on top of the failure that Page has reported.
  std::vector<CONTROL_RECORD*> Controls(EFI_FORM_ID form) {
    std::vector<CONTROL_RECORD*> controls;
    const PAGE_RECORD* page = Page(form);
    if (page == nullptr) return controls;
    for (UINTN index = 0; index < page->control_count; ++index) {
      controls.push_back(reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                                           page->ControlOffsets()[index]));
    }
    return controls;
  }
  // The values of the Access Level texts that the Main page shows.
  std::vector<EFI_STRING_ID> ShownAccessLevels() {
    // The value's token is read straight from the text opcode. In the UEFI layout a 2-byte opcode
    // header and 4 bytes of prompt and help tokens come first, so the offset is 6.
    constexpr size_t kTextValueOffset = offsetof(EFI_IFR_TEXT, text_two);
    std::vector<EFI_STRING_ID> shown;
    for (const CONTROL_RECORD* control : Controls(kMainForm)) {
      // More than one row may carry the Access Level prompt, each under its own condition. Rows
      // hidden for this session are dropped, and so are rows without an opcode, which have no
      // value to read.
      if (control->prompt_token != kBsAccessLevel ||
          !IsVisible(EvaluateControlConditions(control)) || control->question_opcode == 0) {
        continue;
      }
      EFI_STRING_ID value = 0;
      // Opcodes are packed bytes with no alignment, so the 16-bit token is copied out instead of
      // being read through a pointer.
      std::memcpy(&value,
                  reinterpret_cast<const uint8_t*>(control->question_opcode) + kTextValueOffset,
                  sizeof(value));
      shown.push_back(value);
    }
    return shown;
  }
  // Returns the first row with this prompt, or null after recording a failure. Some tests rely on
  // that failure alone and ignore the result.
  CONTROL_RECORD* ControlWithPrompt(EFI_FORM_ID form, EFI_STRING_ID prompt) {
    for (CONTROL_RECORD* control : Controls(form)) {
      if (control->prompt_token == prompt) return control;
    }
    ADD_FAILURE() << "no control with prompt " << prompt << " on form " << form;
    return nullptr;
  }
  // Page records keep the HII handle as an integer, so the pointer is converted before BoardPages
  // compares the two.
  uint64_t Handle() const { return reinterpret_cast<uint64_t>(hii_); }

 private:
  BoardFormsDriver board_forms_;
  EFI_HII_HANDLE hii_ = nullptr;
};

TEST_F(BoardForms, TheGroupPageComesFirstAndTheTabsFollowInOrder) {
  EnterSetup();
  std::vector<EFI_FORM_ID> roots;
  for (const PAGE_RECORD* page : BoardPages()) {
    // A parent_page of 0 marks a page without a parent. The group page is such a page too, and
    // only its kPageNotListed flag keeps it out of the tabs.
    if (page->parent_page == 0 && (page->flags & kPageNotListed) == 0) {
      roots.push_back(page->form_id);
    }
  }
  EXPECT_EQ(roots, (std::vector<EFI_FORM_ID>{kQuickPicksForm, kMainForm, kTuningForm, kAdvancedForm,
                                             kMonitorForm, kBootForm, kToolForm, kExitForm}));
  // The group page must be first in the list, have page id 1 and stay unlisted. The loop after
  // these checks also catches a tab that was parsed without any rows.
  const PAGE_RECORD* group = BoardPages().front();
  EXPECT_EQ(group->form_id, kGroupForm);
  EXPECT_EQ(group->page_id, 1);
  EXPECT_NE(group->flags & kPageNotListed, 0u);
  for (EFI_FORM_ID tab : roots) EXPECT_FALSE(Controls(tab).empty()) << "tab " << tab;
}

TEST_F(BoardForms, EverySubpageHangsUnderItsTab) {
  EnterSetup();
  const struct {
    EFI_FORM_ID page;
    EFI_FORM_ID parent;
  } kSubpages[] = {
      {kDramTimingForm, kTuningForm},       {kCpuConfigurationForm, kAdvancedForm},
      {kOnboardDevicesForm, kAdvancedForm}, {kDriveSecurityForm, kAdvancedForm},
      {kDriverHealthForm, kAdvancedForm},   {kTrustedComputingForm, kAdvancedForm},
      {kSecureBootForm, kBootForm},
  };
  for (const auto& subpage : kSubpages) {
    const PAGE_RECORD* page = Page(subpage.page);
    const PAGE_RECORD* parent = Page(subpage.parent);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(parent, nullptr);
    // parent_page holds the parent's page id, not its form id. That is why both forms are first
    // looked up as pages.
    EXPECT_EQ(page->parent_page, parent->page_id) << "form " << subpage.page;
  }
}

TEST_F(BoardForms, ExitAndToolRowsAreSetupsActions) {
  EnterSetup();
  std::vector<uint16_t> actions;
  for (const CONTROL_RECORD* control : Controls(kExitForm)) {
    // The type shares its field with other bits, so it is masked before it is compared.
    if ((control->control_type & kControlTypeMask) != kControlSubmenu) continue;
    const VARIABLE_KEYED_RECORD* entry = nullptr;
    const uint16_t value = GetConditionVariable(control, &entry);
    ASSERT_NE(entry, nullptr);
    // The Exit page also has submenu rows of other kinds, such as the boot override list, whose
    // entry has the code kKeyedBootList. Only rows keyed as exit actions are collected.
    if (entry->code != kKeyedExitActions) continue;
    EXPECT_NE(entry->flags & kKeyedActionList, 0);
    EXPECT_TRUE(IsVisible(EvaluateControlConditions(control))) << "action " << value;
    actions.push_back(value);
  }
  // The values are compared in row order and without 8, so a swapped, added or lost action fails
  // here.
  EXPECT_EQ(actions, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 9, 10}));

  const VARIABLE_KEYED_RECORD* entry = nullptr;
  EXPECT_EQ(GetConditionVariable(ControlWithPrompt(kToolForm, kBsFlashUtility), &entry), 39);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->code, kKeyedExitActions);
  // The shell row is keyed by a firmware file's GUID instead of the exit-action code. Its entry
  // also carries two paths in one string, separated by a bar, and the order of the paths is part
  // of the check.
  EXPECT_EQ(GetConditionVariable(ControlWithPrompt(kToolForm, kBsShell), &entry), 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::memcmp(&entry->guid, &kShellFileGuid, sizeof(EFI_GUID)), 0);
  EXPECT_NE(entry->flags & kKeyedFirmwareFile, 0);
  EXPECT_EQ(std::u16string_view(entry->names), u"\\EFI\\BOOT\\SHELLX64.EFI|\\SHELLX64.EFI");
}

TEST_F(BoardForms, ListTemplatesNameTheirLists) {
  EnterSetup();
  // The form is part of each row because a prompt is looked up on one page, and one list can have
  // templates on two pages: kKeyedBootList serves both the Boot and the Exit tab.
  const struct {
    EFI_FORM_ID form;
    EFI_STRING_ID prompt;
    uint32_t code;
  } kTemplates[] = {
      {kMainForm, kBsSystemLanguage, kKeyedLanguages},
      {kBootForm, kBsBootOptionNumber, kKeyedBootList},
      {kBootForm, kBsDriverOptionNumber, kKeyedDriverOrder},
      {kExitForm, kBsBootOverride, kKeyedBootList},
      {kAdvancedForm, kBsDriverPage, kKeyedDriverPages},
      {kDriveSecurityForm, kBsDrive, kKeyedDrives},
      {kDriverHealthForm, kBsDriver, kKeyedDriverHealth},
      {kDriverHealthForm, kBsController, kKeyedDriverHealthEntry},
  };
  for (const auto& row : kTemplates) {
    const CONTROL_RECORD* control = ControlWithPrompt(row.form, row.prompt);
    ASSERT_NE(control, nullptr);
    // Declared inside the loop so that it starts as null for each row. An entry left from the row
    // before could otherwise hide a lookup that found nothing.
    const VARIABLE_KEYED_RECORD* entry = nullptr;
    // A template has no value of its own. The lookup answers kNoSuppressIfValue but still hands
    // back an entry, and that entry's code is what tells which list the row stands for.
    EXPECT_EQ(GetConditionVariable(control, &entry), kNoSuppressIfValue) << row.prompt;
    ASSERT_NE(entry, nullptr) << row.prompt;
    EXPECT_EQ(entry->code, row.code) << row.prompt;
  }
}

// The Main tab shows the session's access level in one row, whichever level it is.
TEST_F(BoardForms, AnAdministratorSeesOneAccessLevelRow) {
  // Setup's entry stores 0 for an administrator.
  const uint8_t administrator = 0;
  // Written before EnterSetup, so the variable is already there when the variable cache is built
  // and the conditions are evaluated.
  ASSERT_EQ(
      RuntimeServices()->set_variable(u"SystemAccess", &kSystemAccessVariableGuid,
                                      kScratchAttributes, sizeof(administrator), &administrator),
      EFI_SUCCESS);
  EnterSetup();
  // Comparing with a list of one fails both when no level is shown and when two rows show at once.
  EXPECT_EQ(ShownAccessLevels(), std::vector<EFI_STRING_ID>{kBsAccessAdministrator});
}

TEST_F(BoardForms, AUserSeesOneAccessLevelRow) {
  const uint8_t user = 1;
  ASSERT_EQ(RuntimeServices()->set_variable(u"SystemAccess", &kSystemAccessVariableGuid,
                                            kScratchAttributes, sizeof(user), &user),
            EFI_SUCCESS);
  EnterSetup();
  EXPECT_EQ(ShownAccessLevels(), std::vector<EFI_STRING_ID>{kBsAccessUser});
}

TEST_F(BoardForms, AUserSessionSeesAdministratorSettingsGrayedOut) {
  const uint8_t user = 1;
  ASSERT_EQ(RuntimeServices()->set_variable(u"SystemAccess", &kSystemAccessVariableGuid,
                                            kScratchAttributes, sizeof(user), &user),
            EFI_SUCCESS);
  EnterSetup();
  // A user still sees these rows but cannot change them, so the result must be grayed out and not
  // merely visible. The user's own password is the contrast: it is only required to be visible.
  EXPECT_EQ(EvaluateControlConditions(ControlWithPrompt(kMainForm, kBsAdministratorPassword)),
            kConditionGrayedOut);
  EXPECT_EQ(EvaluateControlConditions(ControlWithPrompt(kTuningForm, kBsCpuCoreVoltage)),
            kConditionGrayedOut);
  EXPECT_TRUE(IsVisible(EvaluateControlConditions(ControlWithPrompt(kMainForm, kBsUserPassword))));
  EXPECT_THAT(ShownAccessLevels(), ElementsAre(kBsAccessUser));
}

// Unlike the tests above, this one writes no SystemAccess value before setup is entered, and the
// session must still count as an administrator's.
TEST_F(BoardForms, AnAdministratorMayChangeEverything) {
  EnterSetup();
  EXPECT_EQ(EvaluateControlConditions(ControlWithPrompt(kMainForm, kBsAdministratorPassword)),
            kConditionShown);
  EXPECT_EQ(EvaluateControlConditions(ControlWithPrompt(kTuningForm, kBsCpuCoreVoltage)),
            kConditionShown);
  EXPECT_THAT(ShownAccessLevels(), ElementsAre(kBsAccessAdministrator));
}

// POST looks pages up in the setup data before any form is parsed (the boot-flow page); the page
// it finds must be the same page once setup has parsed the forms.
TEST_F(BoardForms, TheSetupDataNumbersEveryPageAsTheParseDoes) {
  // EnterSetup is split in two here, so that the page list can be read after the engine starts and
  // before the board's forms are registered.
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  std::vector<std::pair<EFI_FORM_ID, uint16_t>> before;
  // Index 0 is left out, while BoardPages starts from 0. The two lists can therefore match only if
  // entry 0 is not one of the board's pages.
  for (UINTN index = 1; index < gSetupTables.page_list->count; ++index) {
    PAGE_RECORD* page = nullptr;
    ASSERT_EQ(GetPageRecord(index, &page), EFI_SUCCESS);
    before.emplace_back(page->form_id, page->page_id);
  }
  RegisterBoardForms();
  std::vector<std::pair<EFI_FORM_ID, uint16_t>> after;
  for (const PAGE_RECORD* page : BoardPages()) after.emplace_back(page->form_id, page->page_id);
  // Each pair ties a form id to its page id, in list order. A page that is missing, added, moved
  // or renumbered by the parse makes the lists differ.
  EXPECT_EQ(before, after);
  // A fixed number guards against both sides shifting together. The group page is held to 1 in the
  // tab test, and Main is held to 3 here.
  EXPECT_EQ(Page(kMainForm)->page_id, 3);
}

// Setup's default favourites and the live values beside the tuning rows find their rows by the
// prompt's token on a given page.
TEST_F(BoardForms, PinnedPromptsStandOnTheirPages) {
  EnterSetup();
  // The prompts are written as plain token numbers, so renumbering the board's strings breaks this
  // table even when the forms themselves are unchanged.
  const struct {
    EFI_FORM_ID form;
    std::vector<EFI_STRING_ID> prompts;
  } kPinned[] = {
      {kTuningForm,
       {1943, 1985, 1807, 1811, 1810, 1814, 1817, 1906, 1833, 1909, 1912, 1915, 1919, 1927, 1929}},
      {kCpuConfigurationForm, {195}},
      {kAdvancedForm, {499, 2822}},
      {kBootForm, {39, 2274, 1188}},
      {kOnboardDevicesForm, {37, 1742}},
  };
  for (const auto& page : kPinned) {
    // The returned record is not needed, because ControlWithPrompt itself records a failure for a
    // prompt that is not on the page.
    for (EFI_STRING_ID prompt : page.prompts) ControlWithPrompt(page.form, prompt);
  }
  constexpr EFI_STRING_ID kFirstTiming = 1971;
  constexpr EFI_STRING_ID kLastTiming = 2193;
  UINTN timings = 0;
  for (const CONTROL_RECORD* control : Controls(kDramTimingForm)) {
    // Both ends of the range count. At least 8 rows must fall in it, so timing rows can be added
    // freely within these tokens.
    if (control->prompt_token >= kFirstTiming && control->prompt_token <= kLastTiming) ++timings;
  }
  EXPECT_GE(timings, 8u);
}

// The board exercises every kind of row that setup draws.
TEST_F(BoardForms, EveryKindOfRowIsThere) {
  EnterSetup();
  std::set<uint16_t> kinds;
  bool interactive_one_of = false;
  for (const PAGE_RECORD* page : BoardPages()) {
    for (const CONTROL_RECORD* control : Controls(page->form_id)) {
      // Kinds are gathered over all the board's pages, so it does not matter which page supplies
      // one. Kinds beyond the list below do not fail the test.
      kinds.insert(control->control_type & kControlTypeMask);
      // The interactive one-of is looked for on the monitor page alone. One on another page does
      // not count.
      if (page->form_id == kMonitorForm &&
          (control->control_type & kControlTypeMask) == kControlOneOf &&
          (control->flags & kControlInteractive) != 0) {
        interactive_one_of = true;
      }
    }
  }
  for (uint16_t kind : {kControlSubmenu, kControlText, kControlDate, kControlTime, kControlOneOf,
                        kControlSubtitle, kControlInconsistentIf, kControlCheckbox, kControlNumeric,
                        kControlPassword, kControlOrderedList, kControlString, kControlNoSubmitIf,
                        kControlAction, kControlResetButton}) {
    EXPECT_TRUE(kinds.count(kind)) << "no row of type " << kind;
  }
  EXPECT_TRUE(interactive_one_of) << "the monitor page refreshes its interactive one-ofs";
}

// The board rewrites a temperature's value text when setup calls back the hidden action that
// follows it; setup does that on a timer only for an action whose suppress-if opens with the
// refresh test, and redraws the row above the action.
TEST_F(BoardForms, EachTemperatureIsFollowedByAHiddenTimedRefresher) {
  EnterSetup();
  const std::vector<CONTROL_RECORD*> controls = Controls(kMonitorForm);
  const std::pair<EFI_STRING_ID, EFI_STRING_ID> readings[] = {
      {kBsCpuTemperature, kBsCpuTemperatureValue}, {kBsBoardTemperature, kBsBoardTemperatureValue}};
  for (const auto& [prompt, value] : readings) {
    SCOPED_TRACE(prompt);
    size_t at = 0;
    while (at < controls.size() && controls[at]->prompt_token != prompt) ++at;
    // Covers two cases before the next row is read. With 10 rows, a missing prompt leaves at = 10
    // and 11 < 10 fails; a reading in the last row gives at = 9 and 10 < 10 fails, as nothing
    // follows it.
    ASSERT_LT(at + 1, controls.size());
    const CONTROL_RECORD* text = controls[at];
    const CONTROL_RECORD* refresher = controls[at + 1];
    // The type is asserted first because the offset of text_two has a meaning only in a text
    // opcode.
    ASSERT_EQ(text->control_type & kControlTypeMask, kControlText);
    EFI_STRING_ID text_two = 0;
    std::memcpy(
        &text_two,
        reinterpret_cast<const uint8_t*>(text->question_opcode) + offsetof(EFI_IFR_TEXT, text_two),
        sizeof(text_two));
    EXPECT_EQ(text_two, value);
    EXPECT_TRUE(IsVisible(EvaluateControlConditions(text)));

    EXPECT_EQ(refresher->control_type & kControlTypeMask, kControlAction);
    // The refresher must be hidden and yet interactive with a refresh count other than zero.
    // Hiding it must not cost it the flags that the timer depends on.
    EXPECT_FALSE(IsVisible(EvaluateControlConditions(refresher)));
    EXPECT_NE(refresher->flags & kControlInteractive, 0u);
    EXPECT_NE(refresher->flags & kControlRefreshCountMask, 0u);
    // The records store opcode addresses as integers, hence the casts. The search takes the row's
    // condition and its question, and must come back with the refresh test and not some other
    // condition.
    EXPECT_EQ(FindOpcodeInForm(reinterpret_cast<const uint8_t*>(refresher->condition_opcode),
                               reinterpret_cast<const uint8_t*>(refresher->question_opcode)),
              kActionRefreshTestValue);
  }
}

// Setup and POST read these settings from fixed variable slots and bytes; the rows that edit
// them must land there for a change to take effect.
TEST_F(BoardForms, SettingsLandWhereSetupAndPostReadThem) {
  EnterSetup();
  // Offsets are bytes within the named variable. In OkaZubSetup the user password starts at 0, the
  // administrator password at 40 and the boot logo at 80, so each password has 40 bytes before the
  // next value begins.
  const struct {
    EFI_FORM_ID form;
    EFI_STRING_ID prompt;
    std::u16string_view variable;
    UINTN offset;
  } kBindings[] = {
      {kBootForm, kBsBootTimeout, u"SetupTimeout", 0},
      {kBootForm, kBsBootLogo, u"OkaZubSetup", 80},
      {kMainForm, kBsUserPassword, u"OkaZubSetup", 0},
      {kMainForm, kBsAdministratorPassword, u"OkaZubSetup", 40},
      {kMainForm, kBsSystemLanguage, u"PlatformLang", 0},
      {kBootForm, kBsBootOptionNumber, u"BootOrder", 0},
      {kBootForm, kBsDriverOptionNumber, u"DriverOrder", 0},
      {kBootForm, kBsSetupMode, u"Setup", 436},
      {kBootForm, kBsPageAnimations, u"Setup", 438},
      {kBootForm, kBsBootMenu, u"Setup", 441},
      {kBootForm, kBsBrandImage, u"Setup", 453},
      {kBootForm, kBsPortLines, u"Setup", 245},
      {kTuningForm, kBsTuningProfile, u"Setup", 437},
      {kMonitorForm, kBsCpuFanLowLimit, u"ZFan", 4},
      {kMonitorForm, kBsChassisFanLowLimit, u"ZFan", 22},
  };
  for (const auto& row : kBindings) {
    const CONTROL_RECORD* control = ControlWithPrompt(row.form, row.prompt);
    ASSERT_NE(control, nullptr);
    // The row leads to its variable through the slot number, and GetVariableOffset gives the byte
    // in it. For the tuning profile that must end at Setup, byte 437.
    const VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
    ASSERT_NE(variable, nullptr);
    // The whole name is compared, so a row bound to SetupTimeout is not taken for one bound to
    // Setup.
    EXPECT_EQ(std::u16string_view(variable->name), row.variable) << row.prompt;
    EXPECT_EQ(GetVariableOffset(control), row.offset) << row.prompt;
  }
  // The fixed slots keep their places: the language is slot 1, the time-out 2, the passwords 5.
  EXPECT_EQ(ControlWithPrompt(kMainForm, kBsSystemLanguage)->variable_slot, 1u);
  // Slot numbers are checked apart from names, because a variable can keep its name and still move
  // to another slot when the order of the variable stores changes.
  EXPECT_EQ(ControlWithPrompt(kBootForm, kBsBootTimeout)->variable_slot, 2u);
  EXPECT_EQ(ControlWithPrompt(kMainForm, kBsUserPassword)->variable_slot, 5u);
  EXPECT_EQ(ControlWithPrompt(kBootForm, kBsBootOptionNumber)->variable_slot, 7u);
  EXPECT_EQ(ControlWithPrompt(kBootForm, kBsDriverOptionNumber)->variable_slot, 23u);
}

// Bytes of "Setup" that POST reads on its own must lie outside every row's value: a text typed
// to its full length once reached the TPM byte.
TEST_F(BoardForms, NoRowsValueCoversABytePostReadsOnItsOwn) {
  EnterSetup();
  constexpr UINTN kPostBytes[] = {kSetupTpmExpectedOffset, kSetupCsmRequestOffset,
                                  kSetupCsmModeOffset};
  for (PAGE_RECORD* page : BoardPages()) {
    for (UINTN index = 0; index < page->control_count; ++index) {
      const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                    page->ControlOffsets()[index]);
      const VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
      // Only rows with a question in Setup can cover these bytes. An offset in another variable
      // may have the same number without touching them.
      if (control->question_opcode == 0 || variable == nullptr ||
          std::u16string_view(variable->name) != u"Setup") {
        continue;
      }
      const UINTN first = GetVariableOffset(control);
      const UINTN width = GetValueWidth(reinterpret_cast<const uint8_t*>(control->question_opcode));
      for (const UINTN post_byte : kPostBytes) {
        // The value takes the bytes from first up to, but not including, first + width. A value at
        // 10 that is 4 wide covers 10 to 13: a POST byte at 13 fails and one at 14 passes.
        EXPECT_FALSE(first <= post_byte && post_byte < first + width)
            << "the row of prompt " << control->prompt_token << " covers byte " << post_byte;
      }
    }
  }
}

TEST_F(BoardForms, ExitRowsAreTakenAsActionsAndTabsOpenAsPages) {
  EnterSetup();
  UINTN actions = 0;
  for (const CONTROL_RECORD* control : Controls(kExitForm)) {
    const VARIABLE_KEYED_RECORD* entry = nullptr;
    const uint16_t value = GetConditionVariable(control, &entry);
    // Rows without a keyed entry and rows of the other lists are not actions and are passed over.
    if (entry == nullptr || entry->code != kKeyedExitActions) continue;
    // The text-mode controls pass a copy of the record's header alone.
    CONTROL_RECORD header = {};
    std::memcpy(&header, control, sizeof(header));
    EXPECT_TRUE(HandleSpecialSubmenuAction(&header)) << "action " << value;
    ++actions;
  }
  // Without this count the test would also pass on an Exit page where no action row was found at
  // all.
  EXPECT_NE(actions, 0u);
  for (const CONTROL_RECORD* control : Controls(kGroupForm)) {
    // The same handler must decline the rows of the group page, or choosing a tab would run an
    // action instead of opening the page.
    EXPECT_FALSE(HandleSpecialSubmenuAction(control)) << "a tab opens as its page";
  }
}

// The shell that cannot be started (there is none here) leaves the console as the text pages
// need it, whatever mode the attempt left behind, and says why it did not start.
TEST_F(BoardForms, AShellThatDoesNotStartLeavesTheTextPagesLaidOutAgain) {
  EnterSetup();
  constexpr UINTN kOtherMode = 2;  // 100 x 31 on the fake console
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = SystemTable()->con_out;
  // The text pages' layout is 80 by 25, while the console is put in a 100-column mode. The 80
  // columns expected at the end can come only from the mode being set again.
  gTextColumns = 80;
  gTextRows = 25;
  ASSERT_EQ(console->set_mode(console, kOtherMode), EFI_SUCCESS);
  EFI_KEY_DATA enter = {};
  enter.key.unicode_char = CHAR_CARRIAGE_RETURN;
  // Queued in advance, because the call below returns only after the warning has been answered.
  firmware().console().Press(enter);  // the warning's Ok

  // The result is false although the row is an action, since the shell was not started.
  EXPECT_FALSE(HandleSpecialSubmenuAction(ControlWithPrompt(kToolForm, kBsShell)));
  EXPECT_EQ(firmware().console().Columns(), 80u);
}

TEST_F(BoardForms, OnlyOtherDriversFormSetsCountAsDynamicPages) {
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  constexpr EFI_GUID kDriverFormSet = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  // A small form set of another driver, with one form. Its texts use token 2, the one string that
  // the package below defines.
  IfrPackageBuilder b;
  b.FormSet(kDriverFormSet, 2, 2);
  b.Form(1, 2).Subtitle(2).End();
  b.End();
  STRING_PACKAGE strings;
  strings.language = "en-US";
  strings.strings = {{2, u"Driver"}};
  const std::vector<uint8_t> list =
      BuildPackageList(kDriverFormSet, {BuildStringPackage(strings), b.Build()});
  EFI_HII_HANDLE driver = nullptr;
  // Registered before the board's forms, so both package lists are in the database when the forms
  // are parsed and counted.
  ASSERT_EQ(gHiiDatabase->new_package_list(
                gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                nullptr, &driver),
            EFI_SUCCESS);
  RegisterBoardForms();

  EXPECT_EQ(Page(kExitForm)->parent_page, 0) << "the board's tabs are there";
  const FakeVariableStore::VARIABLE* count =
      firmware().variables().Find(u"DynamicPageCount", kDynamicPageCountGuid);
  ASSERT_NE(count, nullptr);
  // The size is asserted before the copy, which reads exactly 8 bytes.
  ASSERT_EQ(count->data.size(), sizeof(uint64_t));
  uint64_t value = 0;
  std::memcpy(&value, count->data.data(), sizeof(value));
  EXPECT_EQ(value, 1u) << "the driver's form set, not the board's";
}

}  // namespace

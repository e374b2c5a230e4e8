// Saving from setup as a person does it: a change is listed in the "Save & reset" summary, its Ok
// stores the value and the change log and leaves setup with a reset; without a change nothing is
// logged; a refused save writes nothing and stays; Exit Without Saving discards and resets only
// after an earlier save; the last-modified window reads the stored log back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/engine/setup_data.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/change_list.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/save_summary.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/view.h"
#include "tests/browser/support/forms_fixture.h"
#include "tests/gui/gui_stage.h"
#include "uefi/board_contract.h"
#include "uefi/ifr_builder.h"

namespace {

using testing::ElementsAre;

// One of the board's own form sets, whose settings the summary lists.
constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_QUESTION_ID kX = 1;
constexpr EFI_QUESTION_ID kLimit = 2;
// A second store, a plain NVRAM variable, that a test write-protects.
constexpr EFI_GUID kNvramStoreGuid = {0x77777777, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};
constexpr EFI_VARSTORE_ID kNvramStore = 6;
constexpr EFI_QUESTION_ID kY = 3;
constexpr uint32_t kNvAttributes = 7;

enum Token : EFI_STRING_ID {
  kTitle = 20,
  kXPrompt = 30,
  kLimitPrompt = 31,
  kOff = 40,
  kOn = 41,
  kRefusal = 42,
};

constexpr const char16_t* kNoChanges = u"You have not made any changes to the BIOS settings.";

class Saving : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{kTitle, u"Board"}, {kXPrompt, u" X "}, {kLimitPrompt, u"Limit"},
            {kOff, u"Off"},     {kOn, u"On"},       {kRefusal, u"X may not be On"}};
  }

  void TearDown() override {
    if (gSaveSummaryTree != nullptr) DestroyNodeWidgets(gSaveSummaryTree);
    if (gLastModifiedTree != nullptr) DestroyNodeWidgets(gLastModifiedTree);
    if (gConfirmDialog != nullptr) DestroyNodeWidgets(gConfirmDialog);
    FreeCache(&gEntryValueCache, gEntryValueCacheCount);
    FreeCache(&gVariableCache, gVariableCacheCount);
    FreeStoredValueSnapshot();
    FormsFixture::TearDown();
  }

  // X (Off, On) and a hexadecimal Limit on the board's page; with `refuse`, a no-submit-if holds
  // while X is On.
  void ParseForms(bool refuse = false, bool nvram_store = false) {
    IfrPackageBuilder b;
    b.FormSet(kSetupFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    if (nvram_store) b.VarStoreEfi(kNvramStoreGuid, kNvramStore, kNvAttributes, 4, "Nv");
    b.Form(9, kTitle);
    b.End();
    b.Form(1, kTitle);
    b.OneOf({.prompt = kXPrompt, .id = kX, .var_store_id = kStore, .var_store_info = 0},
            EFI_IFR_NUMERIC_SIZE_1);
    b.Option(kOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0).Option(kOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
    if (refuse) b.NoSubmitIf(kRefusal).Op(EFI_IFR_THIS_OP).Uint8(1).Op(EFI_IFR_EQUAL_OP).End();
    b.End();
    b.Numeric({.prompt = kLimitPrompt, .id = kLimit, .var_store_id = kStore, .var_store_info = 4},
              EFI_IFR_NUMERIC_SIZE_4 | EFI_IFR_DISPLAY_UINT_HEX, {0, 0xFFFFFFFF, 1})
        .End();
    if (nvram_store) {
      b.Numeric({.prompt = kLimitPrompt, .id = kY, .var_store_id = kNvramStore},
                EFI_IFR_NUMERIC_SIZE_1, {0, 0xFF, 1})
          .End();
    }
    b.End();
    b.End();
    Parse(b.Build());
    // The board's own pages come with the setup data, not as pages of driver forms.
    PAGE_RECORD* page = nullptr;
    for (UINTN index = 0; GetPageRecord(index, &page) == EFI_SUCCESS; ++index) {
      page->flags &= ~kPageDynamic;
    }
    // The working cache in pool memory, as the engine keeps it: a discard replaces it.
    VARIABLE_CACHE_ENTRY* working = AllocateCache(gVariableCacheCount);
    ASSERT_NE(working, nullptr);
    for (UINTN slot = 0; slot < gVariableCacheCount; ++slot) {
      working[slot] = gVariableCache[slot];
      gVariableCache[slot] = {};
    }
    gVariableCache = working;
    // What setup entry keeps of every value, for the change list.
    gEntryValueCacheCount = gVariableCacheCount;
    gEntryValueCache = AllocateCache(gEntryValueCacheCount);
    for (UINTN slot = 0; slot < gVariableCacheCount; ++slot) {
      SetCacheEntry(&gEntryValueCache[slot], gVariableCache[slot].buffer,
                    gVariableCache[slot].size);
    }
    ASSERT_TRUE(stage_.Start(&firmware()));
    BuildConfirmDialog();
    ASSERT_NE(gConfirmDialog, nullptr);
  }

  UINTN StoreSlot() {
    for (UINTN page = 0;; ++page) {
      CONTROL_RECORD* control = nullptr;
      UINTN count = 0;
      if (GetPageControlCount(page, &count) == EFI_NOT_READY) return 0;
      if (count != 0 && GetPageControl(page, 0, &control) == EFI_SUCCESS &&
          control->question_id == kX) {
        return control->variable_slot;
      }
      if (page > 64) return 0;
    }
  }

  void Set(UINTN offset, uint32_t value, UINTN width) {
    ASSERT_EQ(SetSetupValue(StoreSlot(), offset, width, &value), EFI_SUCCESS);
  }

  std::vector<std::u16string> SummaryRows() {
    ShowSaveSummary();
    stage_.Pass();
    EXPECT_EQ(ShownWindow(), gSaveSummaryTree);
    ITEM_NODE* list = FindNodeById(gSaveSummaryTree, 40967);
    std::vector<std::u16string>* rows = list != nullptr ? WindowListRows(list->record) : nullptr;
    return rows != nullptr ? *rows : std::vector<std::u16string>{};
  }

  void PressSummaryOk() {
    ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
    ASSERT_NE(ok, nullptr);
    OnSaveSummaryOk(ok->record, 0);
  }

  void Answer(bool ok, uint32_t action, void (*open)()) {
    open();
    ASSERT_EQ(ConfirmDialogAction(), action);
    ITEM_NODE* button = FindNodeByOwnId(gConfirmDialog, ok ? kConfirmOkId : kConfirmCancelId);
    ASSERT_NE(button, nullptr);
    ok ? OnConfirmOk(button->record, 0) : OnConfirmCancel(button->record, 0);
  }

  std::vector<std::u16string> StoredLog() {
    const auto* log = firmware().variables().Find(kBiosEventLogName, kSetupUtilityVariableGuid);
    return log != nullptr ? DecodeEventLog(log->data) : std::vector<std::u16string>{};
  }

  bool Quitting() { return CApplication::GetInstance()->IsQuitting(); }

  GuiStage stage_;
};

TEST_F(Saving, AChangeIsListedAndOkStoresItWithItsLogAndResets) {
  ParseForms();
  Set(0, 1, 1);
  Set(4, 0xABCDEF01, 4);
  EXPECT_THAT(SummaryRows(), ElementsAre(u"X [Off]->[On]", u"Limit [0]->[abcdef01]"));
  EXPECT_EQ(store_[0], 0) << "nothing is stored before Ok";

  PressSummaryOk();
  EXPECT_EQ(store_[0], 1);
  EXPECT_TRUE(Quitting());
  EXPECT_TRUE(SetupChanges().reset_required);
  const std::vector<std::u16string> log = StoredLog();
  ASSERT_EQ(log.size(), 3u);
  // The time stamp first: "[yyyy/mm/dd hh:mm:ss]".
  EXPECT_EQ(log[0].size(), 21u);
  EXPECT_EQ(log[0].substr(0, 1) + log[0].substr(5, 1) + log[0].substr(20), u"[/]");
  EXPECT_EQ(log[1], u"X [Off]->[On]");

  OpenLastModified();
  stage_.Pass();
  ITEM_NODE* list = FindNodeById(gLastModifiedTree, 40967);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*WindowListRows(list->record), log);
}

TEST_F(Saving, WithoutAChangeOkResetsAndLogsNothing) {
  ParseForms();
  Set(0, 1, 1);
  Set(0, 0, 1);  // changed and changed back
  EXPECT_THAT(SummaryRows(), ElementsAre(kNoChanges));
  PressSummaryOk();
  EXPECT_TRUE(Quitting());
  EXPECT_TRUE(SetupChanges().reset_required);
  EXPECT_TRUE(StoredLog().empty());

  OpenLastModified();
  stage_.Pass();
  EXPECT_THAT(*WindowListRows(FindNodeById(gLastModifiedTree, 40967)->record),
              ElementsAre(kNoChanges));
}

TEST_F(Saving, TheLogOfASecondSummaryReplacesTheFirst) {
  ParseForms();
  Set(0, 1, 1);
  SummaryRows();  // Cancel: the summary is left without saving
  Set(4, 7, 4);
  EXPECT_THAT(SummaryRows(), ElementsAre(u"X [Off]->[On]", u"Limit [0]->[7]"));
  PressSummaryOk();
  const std::vector<std::u16string> log = StoredLog();
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(Saving, ARefusedSaveWritesNothingAndStaysInSetup) {
  ParseForms(/*refuse=*/true);
  Set(0, 1, 1);
  SummaryRows();
  PressSummaryOk();
  EXPECT_EQ(store_[0], 0);
  EXPECT_FALSE(Quitting());
  EXPECT_FALSE(SetupChanges().reset_required);
  EXPECT_TRUE(StoredLog().empty()) << "the log still tells what was last saved";

  Answer(true, kActionSaveAndExit, ConfirmSaveAndExit);
  EXPECT_EQ(store_[0], 0);
  EXPECT_FALSE(Quitting());
}

// A save that fails part-way says so and stays in setup, but what reached a store takes effect:
// the reset is still due, and a later exit without saving keeps it.
TEST_F(Saving, ASaveThatFailsPartWayStillResetsForWhatWasWritten) {
  ParseForms(/*refuse=*/false, /*nvram_store=*/true);
  Set(0, 1, 1);
  UINTN nvram_slot = 0;
  while (nvram_slot < VariableCount() && GetVariableRecord(nvram_slot)->guid != kNvramStoreGuid) {
    ++nvram_slot;
  }
  const uint8_t y = 9;
  ASSERT_EQ(SetSetupValue(nvram_slot, 0, 1, &y), EFI_SUCCESS);
  firmware().variables().Protect(u"Nv", kNvramStoreGuid);
  SummaryRows();
  KEY_CODE_RECORD enter = {};
  enter.unicode_char = CHAR_CARRIAGE_RETURN;
  stage_.key_code().Press(enter);  // the Ok of the box that says the save failed
  PressSummaryOk();
  EXPECT_EQ(store_[0], 1) << "the driver's store was written";
  EXPECT_FALSE(Quitting()) << "the failure is shown and setup stays";
  EXPECT_TRUE(SetupChanges().reset_required);

  Answer(true, kActionExitWithoutSaving, ConfirmExitWithoutSaving);
  EXPECT_TRUE(SetupChanges().reset_required);
}

TEST_F(Saving, ExitWithoutSavingDiscardsAndDoesNotReset) {
  ParseForms();
  Set(0, 1, 1);
  RequireReset();  // the value asks for a reset
  Answer(true, kActionExitWithoutSaving, ConfirmExitWithoutSaving);
  EXPECT_EQ(store_[0], 0);
  EXPECT_TRUE(Quitting());
  EXPECT_FALSE(SetupChanges().reset_required);
  uint8_t cached = 0xFF;
  GetSetupValue(StoreSlot(), 0, 1, &cached, false);
  EXPECT_EQ(cached, 0);
}

TEST_F(Saving, ExitWithoutSavingAfterSaveSetupValuesStillResets) {
  ParseForms();
  Set(0, 1, 1);
  RequireReset();
  Answer(true, kActionSaveValues, ConfirmSaveValues);
  EXPECT_EQ(store_[0], 1);
  EXPECT_FALSE(Quitting());
  Answer(true, kActionExitWithoutSaving, ConfirmExitWithoutSaving);
  EXPECT_TRUE(Quitting());
  EXPECT_TRUE(SetupChanges().reset_required);
}

TEST_F(Saving, LoadOptimizedDefaultsChangesOnlyTheCache) {
  ParseForms();
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);
  Set(0, 1, 1);
  Answer(false, kActionLoadOptimizedDefaults, ConfirmLoadOptimizedDefaults);
  uint8_t cached = 0;
  GetSetupValue(StoreSlot(), 0, 1, &cached, false);
  EXPECT_EQ(cached, 1) << "Cancel keeps the value";
  Answer(true, kActionLoadOptimizedDefaults, ConfirmLoadOptimizedDefaults);
  GetSetupValue(StoreSlot(), 0, 1, &cached, false);
  EXPECT_EQ(cached, 0);
  EXPECT_EQ(store_[0], 0);
  EXPECT_FALSE(Quitting());
}

// A person with a pointer only: the summary's Ok answers a click as it answers Enter.
TEST_F(Saving, AClickOnTheSummarysOkStoresAndResets) {
  ParseForms();
  Set(0, 1, 1);
  SummaryRows();
  CView* ok = NodeView(FindNodeById(gSaveSummaryTree, kSaveSummaryOkView));
  ASSERT_NE(ok, nullptr);
  ASSERT_EQ(CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView(), ok)
      << "the summary opens with Ok focused";
  stage_.Click(ok->GetScreenX() + ok->GetWidth() / 2, ok->GetScreenY() + ok->GetHeight() / 2);
  EXPECT_EQ(store_[0], 1);
  EXPECT_TRUE(Quitting());
}

}  // namespace

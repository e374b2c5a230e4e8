// The QX page as a user meets it: setup entered as POST enters it, with the board's forms, its
// variables and its information protocols on the fake firmware, a screen and the pointer device.
// "Setup" asks for the QX page, so it is the first thing shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "frontend/hii_format.h"
#include "frontend/item_events.h"
#include "frontend/message_box.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/boot_menu_popup.h"
#include "frontend/pages/boot_priority_list.h"
#include "frontend/pages/language_popup.h"
#include "frontend/pages/qx_page.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/save_summary.h"
#include "frontend/service/setup_service.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/date_time_dialog.h"
#include "frontend/tools/fan_tables.h"
#include "frontend/tools/hot_key_tools.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/focus_manager.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/widgets/cross_fade_image.h"
#include "gui/widgets/edit_box.h"
#include "post/boot/boot_options.h"
#include "post/flow/post_status.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "reference-board/forms/board_variables.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "tests/fake/variables.h"
#include "tests/frontend/support/board_scenario.h"
#include "tests/frontend/support/recording_fan_controller.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/board_info.h"
#include "uefi/device_path.h"
#include "uefi/fan_table.h"
#include "uefi/global_variable.h"
#include "uefi/hii_config_access.h"
#include "uefi/key_code.h"
#include "uefi/smart_fan.h"
#include "uefi/unicode_collation.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

// The profile values as the "Setup" byte holds them, in the order in which a click on the
// profile's name steps through them: 0, 1, 2 and back to 0.
constexpr uint8_t kTuningPowerSaving = 0;  // the board's default
constexpr uint8_t kTuningNormal = 1;
constexpr uint8_t kTuningOptimal = 2;

// A memory slot holds a module only in slot 0.
EFI_STATUS EFIAPI OneModule(DIMM_INFO_PROTOCOL*, UINTN slot, DIMM_INFO_RECORD* record) {
  // Refusing the other slots is what leaves the second slot's line at "DIMM_B1: N/A", while slot 0
  // supplies the module's line and the memory total.
  if (slot != 0) return EFI_NOT_FOUND;
  const std::u16string name = u"KESTRL-8G";
  // The count takes in the terminating null: nine characters and one more make 10 CHAR16, or 20
  // bytes. Without it the reader would run on into whatever the record held before.
  std::memcpy(record->name, name.c_str(), (name.size() + 1) * sizeof(CHAR16));
  record->size_mb = 8192;
  record->speed_mhz = 2400;
  return EFI_SUCCESS;
}

// Fixture that runs the real setup loop and acts from inside it. OnPass is called once a pass and
// hands the pass number to on_pass_, where each test hooks in; the run helpers install that hook
// and then block in RunGraphicalSetup until something calls Quit. Widget events are mostly handed
// straight to the item handler, while pointer and key input go through the fake devices.
class QxPage : public BoardScenario {
 protected:
  // The strings are given before the board starts. The processor and memory protocols can follow
  // StartBoard because the page that reads them is built only when a test runs setup.
  void SetUp() override {
    GivenKeyboardAndLanguage();
    // The keys are string tokens. Several texts are only starting values that the page replaces,
    // such as "Speed: N/A", which becomes "Speed: 3600 MHz"; others, such as the profile names and
    // the tooltip's text, are what the tests look for literally.
    GivenDriverStrings({{"en-US",
                         {{1, u"English"},
                          {56, u"Ok"},
                          {57, u"Cancel"},
                          {48, u"Exit Without Saving"},
                          {49, u"Quit without saving?"},
                          {272, u" "},
                          {273, u" "},
                          {274, u"Speed: "},
                          {275, u"Speed: N/A"},
                          {276, u"Memory: "},
                          {277, u"Memory: N/A"},
                          {279, u"N/A"},
                          {282, u"N/A"},
                          {284, u"N/A"},
                          {333, u"N/A"},
                          {335, u"N/A"},
                          {287, u"DIMM_A1: N/A"},
                          {289, u"DIMM_B1: N/A"},
                          {363, u"Power Saving"},
                          {364, u"Normal"},
                          {365, u"Vorn Optimal"},
                          {366, u"Customized"},
                          {367, u"Normal"},
                          {399, u"Advanced Mode(F7)"},
                          {328, u"Disabled"},
                          {401, u"Profile#1"},
                          {402, u"Profile#2"},
                          {404, u"Disabled"},
                          {500, u"System Date & Time setting"},
                          {510, u"Save"},
                          {511, u"Cancel"},
                          {520, u"Storage on or off"}}}});
    StartBoard(true);
    firmware().protocols().InstallPlatformProtocol(nullptr, kCpuInfoProtocolGuid, &cpu_);
    firmware().protocols().InstallPlatformProtocol(nullptr, kDimmInfoProtocolGuid, &dimms_);
  }

  // Reads the variable store itself, not the cache that setup edits, so it shows what was really
  // saved. A missing variable or one too short gives 0xEE, which none of the expected values
  // equals, so absence is not mistaken for a stored 0.
  uint8_t StoredByte(const CHAR16* name, const EFI_GUID& guid, UINTN offset) {
    const FakeVariableStore::VARIABLE* variable = firmware().variables().Find(name, guid);
    return variable != nullptr && offset < variable->data.size() ? variable->data[offset] : 0xEE;
  }

  void OnPass() override {
    ++passes_;

    if (on_pass_) on_pass_(passes_);
    // Ends a run whose hook never quits. Without this limit a test that waits for something that
    // does not happen would hang instead of failing.
    if (passes_ >= kPassLimit) CApplication::GetInstance()->Quit();
  }

  // A click on the item of that own id reaches it as its widget reports it.
  void Click(int32_t own_id) {
    ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, own_id);
    ASSERT_NE(node, nullptr);
    // The event goes straight to the item handler, with the record's address as the item's
    // identity and no extra value. No pointer or focus is involved, so a click works in the same
    // pass and its effect can be checked on the next line.
    WIDGET_EVENT event = {kEventActivated};
    HandleItemEvent(reinterpret_cast<uint64_t>(node->record), &event, nullptr);
  }

  // Needs the save summary to be open, which OnSaveExitKey does. A failed ASSERT returns only from
  // this helper and the calling test goes on, so the checks after the run still execute.
  void PressSummaryOk() {
    ASSERT_EQ(ShownWindow(), gSaveSummaryTree);
    ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
    ASSERT_NE(ok, nullptr);
    OnSaveSummaryOk(ok->record, 0);
  }

  // Runs setup; `act` runs once the page has been drawn, and the run ends after it.
  void RunSetup(const std::function<void()>& act) {
    SetPostState(kPostSetupRunning);
    on_pass_ = [&](int pass) {
      // The first two passes let the page be built and drawn, so `act` finds widgets with
      // positions and sizes. Nothing here resets passes_, so a second run in the same test would
      // start beyond pass 3 and not reach `act`.
      if (pass != 3) return;
      act();
      CApplication::GetInstance()->Quit();
    };
    EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  }

  // Runs setup; from the third pass on, each pass runs the next step, and the run ends after
  // the last.
  void RunSetupSteps(const std::vector<std::function<void()>>& steps) {
    SetPostState(kPostSetupRunning);
    on_pass_ = [&](int pass) {
      // Step 0 runs in pass 3, step 1 in pass 4, and so on. The quit comes one pass after the last
      // step, so 41 steps use passes 3 to 43 and the run ends in pass 44. A list longer than 198
      // steps would be cut off by kPassLimit.
      const int step = pass - 3;
      if (step < 0) return;
      if (step < static_cast<int>(steps.size())) {
        steps[step]();
      } else {
        CApplication::GetInstance()->Quit();
      }
    };
    EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  }

  static constexpr int kPassLimit = 200;
  DIMM_INFO_PROTOCOL dimms_ = {OneModule};
  std::function<void(int)> on_pass_;
};

TEST_F(QxPage, ShowsTheBoardsSpeedMemoryAndEmptySlot) {
  std::vector<std::u16string> shown;
  RunSetup([&] {
    EXPECT_EQ(ShownWindow(), gQxPageRoot);
    shown = ShownTexts();
  });
  // The speed comes from the processor protocol installed in SetUp. The total of 8192 MB is the
  // single module's size, since the other slot reports nothing.
  EXPECT_THAT(shown, Contains(u"Speed: 3600 MHz"));
  EXPECT_THAT(shown, Contains(u"Memory: 8192 MB (DDR4 2400MHz)"));
  EXPECT_THAT(shown, Contains(u"DIMM_A1: KESTRL-8G 8192MB 2400MHz"));
  EXPECT_THAT(shown, Contains(u"DIMM_B1: N/A"));
}

// The views' observers left by building the page run before the first frame, so the page is
// painted once, not once as built and again as laid out.
TEST_F(QxPage, TheFirstFramesPaintTheScreenOnce) {
  std::vector<FakeGraphicsOutput::BLIT> blits;
  RunSetup([&] { blits = screen_.Blits(); });
  // Widened to 64 bits before multiplying, as are the blit areas below. Only copies from a buffer
  // to the screen that cover at least half of it count as a full paint, so small updates do not
  // disturb the count.
  const uint64_t half_screen = uint64_t{screen_.Width()} * screen_.Height() / 2;
  const auto large = std::count_if(blits.begin(), blits.end(), [&](const auto& blit) {
    return blit.operation == EfiBltBufferToVideo &&
           uint64_t{blit.width} * blit.height >= half_screen;
  });
  EXPECT_EQ(large, 1);
}

// A 40-character brand string whose last space within its first 38 characters is its last one.
char gBrand[] = "Vorn Kestrel 8-Core Processor 3.6GHz XYZ";
// The record points at the writable array itself, so code that split the name in place would
// change gBrand. The final check of the test would then see it.
CPU_NAME_RECORD gBrandRecord = {0x00800F11, 0, gBrand};
EFI_STATUS EFIAPI LongBrand(CPU_NAME_PROTOCOL*, UINTN, CPU_NAME_RECORD** record) {
  *record = &gBrandRecord;
  return EFI_SUCCESS;
}

TEST_F(QxPage, ShowsTheBoardAndALongProcessorNameOnTwoLinesWithoutTouchingTheBoardsString) {
  CPU_NAME_PROTOCOL name = {LongBrand};
  firmware().protocols().InstallPlatformProtocol(nullptr, kCpuNameProtocolGuid, &name);
  std::vector<std::u16string> shown;
  RunSetup([&] { shown = ShownTexts(); });
  EXPECT_THAT(shown, Contains(u"ZX90M-KESTRL    BIOS Ver. 3803"));
  // The break replaces the space after "3.6GHz", at index 36, so the first line has 36 characters
  // and "XYZ" moves to the second. Both lines together still give the full name.
  EXPECT_THAT(shown, Contains(u"Vorn Kestrel 8-Core Processor 3.6GHz\nXYZ"));
  EXPECT_STREQ(gBrand, "Vorn Kestrel 8-Core Processor 3.6GHz XYZ");
}

TEST_F(QxPage, AQuestionAskedAgainStillNamesItsButtons) {
  std::vector<std::vector<std::u16string>> labels;
  SetPostState(kPostSetupRunning);
  // The two rounds are spread over passes: ask in 3 and 9, read the labels in 6 and 12, quit in
  // 14. The gaps give the dialog time to be laid out and the Esc time to be read, so the second
  // question opens on a dialog that was closed before.
  on_pass_ = [&](int pass) {
    if (pass == 3 || pass == 9) AskConfirm(exit_questions::kExitWithoutSaving, kActionReturn);
    if (pass == 6 || pass == 12) {
      std::vector<std::u16string> shown;
      for (int32_t id : {kConfirmOkId, kConfirmCancelId}) {
        ITEM_NODE* node = FindNodeByOwnId(gConfirmDialog, id);
        // A missing button is skipped, which makes the list shorter than the two labels expected,
        // so the test fails with a readable difference and not with a null pointer.
        if (node == nullptr) continue;
        std::vector<std::u16string> texts = ::ShownTexts(NodeView(node));
        // A label counts when its text view has room on the button.
        for (const CView* view = NodeView(node)->GetFirstChild(); view != nullptr;
             view = view->GetFirstChild()) {
          if (view->GetWidth() <= 0 || view->GetHeight() <= 0) texts.clear();
        }
        shown.insert(shown.end(), texts.begin(), texts.end());
      }
      labels.push_back(shown);
      // Esc answers the question without carrying out its action. The first Esc also clears the
      // way for the question that pass 9 asks again.
      key_code_.Press({.scan_code = SCAN_ESC});
    }
    if (pass == 14) CApplication::GetInstance()->Quit();
  };
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  EXPECT_THAT(labels, ElementsAre(ElementsAre(u"Ok", u"Cancel"), ElementsAre(u"Ok", u"Cancel")));
}

TEST_F(QxPage, TheNextTuningProfileIsStoredWithItsMemoryTuningWhenSaved) {
  // Starting from Normal makes the single click land on Vorn Optimal, 1 to 2. The byte must be in
  // the store before the run, because setup takes its values from there.
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  std::vector<std::u16string> shown;
  RunSetup([&] {
    Click(kQxTuningName);
    shown = ShownTexts();
    EXPECT_EQ(StoredByte(u"Setup", kSetupVariableGuid, kSetupTuningProfileOffset), kTuningNormal)
        << "nothing is stored before the save";
    // The summary is only opened here; nothing is written until its Ok is pressed. The check just
    // before relies on that order.
    OnSaveExitKey();
    PressSummaryOk();
  });
  EXPECT_THAT(shown, Contains(u"Vorn Optimal"));
  EXPECT_EQ(StoredByte(u"Setup", kSetupVariableGuid, kSetupTuningProfileOffset), kTuningOptimal);
  // The memory tuning lives in a variable of its own. Choosing the profile has to carry these
  // fields along, or the saved profile and the saved memory settings would disagree.
  EXPECT_EQ(StoredByte(kOcmrSettingsVariable, kOcmrSettingsGuid,
                       offsetof(BOARD_OCMR_SETTINGS, memory_profile)),
            1);
  EXPECT_EQ(StoredByte(kOcmrSettingsVariable, kOcmrSettingsGuid,
                       offsetof(BOARD_OCMR_SETTINGS, tuning_mode)),
            0);
}

// A save asked for over the page stores the profile the arrows chose.
TEST_F(QxPage, SaveAndExitStoresTheChosenProfile) {
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  RunSetup([&] {
    Click(kQxTuningName);
    // This save goes through the confirm dialog and not through the summary, so it checks that the
    // chosen profile is also picked up on this second way out.
    ConfirmSaveAndExit();
    ASSERT_EQ(ShownWindow(), gConfirmDialog);
    OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
  });
  EXPECT_EQ(StoredByte(u"Setup", kSetupVariableGuid, kSetupTuningProfileOffset), kTuningOptimal);
}

// A cancelled summary leaves the chosen profile out of the settings that a later save stores.
TEST_F(QxPage, ACancelledSummaryLeavesTheProfileOutOfTheSettings) {
  constexpr int32_t kSummaryCancel = 40969;
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  // Starts with the wrong answer, so the test cannot pass if the run ends before the value is
  // read.
  bool reset_requested = true;
  RunSetup([&] {
    Click(kQxTuningName);
    OnSaveExitKey();
    ASSERT_EQ(ShownWindow(), gSaveSummaryTree);
    // The summary's Cancel closes the popup. What opening the summary had put into the settings
    // must be taken out again, otherwise the save of values that follows would store Vorn Optimal.
    ClosePopup(FindNodeByOwnId(gSaveSummaryTree, kSummaryCancel)->record, 0);
    // Read between the cancel and the next save, because that save may change the pending state
    // again.
    reset_requested = SetupChanges().reset_required;
    ConfirmSaveValues();
    ASSERT_EQ(ShownWindow(), gConfirmDialog);
    OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
  });
  EXPECT_FALSE(reset_requested);
  EXPECT_EQ(StoredByte(u"Setup", kSetupVariableGuid, kSetupTuningProfileOffset), kTuningNormal);
}

TEST_F(QxPage, BothProfilePicturesFadeToTheNextProfile) {
  constexpr int32_t kLargePicture = 45149;
  constexpr int32_t kSmallPicture = 45153;
  std::vector<bool> fading;
  RunSetup([&] {
    Click(kQxTuningName);
    for (int32_t id : {kLargePicture, kSmallPicture}) {
      ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, id);
      ASSERT_NE(node, nullptr);
      // Checked in the same pass as the click, while the fade has only just begun; some passes
      // later it could have finished. The cast is unchecked, so both ids must belong to cross-fade
      // images.
      fading.push_back(static_cast<CCrossFadeImage*>(node->widget)->IsTransitionRunning());
    }
  });
  EXPECT_THAT(fading, ElementsAre(true, true));
}

// A language chosen over the page, or values loaded, reach the page's texts at once.
TEST_F(QxPage, TheSharedRefreshReadsThePagesTextsAgain) {
  constexpr uint16_t kTokenAdvancedMode = 399;
  std::vector<std::u16string> shown;
  RunSetup([&] {
    // Only the string in the package changes here. The page keeps the old text until it reads its
    // strings again, which the next two calls bring about within this same pass.
    ASSERT_EQ(FormatHiiString(gEngineHiiHandle, kTokenAdvancedMode, u"%s", u"Mode avancé(F7)"),
              EFI_SUCCESS);
    RefreshSharedWindows();
    ApplyNodeUpdates(gQxPageRoot);
    shown = ShownTexts();
  });
  EXPECT_THAT(shown, Contains(u"Mode avancé(F7)"));
}

// The profile's name shows in the profile's colour, whichever state its button is in.
TEST_F(QxPage, TheProfileNameTakesTheProfilesColour) {
  const struct {
    uint8_t stored;
    uint32_t colour;
  } cases[] = {{0, 0xFF6CE55A}, {kTuningNormal, 0xFFFFFFFF}, {kTuningOptimal, 0xFFFF0037}};
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  std::vector<std::vector<uint32_t>> colours;
  RunSetup([&] {
    CWidget* name = FindNodeByOwnId(gQxPageRoot, kQxTuningName)->widget;
    for (int i = 0; i < 3; ++i) {
      // The colours are collected before the click, so round 0 shows Normal, round 1 Vorn Optimal
      // and round 2 Power Saving. All four roles are read because the colour must not depend on
      // focus or hover.
      colours.push_back({name->GetTextColor(kRoleNormal), name->GetTextColor(kRoleFocused),
                         name->GetTextColor(kRoleHover), name->GetTextColor(kRoleHoverFocused)});
      Click(kQxTuningName);
    }
  });
  ASSERT_EQ(colours.size(), 3u);
  // Normal, then the next two: Vorn Optimal, and round to Power Saving.
  for (const auto& [shown, stored] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
    // `colours` is indexed by the round and `cases` by the stored value, which is why the pairs
    // are needed: round 2, for example, is compared with case 0.
    EXPECT_THAT(colours[shown], testing::Each(cases[stored].colour)) << "profile " << stored;
  }
}

// With "Setup" byte 245 at 1 the storage column keeps its title and lists no port.
TEST_F(QxPage, SetupByte245LeavesTheStorageListEmpty) {
  constexpr int32_t kStorageTitle = 45115;
  constexpr int32_t kPortList = 45114;
  SetStoredSetupByte(kSetupPortLinesHiddenOffset, 1);
  bool title = false;
  bool lines = true;
  RunSetup([&] {
    title = FindNodeByOwnId(gQxPageRoot, kStorageTitle) != nullptr;
    ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kPortList);
    // A list that is missing altogether counts as having lines, so the test passes only if the
    // list exists and has no children.
    lines = list == nullptr || list->first_child != nullptr;
  });
  EXPECT_TRUE(title);
  EXPECT_FALSE(lines);
}

TEST_F(QxPage, MemoryTuningEditedOnThePagesShowsCustomizedWhichTheArrowsNeverReach) {
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  std::vector<std::u16string> shown;
  std::vector<uint8_t> seen;
  RunSetup([&] {
    SwitchToAdvancedMode();
    // The memory profile changed on the tuning pages.
    void* ocmr = nullptr;
    UINTN size = 0;
    ASSERT_EQ(FindVariableByName(kOcmrSettingsVariable, &kOcmrSettingsGuid, &ocmr, &size),
              EFI_SUCCESS);
    // Flips one bit in the cached variable, so the value differs from the profile's whatever it
    // was before. The stored profile is left at Normal; only the mismatch can turn it into
    // Customized.
    static_cast<uint8_t*>(ocmr)[offsetof(BOARD_OCMR_SETTINGS, memory_profile)] ^= 1;
    SwitchToQxMode();
    shown = ShownTexts();
    seen.push_back(CurrentTuningProfile());
    for (int i = 0; i < 4; ++i) {
      Click(kQxTuningName);
      seen.push_back(CurrentTuningProfile());
    }
  });
  EXPECT_THAT(shown, Contains(u"Customized"));
  // The first value is read on returning to the page. The four clicks then give 0, 1, 2 and 0: the
  // way out of Customized leads to Power Saving, and the round does not pass through Customized
  // again.
  EXPECT_THAT(seen, ElementsAre(kTuningCustomized, 0, 1, 2, 0));
}

// The profile is chosen with the arrows beside its name by pointer, and with Left and Right while
// its name has the focus.
TEST_F(QxPage, TheArrowsAndTheNamesLeftAndRightKeysChooseTheProfile) {
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  std::vector<uint8_t> seen;
  int32_t x = 0;
  int32_t y = 0;
  // Moves the pointer to the middle of an item with no button down and keeps the place in x and y,
  // which the press and release steps reuse. Without shared coordinates those later steps would
  // not know where to press.
  auto point_at = [&](int32_t own_id) {
    CView* view = NodeView(FindNodeByOwnId(gQxPageRoot, own_id));
    ASSERT_NE(view, nullptr);
    x = view->GetScreenX() + view->GetWidth() / 2;
    y = view->GetScreenY() + view->GetHeight() / 2;
    pointer_.Set(x, y, 0);
  };
  std::vector<std::function<void()>> steps;
  for (int32_t arrow : {kQxLeftArrow, kQxRightArrow}) {
    // Moving, pressing and releasing take a step each, so the device shows every state for a whole
    // pass. The profile is recorded before the arrow is used, so each entry in `seen` is the
    // result of the previous action.
    steps.push_back([&, arrow] {
      seen.push_back(CurrentTuningProfile());
      point_at(arrow);
    });
    steps.push_back([&] { pointer_.Set(x, y, kPointerEventLeftButton); });
    steps.push_back([&] { pointer_.Set(x, y, 0); });
  }
  steps.push_back([&] {
    seen.push_back(CurrentTuningProfile());
    CApplication::GetInstance()->SetFocusView(
        NodeView(FindNodeByOwnId(gQxPageRoot, kQxTuningName)));
    key_code_.Press({.scan_code = SCAN_RIGHT});
  });
  // An empty step leaves one pass for the key to be read and handled before the profile is looked
  // at again.
  steps.push_back([] {});
  steps.push_back([&] {
    seen.push_back(CurrentTuningProfile());
    key_code_.Press({.scan_code = SCAN_LEFT});
  });
  steps.push_back([] {});
  steps.push_back([&] { seen.push_back(CurrentTuningProfile()); });
  RunSetupSteps(steps);
  // Traced: start at 1, the left arrow gives 0, the right arrow 1, the Right key 2 and the Left
  // key 1.
  EXPECT_THAT(seen, ElementsAre(kTuningNormal, 0, kTuningNormal, 2, kTuningNormal));
}

TEST_F(QxPage, TabMovesTheFocusOnAndComesBackAround) {
  CView* name = nullptr;
  std::vector<CView*> focused;
  std::vector<std::function<void()>> steps = {[&] {
    name = NodeView(FindNodeByOwnId(gQxPageRoot, kQxTuningName));
    ASSERT_NE(name, nullptr);
    CApplication::GetInstance()->SetFocusView(name);
  }};
  constexpr int kTabs = 40;
  for (int i = 0; i < kTabs; ++i) {
    steps.push_back([&] {
      // The focus is recorded before Tab is pressed, so entry 0 is the name itself and entry 1 is
      // where the first Tab led. The search for the way back therefore starts at entry 2.
      focused.push_back(CPointerDispatcher::GetInstance()->GetFocusManager()->GetFocusedView());
      key_code_.Press({.unicode_char = u'\t'});
    });
  }
  RunSetupSteps(steps);
  ASSERT_GT(focused.size(), 2u);
  EXPECT_NE(focused[1], name) << "Tab left the focus where it was";
  EXPECT_NE(std::find(focused.begin() + 2, focused.end(), name), focused.end())
      << "Tab never came back around";
}

// The button stands near the screen's right edge: the list opens below it and ends at the edge.
TEST_F(QxPage, TheLanguageListOpensUnderThePagesLanguageButtonOnTheScreen) {
  constexpr int32_t kLanguageButton = 45074;
  // The -1 values make the position checks fail if the run stops before the list has been
  // measured.
  int32_t button_right = -1;
  int32_t button_bottom = -1;
  int32_t list_x = -1;
  int32_t list_right = -1;
  int32_t list_y = -1;
  RunSetup([&] {
    CView* button = NodeView(FindNodeByOwnId(gQxPageRoot, kLanguageButton));
    ASSERT_NE(button, nullptr);
    button_right = button->GetScreenX() + button->GetWidth();
    button_bottom = button->GetScreenY() + button->GetHeight();
    // The list is measured right after the click, without waiting for a pass, so opening it must
    // already have placed and sized it.
    Click(kLanguageButton);
    CView* list = NodeView(gLanguagePopupTree);
    ASSERT_NE(list, nullptr);
    list_x = list->GetScreenX();
    list_right = list_x + list->GetWidth();
    list_y = list->GetScreenY();
  });
  EXPECT_GE(list_x, 0);
  EXPECT_EQ(list_right, static_cast<int32_t>(gScreenWidth)) << "it ran past the screen's edge";
  EXPECT_GE(list_right, button_right) << "the list is not under its button";
  EXPECT_GT(list_y, button_bottom);
  // Together with the check before it, this allows a gap of 1 to 7 pixels between the button and
  // the list.
  EXPECT_LT(list_y, button_bottom + 8);
}

// What a language chosen in the Advanced mode does to the page's texts: each reads otherwise.
// A board whose sensors read steady values.
int32_t EFIAPI SteadyTemperature(HW_MONITOR_PROTOCOL*, uint32_t sensor) {
  // Temperatures are in tenths of a degree and the page drops the fraction: 452 shows as 45°C and
  // 331 as 33°C.
  return sensor == kSensorCpuTemperature ? 452 : 331;
}
int32_t EFIAPI SteadyVoltage(HW_MONITOR_PROTOCOL*, uint32_t sensor) {
  // Voltages are in thousandths of a volt, so 1248 shows as "1.248 V". The sensors not named here
  // read 3310.
  switch (sensor) {
    case kSensorCoreVoltage:
      return 1248;
    case kSensor12V:
      return 12050;
    case kSensor5V:
      return 5030;
    default:
      return 3310;
  }
}
int32_t EFIAPI SteadyFan(HW_MONITOR_PROTOCOL*, uint32_t sensor) {
  return sensor == kSensorCpuFan ? 1221 : 628;
}
HW_MONITOR_PROTOCOL gSteadySensors = {SteadyTemperature, SteadyVoltage, SteadyFan};

// The readings show on the first picture of the page, not the package's "N/A" until the ticks
// have gone round.
TEST_F(QxPage, TheReadingsShowAsSoonAsThePageIsShown) {
  firmware().protocols().InstallPlatformProtocol(nullptr, kHwMonitorProtocolGuid, &gSteadySensors);
  std::vector<std::u16string> page;
  RunSetup([&] { page = ShownTexts(); });
  EXPECT_THAT(page, IsSupersetOf({u"45°C", u"1.248 V", u"33°C", u"1221 RPM", u"628 RPM"}));
}

TEST_F(QxPage, ThePageReadsItsTextsAgainWhenItIsShownAgain) {
  constexpr uint16_t kTokenAdvancedMode = 399;
  std::vector<std::u16string> shown;
  RunSetup([&] {
    SwitchToAdvancedMode();
    ASSERT_EQ(FormatHiiString(gEngineHiiHandle, kTokenAdvancedMode, u"%s", u"Mode avancé(F7)"),
              EFI_SUCCESS);
    // The changed string is written while the page is hidden, so it can reach the page only if
    // switching back reads the texts again; no refresh is called in this test.
    SwitchToQxMode();
    shown = ShownTexts();
  });
  EXPECT_THAT(shown, Contains(u"Mode avancé(F7)"));
}

TEST_F(QxPage, F7SwitchesFromTheAdvancedModeToThePageAndBack) {
  // Starts setup in the Advanced mode, so the first F7 leads to the QX page and the second one
  // back.
  SetStoredSetupByte(kSetupStartInQxOffset, 0);
  std::vector<ITEM_NODE*> trees;
  ITEM_NODE* main_pages = nullptr;  // the Advanced mode's tree lives while setup runs
  SetPostState(kPostSetupRunning);
  on_pass_ = [&](int pass) {
    if (pass == 3) main_pages = gMainPagesRoot;
    // The window is recorded before the key of the same pass is pressed, so each entry shows the
    // effect of the F7 three passes earlier.
    if (pass == 3 || pass == 6 || pass == 9) trees.push_back(ShownWindow());
    if (pass == 3 || pass == 6) key_code_.Press({.scan_code = SCAN_F7});
    if (pass == 9) CApplication::GetInstance()->Quit();
  };
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  ASSERT_EQ(trees.size(), 3u);
  ASSERT_NE(main_pages, nullptr);
  EXPECT_EQ(trees[0], main_pages);
  EXPECT_EQ(trees[1], gQxPageRoot);
  EXPECT_EQ(trees[2], main_pages);
}

// F7 twice comes back to the page and the row that had the focus.
TEST_F(QxPage, F7TwiceReturnsToTheSamePageAndFocus) {
  SetStoredSetupByte(kSetupStartInQxOffset, 0);
  constexpr uint16_t kBootForm = 10015;
  ITEM_NODE* page = nullptr;
  CView* row = nullptr;
  ITEM_NODE* page_after = nullptr;
  CView* row_after = nullptr;
  bool row_in_page = false;
  bool page_shown = false;
  CFocusManager* focus = CPointerDispatcher::GetInstance()->GetFocusManager();
  RunSetupSteps({
      [&] {
        // The page number is not fixed, so the record is looked up by form id and supplies the
        // number to go to.
        PAGE_RECORD* boot = FindPageRecord(kBootForm);
        ASSERT_NE(boot, nullptr);
        GoToPage(boot->page_id);
      },
      [&] { key_code_.Press({.scan_code = SCAN_DOWN}); },
      [] {},
      [&] {
        page = gCurrentPageNode;
        row = focus->GetFocusedView();
        // Makes sure that the focus really was on a row of this page. If it were null or
        // elsewhere, finding the same focus again afterwards would prove nothing.
        row_in_page = row != nullptr && NodeView(page)->Contains(row);
        key_code_.Press({.scan_code = SCAN_F7});
      },
      [] {},
      [&] {
        EXPECT_EQ(ShownWindow(), gQxPageRoot);
        key_code_.Press({.scan_code = SCAN_F7});
      },
      [] {},
      [&] {
        page_after = gCurrentPageNode;
        row_after = focus->GetFocusedView();
        // Asks the page remembered from before the first F7, not the current one. It must be
        // visible again, since the pointers alone could match while the page stayed hidden.
        page_shown = NodeView(page)->IsVisible();
      },
  });
  ASSERT_TRUE(row_in_page);
  EXPECT_EQ(page_after, page);
  EXPECT_EQ(row_after, row);
  EXPECT_TRUE(page_shown);
}

// The board's memory profile switch, whose answers a test sets.
struct FAKE_MPRF {
  // Must stay the first member. The protocol functions receive only a pointer to it and cast that
  // back to FAKE_MPRF to reach the answers behind it.
  MPRF_PROFILE_PROTOCOL protocol;
  uint8_t availability;
  uint8_t selection;
  uint8_t selected;
};
uint8_t EFIAPI MprfAvailability(MPRF_PROFILE_PROTOCOL* self) {
  return reinterpret_cast<FAKE_MPRF*>(self)->availability;
}
EFI_STATUS EFIAPI MprfSelect(MPRF_PROFILE_PROTOCOL* self, uint8_t index) {
  reinterpret_cast<FAKE_MPRF*>(self)->selected = index;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI MprfCurrent(MPRF_PROFILE_PROTOCOL* self, uint8_t* index) {
  *index = reinterpret_cast<FAKE_MPRF*>(self)->selection;
  return EFI_SUCCESS;
}

TEST_F(QxPage, TheMemoryProfileSwitchShowsDisabledForWhatItDoesNotOffer) {
  FAKE_MPRF mprf = {{MprfAvailability, MprfSelect, MprfCurrent, {}}, 0, 0, 0xEE};
  const std::u16string name = u"DDR4-3600";
  // Copies nine characters without a terminator. The array was zeroed when the struct was
  // initialised, so the name still ends in a null.
  std::copy(name.begin(), name.end(), mprf.protocol.name);
  firmware().protocols().InstallPlatformProtocol(nullptr, kMprfProfileProtocolGuid, &mprf);
  struct CASE {
    uint8_t availability;
    uint8_t selection;
    const char16_t* text;
    int16_t index;
  };
  // Each case is availability, current selection, expected text and expected index. Only
  // availability 3 with selection 1 shows the profile's name. Selections 7 and 255 lie beyond the
  // offered range and come out as index 1, while the text is "Disabled".
  const std::vector<CASE> cases = {
      {0, 0, u"Disabled", 0},   {5, 1, u"Disabled", 0},  {1, 7, u"Disabled", 1},
      {2, 255, u"Disabled", 1}, {3, 1, u"DDR4-3600", 1},
  };
  auto shown = [&] {
    // GetHiiString returns memory from the pool, so the PoolPtr frees it. String 328 is read from
    // the package because that is where the refresh puts the text.
    const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, 328, nullptr));
    ITEM_NODE* selector = FindNodeByOwnId(gQxPageRoot, kQxMprfSelector);
    const auto* index =
        selector != nullptr ? static_cast<int16_t*>(selector->record->text) : nullptr;
    return std::make_pair(std::u16string(text != nullptr ? text.get() : u""),
                          index != nullptr ? *index : int16_t{-1});
  };
  std::vector<std::pair<std::u16string, int16_t>> seen, chosen;
  uint8_t told = 0;
  RunSetup([&] {
    for (const CASE& c : cases) {
      mprf.availability = c.availability;
      mprf.selection = c.selection;
      RefreshMprfText(false);
      seen.push_back(shown());
    }
    // The selector reports the option chosen in its list.
    ITEM_NODE* selector = FindNodeByOwnId(gQxPageRoot, kQxMprfSelector);
    ASSERT_NE(selector, nullptr);
    auto choose = [&](int32_t option) {
      // Sends the option the way the list does, through the event's extra value. The last case
      // still holds at this point, so availability is 3 for both choices.
      WIDGET_EVENT event = {kEventActivated};
      HandleItemEvent(reinterpret_cast<uint64_t>(selector->record), &event, &option);
    };
    choose(2);
    // Read before the second choice, which could replace it. Option 2 must reach the board as 2,
    // with no shift between list and protocol.
    told = mprf.selected;
    chosen.push_back(shown());
    choose(0);
    chosen.push_back(shown());
  });
  ASSERT_EQ(seen.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].text) << "case " << i;
    EXPECT_EQ(seen[i].second, cases[i].index) << "case " << i;
  }
  EXPECT_EQ(told, 2);
  EXPECT_THAT(chosen, ElementsAre(std::make_pair(std::u16string(u"Disabled"), int16_t{2}),
                                  std::make_pair(std::u16string(u"DDR4-3600"), int16_t{0})));
}

// The board's storage-technology action, as the switch calls it.
std::vector<uint8_t>* gStorageActions = nullptr;
uint64_t RecordStorageAction(uint8_t state) {
  gStorageActions->push_back(state);
  return 0;
}

TEST_F(QxPage, TheStorageSwitchExplainsItselfUnderThePointerAndRunsTheBoardsActionWhenPressed) {
  std::vector<uint8_t> actions;
  // The action is a plain function pointer and cannot capture, so it finds the test's vector
  // through this global, which must be set before an event can arrive.
  gStorageActions = &actions;
  // The providers are a global shared with other tests. The copy puts all of them back after the
  // run, so the recording function does not outlive the vector it writes to.
  const BOARD_INFO_PROVIDERS saved = gBoardInfoProviders;
  gBoardInfoProviders.storage_technology_action = RecordStorageAction;
  WINDOW_SELECTOR_DATA data = {};
  data.callback = ShowQxTooltip;
  // The record lives in the test and belongs to no node of the page. The item handler works from
  // the record alone: its code marks it as the switch and its data supplies the callback for the
  // tooltip.
  ITEM_RECORD record = {};
  record.kind = kItemWindow;
  record.code = kCodeQxSelector2;
  record.data = &data;
  auto report = [&](int32_t code, int32_t* extra) {
    WIDGET_EVENT event = {code};
    HandleItemEvent(reinterpret_cast<uint64_t>(&record), &event, extra);
  };
  constexpr int32_t kPointerX = 300;
  constexpr int32_t kPointerY = 200;
  std::u16string text;
  int32_t x = 0, y = 0;
  bool in_front_while_over = false;
  bool in_front_after = true;
  auto tooltip_in_front = [] {
    CView* screen = CRootElement::GetInstance()->GetScreenView();
    CView* tooltip = CRootElement::GetInstance()->GetTooltip()->GetView();
    // The tooltip counts as in front when its view is the screen's last child, the place that is
    // drawn over the others.
    return screen->GetLastChild() == tooltip;
  };
  // The pointer is moved one pass ahead, because the tooltip is placed from the pointer's
  // position, 32 pixels below it: at 300, 200 it stands at 300, 232.
  RunSetupSteps({[&] { pointer_.Set(kPointerX, kPointerY, 0); },
                 [&] {
                   int32_t entered = 0;
                   report(kEventPointerEntered, &entered);
                   auto* tooltip =
                       static_cast<CTooltip*>(CRootElement::GetInstance()->GetTooltip());
                   text = tooltip->GetText();
                   x = tooltip->GetView()->GetX();
                   y = tooltip->GetView()->GetY();
                   in_front_while_over = tooltip_in_front();
                   int32_t left = 1;
                   report(kEventPointerLeft, &left);
                   in_front_after = tooltip_in_front();
                   int32_t on = 1;
                   report(kEventActivated, &on);
                   int32_t off = 0;
                   report(kEventActivated, &off);
                 }});
  gBoardInfoProviders = saved;
  EXPECT_EQ(text, u"Storage on or off");
  EXPECT_EQ(x, kPointerX);
  EXPECT_EQ(y, kPointerY + 32);
  EXPECT_TRUE(in_front_while_over);
  EXPECT_FALSE(in_front_after);
  // Only the presses reach the board, each with the state the switch took.
  EXPECT_THAT(actions, ElementsAre(1, 0));
}

// Three options A, B and C in "BootOrder" (GivenBootOptions).
class QxBootPriority : public QxPage {
 protected:
  // The raw bytes of the stored variable. Each option number takes two bytes, low byte first, so
  // the order 3, 1, 2 reads 3, 0, 1, 0, 2, 0. A missing variable gives an empty vector.
  std::vector<uint8_t> StoredBootOrder() {
    const FakeVariableStore::VARIABLE* order =
        firmware().variables().Find(u"BootOrder", kGlobalVariableGuid);
    return order != nullptr ? order->data : std::vector<uint8_t>{};
  }
  // The drag list reports the order in which its buttons now stand.
  void DropInOrder(std::vector<uint16_t> order) {
    ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kQxBootList);
    ASSERT_NE(list, nullptr);
    WIDGET_EVENT event = {kEventActivated};
    // The event's extra value is typed as a pointer to int32_t, but for this list it leads to
    // 16-bit option numbers. The vector is taken by value, so the numbers exist for the whole call
    // and the caller's list stays as it was.
    HandleItemEvent(reinterpret_cast<uint64_t>(list->record), &event,
                    reinterpret_cast<int32_t*>(order.data()));
  }
  // The option number of each button, in list order.
  std::vector<uint16_t> ButtonOptions() {
    std::vector<uint16_t> options;
    ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kQxBootList);
    for (ITEM_NODE* child = list != nullptr ? list->first_child : nullptr; child != nullptr;
         child = child->next) {
      // The button's token field carries its boot option number. An item without data is listed as
      // 0, so it shows up in the comparison instead of being dropped.
      const WINDOW_ITEM_DATA* data = WindowItemData(child->record);
      options.push_back(data != nullptr ? data->token : 0);
    }
    return options;
  }
  std::vector<uint8_t> CachedBootOrder() {
    void* order = nullptr;
    UINTN size = 0;
    if (FindVariableByName(u"BootOrder", &kGlobalVariableGuid, &order, &size) != EFI_SUCCESS) {
      return {};
    }
    // Returns a copy, so a value taken before a change stays as it was when the cache is edited
    // later. The two pointers select the range constructor, not a list of two values.
    return {static_cast<uint8_t*>(order), static_cast<uint8_t*>(order) + size};
  }
};

TEST_F(QxBootPriority, TheThirdDraggedToTheTopIsStoredFirstAfterF10AndOk) {
  GivenBootOptions();
  std::vector<uint16_t> buttons;
  std::vector<std::u16string> shown;
  RunSetup([&] {
    buttons = ButtonOptions();
    shown = ShownTexts();
    DropInOrder({3, 1, 2});
    // The drop alone must not write to the store; the new order gets there only through the
    // summary's Ok below.
    EXPECT_EQ(StoredBootOrder(), (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
    OnSaveExitKey();
    PressSummaryOk();
  });
  EXPECT_THAT(buttons, ElementsAre(1, 2, 3));
  EXPECT_THAT(shown, Contains(u"C"));
  EXPECT_EQ(StoredBootOrder(), (std::vector<uint8_t>{3, 0, 1, 0, 2, 0}));
}

TEST_F(QxBootPriority, TheSecondDraggedByThePointerWhileTheValuesChangeIsCachedFirstOnF7) {
  GivenBootOptions();
  // Sixteen steps of four pixels move the button up by 64 pixels in small moves, as a real drag
  // does, far enough to pass the button above it.
  constexpr int32_t kStep = 4;
  constexpr int32_t kSteps = 16;
  int32_t x = 0;
  int32_t y = 0;
  std::vector<uint8_t> cached;
  std::vector<std::function<void()>> steps = {[&] {
    ITEM_NODE* list = FindNodeByOwnId(gQxPageRoot, kQxBootList);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->first_child, nullptr);
    CView* second = NodeView(list->first_child->next);
    ASSERT_NE(second, nullptr);
    x = second->GetScreenX() + second->GetWidth() / 2;
    y = second->GetScreenY() + second->GetHeight() / 2;
    pointer_.Set(x, y, 0);
  }};
  steps.push_back([&] { pointer_.Set(x, y, kPointerEventLeftButton); });
  // The page's live values go on changing under the drag.
  for (int32_t i = 0; i < kSteps; ++i) {
    steps.push_back([&] {
      y -= kStep;
      pointer_.Set(x, y, kPointerEventLeftButton);
      // Refreshing in the middle of the drag must neither rebuild the list nor end the drag;
      // either would put the button back or lose the pointer.
      RefreshQxLiveValues();
    });
  }
  steps.push_back([&] { pointer_.Set(x, y, 0); });
  // The buttons stay where they were dropped while the page goes on refreshing.
  constexpr int kRefreshPasses = 8;
  for (int i = 0; i < kRefreshPasses; ++i) steps.push_back([] {});
  std::vector<std::u16string> shown;
  steps.push_back([&] {
    shown = ::ShownTexts(NodeView(FindNodeByOwnId(gQxPageRoot, kQxBootList)));
    // Leaving the page is what carries the dropped order into the cache, so the cache is read only
    // after the switch.
    SwitchToAdvancedMode();
    cached = CachedBootOrder();
  });
  RunSetupSteps(steps);
  EXPECT_THAT(shown, ElementsAre(u"B", u"A", u"C"));
  EXPECT_EQ(cached, (std::vector<uint8_t>{2, 0, 1, 0, 3, 0}));
}

TEST_F(QxBootPriority, SwitchAllGivesTheBootPanelTheColumnAndTakesItBack) {
  GivenBootOptions();
  using GEOMETRY = std::array<int32_t, 5>;  // tuning shown and height, boot y and height, list
  auto geometry = [] {
    CView* tuning = NodeView(FindNodeByOwnId(gQxPageRoot, kQxTuningPanel));
    CView* boot = NodeView(FindNodeByOwnId(gQxPageRoot, kQxBootPanel));
    CView* list = NodeView(FindNodeByOwnId(gQxPageRoot, kQxBootList));
    return GEOMETRY{tuning->IsVisible() ? 1 : 0, tuning->GetHeight(), boot->GetY(),
                    boot->GetHeight(), list->GetHeight()};
  };
  GEOMETRY shown, expanded, collapsed;
  RunSetup([&] {
    ITEM_NODE* button = FindNodeByOwnId(gQxPageRoot, kQxBootPanel)->first_child;
    // The button is found by its handler, because the test has no id for it. The loop runs to the
    // end of the panel's items, and the check after it reports a missing button.
    while (button != nullptr && WindowItemData(button->record)->on_event != SwitchAllBootPriority) {
      button = button->next;
    }
    ASSERT_NE(button, nullptr);
    shown = geometry();
    SwitchAllBootPriority(button->record, 0);
    expanded = geometry();
    SwitchAllBootPriority(button->record, 0);
    collapsed = geometry();
  });
  EXPECT_EQ(shown, (GEOMETRY{1, 228, 230, 311, 245}));
  // The boot panel takes the whole column: it moves from 230 to 0 and grows from 311 to 541, which
  // is 230 + 311. The list grows by the hidden tuning panel's height, 245 + 228 = 473.
  EXPECT_EQ(expanded, (GEOMETRY{0, 0, 0, 541, 473}));
  EXPECT_EQ(collapsed, shown);
}

TEST_F(QxBootPriority, AHiddenOptionKeepsItsPlaceWhileTheShownOnesMove) {
  GivenBootOptions(/*hidden=*/2);
  std::vector<uint16_t> buttons;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
  RunSetup([&] {
    buttons = ButtonOptions();
    before = CachedBootOrder();
    // Only the two options on the screen are reported, so the hidden one must be put back by the
    // code that takes over the order. Losing it here would drop option 2 from the boot order.
    DropInOrder({3, 1});
    SwitchToAdvancedMode();
    after = CachedBootOrder();
  });
  EXPECT_THAT(buttons, ElementsAre(1, 3));
  // The engine keeps hidden options behind the others.
  EXPECT_EQ(before, (std::vector<uint8_t>{1, 0, 3, 0, 2, 0}));
  EXPECT_EQ(after, (std::vector<uint8_t>{3, 0, 1, 0, 2, 0}));
}

// F5 and Ok on the page: the profile and the order on the screen are the defaults', and so is
// what F10 stores.
TEST_F(QxBootPriority, LoadOptimizedDefaultsShowsAndSavesTheDefaultProfileAndOrder) {
  GivenBootOptions();
  SetStoredSetupByte(kSetupTuningProfileOffset, kTuningNormal);
  std::vector<std::u16string> shown;
  std::vector<uint16_t> buttons;
  uint8_t profile = 0xEE;
  RunSetup([&] {
    // Moves both the profile and the order away from the defaults first. Otherwise a load that did
    // nothing would pass as well.
    Click(kQxTuningName);
    DropInOrder({3, 1, 2});
    ConfirmLoadOptimizedDefaults();
    ASSERT_EQ(ShownWindow(), gConfirmDialog);
    OnConfirmOk(FindNodeByOwnId(gConfirmDialog, kConfirmOkId)->record, 0);
    EXPECT_EQ(ShownWindow(), gQxPageRoot);
    // Reads the tuning panel alone, so the text is the profile's name there and not the same words
    // somewhere else on the page.
    shown = ::ShownTexts(NodeView(FindNodeByOwnId(gQxPageRoot, kQxTuningPanel)));
    buttons = ButtonOptions();
    profile = CurrentTuningProfile();
    OnSaveExitKey();
    PressSummaryOk();
  });
  EXPECT_EQ(profile, kTuningPowerSaving);
  EXPECT_THAT(shown, Contains(u"Power Saving"));
  EXPECT_THAT(buttons, ElementsAre(1, 2, 3));
  EXPECT_EQ(StoredByte(u"Setup", kSetupVariableGuid, kSetupTuningProfileOffset),
            kTuningPowerSaving);
  EXPECT_EQ(StoredBootOrder(), (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
}

// Without a drag the switch must not write an order of its own. This is the counterpart to the
// drag tests, where the same switch changes the cache.
TEST_F(QxBootPriority, LeavingWithF7WithoutADragLeavesTheOrderAlone) {
  GivenBootOptions();
  std::vector<uint8_t> cached;
  RunSetup([&] {
    SwitchToAdvancedMode();
    cached = CachedBootOrder();
  });
  EXPECT_EQ(cached, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
}

// The boot menu on F8: options A, B and C in "BootOrder", each with a file of its own whose
// image records that it ran and whether the pointer was off meanwhile.
class QxBootMenu : public QxPage {
 protected:
  static constexpr EFI_GUID kDiskGuid = {0x5d7a91c2, 0x33e0, 0x4b6f, {1, 2, 3, 4, 5, 6, 7, 8}};
  void GivenBootOptions(std::vector<uint16_t> inactive) {
    constexpr uint32_t kNv = 7;
    std::vector<uint8_t> order;
    for (uint16_t number : {1, 2, 3}) {
      const char16_t letter = static_cast<char16_t>(u'A' + number - 1);
      // The same path goes into the boot option and into the fake image, which is how booting an
      // option finds the image whose entry records the letter. The file name makes each path
      // differ.
      const std::vector<uint8_t> path = DevicePathBuilder()
                                            .Vendor(HARDWARE_DEVICE_PATH, kDiskGuid)
                                            .FilePath(std::u16string(1, letter) + u".efi")
                                            .Build();
      const bool active = std::find(inactive.begin(), inactive.end(), number) == inactive.end();
      // A load option byte by byte: four of attributes, whose lowest bit marks it active, two for
      // the path's length, then the one-letter description with its terminator, 10 bytes in all,
      // followed by the path. The length's high byte is fixed at 0, so the path must stay below
      // 256 bytes.
      std::vector<uint8_t> option = {
          active ? uint8_t{1} : uint8_t{0}, 0, 0, 0, static_cast<uint8_t>(path.size()), 0,
          static_cast<uint8_t>(letter),     0, 0, 0};
      option.insert(option.end(), path.begin(), path.end());
      firmware().variables().Put(u"Boot000" + std::u16string(1, u'0' + number), kGlobalVariableGuid,
                                 kNv, option);
      order.insert(order.end(), {static_cast<uint8_t>(number), 0});
      firmware().images().Add(
          {.device_path = path, .entry = [this, letter](EFI_HANDLE, EFI_SYSTEM_TABLE*) {
             booted_ += static_cast<char>(letter);
             pointer_on_while_booted_ = pointer_.enabled;
             return EFI_SUCCESS;
           }});
    }
    firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNv, order);
    collation_.metai_match = FakeMetaiMatch;
    firmware().protocols().InstallPlatformProtocol(nullptr, kUnicodeCollation2ProtocolGuid,
                                                   &collation_);
    // Comes last, because it reads the variables written above; options added afterwards would not
    // be in the tables that setup uses.
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  }
  // Runs setup with the QX page shown, presses `key` and hands the window that follows to `act`.
  void PressOnThePage(uint16_t scan_code, const std::function<void()>& act) {
    SetPostState(kPostSetupRunning);
    // The key goes in at pass 3 and the result is looked at in pass 6, which leaves time for the
    // key to be read and the window to open and be laid out.
    on_pass_ = [&](int pass) {
      if (pass == 3) key_code_.Press({.scan_code = scan_code});
      if (pass != 6) return;
      act();
      CApplication::GetInstance()->Quit();
    };
    EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  }
  ITEM_RECORD* MenuList() {
    ITEM_NODE* list = FindNodeById(gBootMenuTree, kBootMenuListView);
    return list != nullptr ? list->record : nullptr;
  }
  // The row counts from 0 and refers to the list as shown, not to the boot order. MenuList gives
  // null while the menu is closed, so a test checks it first.
  void ChooseRow(int32_t row) {
    WIDGET_EVENT event = {kEventActivated};
    HandleItemEvent(reinterpret_cast<uint64_t>(MenuList()), &event, &row);
  }

  static constexpr int32_t kBootMenuListView = 40967;
  EFI_UNICODE_COLLATION_PROTOCOL collation_{};
  std::string booted_;
  // Starts as true, so only an image that really ran with the pointer off can make it false.
  bool pointer_on_while_booted_ = true;
};

TEST_F(QxBootMenu, F8ListsTheEnabledEntriesAndBootsTheChosenOneThenShowsThePageAgain) {
  GivenBootOptions(/*inactive=*/{2});
  ITEM_NODE* shown = nullptr;
  std::vector<std::u16string> rows;
  ITEM_NODE* after = nullptr;
  PressOnThePage(SCAN_F8, [&] {
    shown = ShownWindow();
    ASSERT_NE(MenuList(), nullptr);
    // The rows are copied before a row is chosen, since choosing one boots the entry and closes
    // the menu.
    if (const auto* list = WindowListRows(MenuList())) rows = *list;
    ChooseRow(1);
    after = ShownWindow();
  });
  EXPECT_EQ(shown, gBootMenuTree);
  EXPECT_THAT(rows, ElementsAre(u"A", u"C"));
  // Row 1 is "C", since the inactive "B" takes no row. Using the row as an index into the whole
  // boot order would have started "B".
  EXPECT_EQ(booted_, "C") << "the second row is the entry after the disabled one";
  EXPECT_FALSE(pointer_on_while_booted_);
  // The pointer is off only while the image runs; it must be on again once the page is back.
  EXPECT_TRUE(pointer_.enabled);
  EXPECT_EQ(after, gQxPageRoot);
}

// A message box runs a loop of its own, which reads the keys but does not poll the pointer.
EFI_STATUS EFIAPI ReadKeyInsideTheBox(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key);
std::function<void()> gOnKeyReadInBox;
KEY_CODE_READ_KEY gReadKey = nullptr;
EFI_STATUS EFIAPI ReadKeyInsideTheBox(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
  // The hook is emptied before it is called, so it runs once even if reading keys from inside it
  // came back here. It runs ahead of the real read, so a key it presses can be returned by this
  // very call.
  if (ModalWindowOpen() && gOnKeyReadInBox) std::exchange(gOnKeyReadInBox, nullptr)();
  return gReadKey(self, key);
}

TEST_F(QxBootMenu, WithoutEntriesF8OnlySaysSoAndReturnsToThePage) {
  std::vector<std::u16string> shown;
  gReadKey = key_code_.Protocol()->read_key;
  // The box holds up the setup loop, so a step for a later pass cannot answer it. Wrapping the key
  // protocol gives the test a way in while the box waits, and the Enter pressed there lets its
  // loop end.
  key_code_.Protocol()->read_key = ReadKeyInsideTheBox;
  gOnKeyReadInBox = [&] {
    shown = ShownTexts();
    key_code_.Press({.unicode_char = CHAR_CARRIAGE_RETURN});  // Ok
  };
  ITEM_NODE* after = nullptr;
  PressOnThePage(SCAN_F8, [&] { after = ShownWindow(); });
  EXPECT_THAT(shown, Contains(u"The system cannot find any bootable devices."));
  EXPECT_EQ(gBootMenuTree, nullptr);
  EXPECT_EQ(after, gQxPageRoot);
}

TEST_F(QxBootMenu, F8DoesNothingInTheAdvancedMode) {
  GivenBootOptions({});
  ITEM_NODE* after = nullptr;
  ITEM_NODE* pages = nullptr;  // the pages' tree is freed when setup ends
  RunSetup([&] {
    SwitchToAdvancedMode();
    // Calls the key's handler directly, so the result does not depend on whether the key would
    // have been delivered in this mode.
    OpenBootMenuKey();
    after = ShownWindow();
    pages = gMainPagesRoot;
  });
  EXPECT_EQ(gBootMenuTree, nullptr);
  EXPECT_EQ(after, pages);
}

// The clock in the page's header and the date and time dialog that it opens.
class QxClock : public QxPage {
 protected:
  enum DialogBox : int32_t {
    kYearBox = 40967,
    kMonthBox = 40970,
    kDayBox = 40973,
    kHourBox = 40977,
    kSaveButton = 40985,
    kCancelButton = 40986,
  };
  void SetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                uint8_t second) {
    // Fields that are not set here, such as the nanoseconds and the time zone, stay 0, so each
    // call sets a fully defined time.
    EFI_TIME time = {};
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    ASSERT_EQ(RuntimeServices()->set_time(&time), EFI_SUCCESS);
  }
  // What a box, or the dialog's root for 0, reports through its widget.
  void Report(int32_t own_id, int32_t code, int32_t* extra = nullptr) {
    // The dialog's root is not looked up by id; 0 selects it, because the timer tick is sent to
    // the whole dialog and not to a box.
    ITEM_NODE* node =
        own_id == 0 ? gDateTimeDialogTree : FindNodeByOwnId(gDateTimeDialogTree, own_id);
    ASSERT_NE(node, nullptr);
    WIDGET_EVENT event = {code};
    HandleItemEvent(reinterpret_cast<uint64_t>(node->record), &event, extra);
  }
  void Tick() { Report(0, kEventTimerTick); }
  // Typing into a box: the first character starts the edit, Enter commits the number.
  void Type(int32_t own_id, int32_t value) {
    Report(own_id, kEventEditing);
    Report(own_id, kEventActivated, &value);
  }
  void Press(int32_t own_id) { Report(own_id, kEventActivated); }
  std::u16string BoxText(int32_t own_id) {
    // A missing box gives "(none)" and a box without text an empty string, so a failed comparison
    // shows which of the two happened.
    ITEM_NODE* node = FindNodeByOwnId(gDateTimeDialogTree, own_id);
    if (node == nullptr || node->widget == nullptr) return u"(none)";
    const char16_t* text = static_cast<CEditBox*>(node->widget)->GetShownText();
    return text != nullptr ? text : u"";
  }
};

TEST_F(QxClock, TheHeaderShowsTheClocksDateTimeAndWeekday) {
  SetClock(2017, 3, 6, 14, 5, 9);
  std::vector<std::u16string> shown;
  RunSetup([&] { shown = ShownTexts(); });
  EXPECT_THAT(shown, Contains(u"03/06/2017"));
  EXPECT_THAT(shown, Contains(u"14:05"));
  // EFI_TIME has no field for the weekday, so the page has to work it out from the date; 6 March
  // 2017 was a Monday.
  EXPECT_THAT(shown, Contains(u"Monday"));
}

// The clock ticks ten times a second but shows minutes: a tick that changes no text blits
// nothing over the clock, and the next minute is shown.
TEST_F(QxClock, TicksWithinAMinuteBlitNothingOverTheClockAndTheNextMinuteShows) {
  SetClock(2017, 3, 6, 14, 5, 9);
  SkRect clock = SkRect::MakeEmpty();
  std::vector<FakeGraphicsOutput::BLIT> ticked;
  std::vector<std::u16string> shown;
  RunSetupSteps({
      [&] {
        ITEM_NODE* node = FindNodeByOwnId(gQxPageRoot, kQxClock);
        ASSERT_TRUE(node != nullptr && node->widget != nullptr);
        clock = node->widget->GetView()->GetBounds();
        // The blits so far belong to building and drawing the page. Clearing them leaves only what
        // the two following stretches of time cause, both within minute 14:05.
        screen_.ClearBlits();
        AdvanceTime(300);
      },
      [&] { AdvanceTime(300); },
      [&] {
        // The blits are copied before the clock is set to 14:06, because drawing the new minute is
        // expected to touch the clock. The empty step after this one leaves a pass for that
        // drawing.
        ticked = screen_.Blits();
        SetClock(2017, 3, 6, 14, 6, 0);
        AdvanceTime(300);
      },
      [&] {},
      [&] { shown = ShownTexts(); },
  });
  // An empty rectangle intersects nothing, so without this check the loop would pass even if the
  // clock had no place on the screen.
  ASSERT_FALSE(clock.isEmpty());
  for (const FakeGraphicsOutput::BLIT& blit : ticked) {
    EXPECT_FALSE(
        SkRect::Intersects(clock, SkRect::MakeXYWH(blit.x, blit.y, blit.width, blit.height)))
        << "a blit at " << blit.x << "," << blit.y;
  }
  EXPECT_THAT(shown, Contains(u"14:06"));
}

TEST_F(QxClock, TheDialogFollowsTheClockUntilTypingAndSaveSetsTheTypedDate) {
  SetClock(2000, 2, 29, 10, 0, 0);
  std::vector<std::u16string> dialog_texts, opened, followed, typed, after_typing;
  ITEM_NODE* dialog = nullptr;
  ITEM_NODE* saved = nullptr;
  RunSetup([&] {
    Click(kQxClock);
    dialog = ShownWindow();
    dialog_texts = ShownTexts();
    opened = {BoxText(kYearBox), BoxText(kMonthBox), BoxText(kDayBox), BoxText(kHourBox)};
    SetClock(2000, 2, 29, 11, 30, 0);
    Tick();
    followed = {BoxText(kHourBox)};
    // 2150 is beyond the range and is held to 2097. The day must follow, because 2097 is not a
    // leap year: 29 becomes 28.
    Type(kYearBox, 2150);
    typed = {BoxText(kYearBox), BoxText(kDayBox)};
    // The clock now differs from the dialog in year and hour. After the typing a tick must leave
    // both alone, so the hour stays at 11 and is saved with the typed date.
    SetClock(2005, 7, 1, 8, 0, 0);
    Tick();
    after_typing = {BoxText(kYearBox), BoxText(kHourBox)};
    Press(kSaveButton);
    saved = ShownWindow();
  });
  EXPECT_EQ(dialog, gDateTimeDialogTree);
  EXPECT_THAT(dialog_texts, IsSupersetOf({u"System Date & Time setting", u"Save", u"Cancel"}));
  EXPECT_THAT(opened, ElementsAre(u"2000", u"2", u"29", u"10"));
  EXPECT_THAT(followed, ElementsAre(u"11"));
  EXPECT_THAT(typed, ElementsAre(u"2097", u"28")) << "2097 has no 29 February";
  EXPECT_THAT(after_typing, ElementsAre(u"2097", u"11")) << "typing stops the following";
  EXPECT_EQ(saved, gQxPageRoot);
  const EFI_TIME now = firmware().Now();
  EXPECT_EQ(now.year, 2097);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 28);
  EXPECT_EQ(now.hour, 11);
}

TEST_F(QxClock, ByKeyboardTheFirstBoxTakesTypedDigitsAndEnterStoresThem) {
  SetClock(2017, 3, 31, 14, 5, 9);
  std::u16string month, day;
  bool follows = true;
  SetPostState(kPostSetupRunning);
  // Opening, digit, Enter and reading are two passes apart, so each key is handled before the
  // next. No box is focused by the test: the digit reaches the month only if the dialog gives its
  // first box the focus. Month 3 becomes 4, and day 31 is cut to 30.
  on_pass_ = [&](int pass) {
    if (pass == 3) Click(kQxClock);
    if (pass == 5) key_code_.Press({.unicode_char = u'4'});
    if (pass == 7) key_code_.Press({.unicode_char = CHAR_CARRIAGE_RETURN});
    if (pass != 9) return;
    month = BoxText(kMonthBox);
    day = BoxText(kDayBox);
    follows = DateTimeDialogFollowsClock();
    CApplication::GetInstance()->Quit();
  };
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
  EXPECT_EQ(month, u"4");
  EXPECT_EQ(day, u"30") << "31 April does not exist";
  EXPECT_FALSE(follows);
}

EFI_STATUS EFIAPI RefuseTime(const EFI_TIME*) { return EFI_DEVICE_ERROR; }

TEST_F(QxClock, CancelLeavesTheClockAndARefusedTimeKeepsTheDialogOpen) {
  SetClock(2017, 3, 6, 14, 5, 9);
  ITEM_NODE* cancelled = nullptr;
  ITEM_NODE* refused = nullptr;
  std::u16string reopened_year;
  uint16_t year_after_cancel = 0;
  RunSetup([&] {
    Click(kQxClock);
    // The value is typed and committed in its box before Cancel, so the test shows that a
    // committed box is still only a value in the dialog and does not reach the clock.
    Type(kYearBox, 2020);
    Press(kCancelButton);
    cancelled = ShownWindow();
    year_after_cancel = firmware().Now().year;
    Click(kQxClock);
    reopened_year = BoxText(kYearBox);
    Type(kHourBox, 9);
    const auto set_time = RuntimeServices()->set_time;
    // The service is replaced only around the press on Save and put back right after it. The typed
    // time must not be lost on an error, so the dialog has to stay open.
    RuntimeServices()->set_time = RefuseTime;
    Press(kSaveButton);
    refused = ShownWindow();
    RuntimeServices()->set_time = set_time;
  });
  EXPECT_EQ(cancelled, gQxPageRoot);
  EXPECT_EQ(year_after_cancel, 2017);
  EXPECT_EQ(reopened_year, u"2017") << "a new opening starts from the clock";
  EXPECT_EQ(refused, gDateTimeDialogTree);
  EXPECT_EQ(firmware().Now().hour, 14);
}

// The favourites, in the Advanced mode: the defaults, the stored list and the favourites tab.
class Favourites : public QxPage {
 protected:
  void SetUp() override {
    QxPage::SetUp();
    // The favourites are a tab of the Advanced mode, so these tests start there and not on the QX
    // page.
    SetStoredSetupByte(kSetupStartInQxOffset, 0);
  }
  void ShowFavouritesTab() {
    ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip);
    ASSERT_NE(strip, nullptr);
    for (ITEM_NODE* tab = strip->first_child; tab != nullptr; tab = tab->next) {
      if (static_cast<TAB_DATA*>(tab->record->data)->form_id == kFormFavourites) {
        OnTabActivated(tab->record);
        return;
      }
    }
    // Reached only when the loop finds no tab of that form; a match returns from inside it.
    FAIL() << "no favourites tab";
  }
  std::vector<QPICK_ENTRY> Stored() {
    const FakeVariableStore::VARIABLE* list =
        firmware().variables().Find(kQuickPicksVariable, kSetupUtilityVariableGuid);
    std::vector<QPICK_ENTRY> entries;
    if (list == nullptr) return entries;
    // The division rounds down, so bytes after the last whole entry are left out, and the copy
    // takes only the whole entries.
    entries.resize(list->data.size() / sizeof(QPICK_ENTRY));
    std::memcpy(entries.data(), list->data.data(), entries.size() * sizeof(QPICK_ENTRY));
    return entries;
  }
};

TEST_F(Favourites, WithoutAStoredListTheTabListsTheDefaults) {
  std::vector<std::u16string> shown;
  RunSetup([&] {
    ShowFavouritesTab();
    shown = ShownTexts();
  });
  EXPECT_THAT(shown, Contains(u"Tuning Profile"));
  EXPECT_THAT(shown, Contains(u"Memory Frequency"));
  ASSERT_NE(gQuickPickCount, 0u);
  EXPECT_EQ(gQuickPicks[0].form_id, 10009);
}

TEST_F(Favourites, AfterDeleteAllNoDefaultsAreAddedAndTheStoredListIsRead) {
  firmware().variables().Put(kQuickPicksClearedVariable, kSetupUtilityVariableGuid, 3, {1});
  // Thirteen bytes: two entries of three 16-bit numbers each and one byte left over. The second
  // entry is 4, 5, 6, and its form id is the third number, hence the 6 expected below.
  firmware().variables().Put(kQuickPicksVariable, kSetupUtilityVariableGuid, 7,
                             {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 9});
  RunSetup([] {});
  ASSERT_EQ(gQuickPickCount, 2u) << "a partial entry at the end is cut";
  EXPECT_EQ(gQuickPicks[1].form_id, 6);
}

TEST_F(Favourites, AControlAddedTwiceIsStoredOnceWhenSavedAndCanBeChangedOnTheTab) {
  std::vector<QPICK_ENTRY> before;
  std::vector<std::u16string> shown;
  RunSetup([&] {
    before.assign(gQuickPicks, gQuickPicks + gQuickPickCount);
    const QPICK_ENTRY first = before.front();
    EXPECT_FALSE(AddQuickPickEntry(first)) << "already a favourite";
    // The first one-of of any page that is not yet a favourite.
    PAGE_RECORD* owner = nullptr;
    CONTROL_RECORD* control = nullptr;
    PAGE_RECORD* page = nullptr;
    bool added = false;
    for (UINTN index = 0; !added && GetPageRecord(index, &page) == EFI_SUCCESS; ++index) {
      for (UINTN i = 0; !added && i < page->control_count; ++i) {
        // The page holds byte offsets into one shared area of control records, not pointers, so
        // each offset is added to the area's start before the cast.
        auto* candidate = reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                                            page->ControlOffsets()[i]);
        if ((candidate->control_type & kControlTypeMask) != kControlOneOf) continue;
        const QPICK_ENTRY entry = QuickPickOf(*page, *candidate);
        // An entry is usable only if looking it up leads back to this same record. If it led to
        // another control, the search for the new row below would compare against the wrong one.
        if (!FindQuickPickControl(entry, &owner, &control) || control != candidate) continue;
        // Refuses a control that is already a favourite and returns false, in which case both
        // loops go on to the next candidate.
        added = AddQuickPickEntry(entry);
      }
    }
    ASSERT_EQ(gQuickPickCount, before.size() + 1);
    EXPECT_FALSE(AddQuickPickEntry(gQuickPicks[gQuickPickCount - 1]));
    // A missing variable would read as 0xEE, so this also shows that adding a favourite has
    // written the flag as 0.
    EXPECT_EQ(StoredByte(kQuickPicksClearedVariable, kSetupUtilityVariableGuid, 0), 0);
    ShowFavouritesTab();
    bool found = false;
    for (ITEM_NODE* row = FindNodeById(gCurrentPageNode, kStyleRow); row != nullptr;
         row = row->next) {
      if (row->record->data == control) found = true;
    }
    EXPECT_TRUE(found) << "the new favourite has its row on the tab";
    OnSaveExitKey();
    PressSummaryOk();
  });
  EXPECT_EQ(Stored().size(), before.size() + 1);
}

TEST_F(Favourites, DeleteAllIsWrittenAtOnceAndRecoverDefaultBringsTheDefaultsBack) {
  std::vector<uint8_t> cleared;
  UINTN emptied = 99;
  std::vector<QPICK_ENTRY> defaults;
  RunSetup([&] {
    defaults.assign(gQuickPicks, gQuickPicks + gQuickPickCount);
    // The handlers are called without a record or an event. No save is made between the calls, so
    // the flag read from the store must have been written by the handler itself.
    DeleteAllQuickPicks(nullptr, 0);
    emptied = gQuickPickCount;
    cleared.push_back(StoredByte(kQuickPicksClearedVariable, kSetupUtilityVariableGuid, 0));
    RecoverDefaultQuickPicks(nullptr, 0);
    cleared.push_back(StoredByte(kQuickPicksClearedVariable, kSetupUtilityVariableGuid, 0));
  });
  EXPECT_EQ(emptied, 0u);
  EXPECT_THAT(cleared, ElementsAre(1, 0));
  ASSERT_EQ(gQuickPickCount, defaults.size());
  // Compares all six bytes of each entry. The count is checked first, so the comparison stays
  // within both lists.
  EXPECT_EQ(std::memcmp(gQuickPicks, defaults.data(), defaults.size() * 6), 0);
}

}  // namespace

class QxFans : public QxPage {
 protected:
  void SetUp() override {
    QxPage::SetUp();
    // Called after the base fixture has started the board. With a null firmware the controller is
    // not connected, but its list of writes still exists and can be checked for being empty.
    controller_.Attach(HasFanController() ? &firmware() : nullptr);
  }
  virtual bool HasFanController() const { return true; }
  uint8_t CachedFanByte(UINTN offset) {
    void* zfan = nullptr;
    UINTN size = 0;
    if (FindVariableByName(u"ZFan", &kSetupVariableGuid, &zfan, &size) != EFI_SUCCESS ||
        offset >= size) {
      return 0xEE;
    }
    return static_cast<uint8_t*>(zfan)[offset];
  }
  uint8_t Register(uint8_t bank, uint8_t reg) const { return controller_.banks[bank][reg]; }

  // Keeps every register write in order as well as the last value of each register by bank, so
  // tests can check either the sequence or the final state.
  RECORDING_FAN_CONTROLLER controller_{};
};

TEST_F(QxFans, FullSpeedWritesFiveRegistersAndReachesNvramOnlyWhenSaved) {
  std::vector<FAN_WRITE> writes;
  uint8_t stored_before_save = 0;
  uint8_t cached = 0;
  RunSetup([&] {
    ASSERT_EQ(LoadFanTables(), EFI_SUCCESS);
    ApplyFanProfile(kFanIdCpu, kFanModeFullSpeed, nullptr, kFanUseTableA, 0);
    writes = controller_.writes;
    cached = CachedFanByte(0);
    // Read after the profile was applied but before the save: the cached byte is already 0 while
    // the store still has its old value.
    stored_before_save = StoredByte(u"ZFan", kSetupVariableGuid, 0);
    OnSaveExitKey();
    PressSummaryOk();
  });
  EXPECT_EQ(writes,
            (std::vector<FAN_WRITE>{
                {0, 0x60, 0x80}, {0, 0x63, 0xFF}, {2, 0x11, 0}, {2, 0x15, 0}, {2, 0x19, 0}}));
  EXPECT_EQ(cached, 0);
  EXPECT_NE(stored_before_save, 0);
  EXPECT_EQ(StoredByte(u"ZFan", kSetupVariableGuid, 0), 0);
}

TEST_F(QxFans, TheTwoSlopeStandardCurveProgramsBothSlopesThenCommits) {
  uint8_t control = 0, profile = 0;
  RunSetup([&] {
    ASSERT_EQ(LoadFanTables(), EFI_SUCCESS);
    FAN_CURVE& standard = gFanTables[kFanTableCpuA].curves[kFanSlotStandard];
    // The curve is replaced before it is selected and applied. The first slope runs from 30
    // degrees at 77 to 50 degrees at 128: 51 over 20, which gives the 20 expected in register
    // 0x64.
    standard = {{30, 50, 70, 80, 90}, {77, 128, 200, 230, 255}};
    SelectFanTable(kFanIdCpu, 0, 0);
    ApplyFanProfile(kFanIdCpu, kFanModeStandard, nullptr, kFanUseTableATwoSlopes, 0);
    control = CachedFanByte(0);
    profile = CachedFanByte(1);
  });
  EXPECT_EQ(Register(0, 0x61), 30);
  EXPECT_EQ(Register(0, 0x62), 70);
  EXPECT_EQ(Register(0, 0x63), 77);
  EXPECT_EQ(Register(0, 0x64), 20);
  EXPECT_EQ(Register(2, 0x10), 50);
  EXPECT_EQ(Register(2, 0x11), 0x9E);
  // The commit: channel 1 enabled, then the commit bit set and cleared.
  ASSERT_GE(controller_.writes.size(), 3u);
  const auto last = controller_.writes.end();
  EXPECT_EQ(*(last - 3), (FAN_WRITE{0, 0x15, 0x80}));
  EXPECT_EQ(*(last - 2), (FAN_WRITE{0, 0x0A, 0x80}));
  EXPECT_EQ(*(last - 1), (FAN_WRITE{0, 0x0A, 0x00}));
  EXPECT_EQ(control, 3);
  EXPECT_EQ(profile, kFanModeStandard);
}

TEST_F(QxFans, ChassisTableBManualWithFanOffStopsTheFanBelowPointOne) {
  constexpr uintptr_t kHeaderMode = 0xFEC30000;
  constexpr uint8_t kHeaderModeBit = 1 << 3;
  firmware().hardware().MapMmio(kHeaderMode, 16);
  // Starts with the bit set in the byte at +8 only. After the run the two bytes have changed
  // places: the bit is set at +0 and clear at +8.
  firmware().hardware().MmioByte(kHeaderMode + 8) = kHeaderModeBit;
  uint8_t cached_fan_off = 0;
  RunSetup([&] {
    ASSERT_EQ(LoadFanTables(), EFI_SUCCESS);
    SelectFanTable(kFanIdChassis, 1, 0);
    const FAN_CURVE manual = {{0, 35, 50, 65, 75}, {153, 160, 190, 220, 255}};
    ApplyFanProfile(kFanIdChassis, kFanModeManual, &manual, kFanUseTableB, 1);
    cached_fan_off = CachedFanByte(33);
    OnSaveExitKey();
    PressSummaryOk();
  });
  // Both registers hold 35, the temperature of the second point, although the curve's first point
  // is at 0. With the fan-off choice the curve starts at point one.
  EXPECT_EQ(Register(0, 0x68), 35);
  EXPECT_EQ(Register(0, 0x69), 35);
  EXPECT_EQ(Register(0, 0x6A), 65);
  EXPECT_EQ(cached_fan_off, 1);
  // The header is driven the table-B way.
  EXPECT_EQ(firmware().hardware().MmioByte(kHeaderMode) & kHeaderModeBit, kHeaderModeBit);
  EXPECT_EQ(firmware().hardware().MmioByte(kHeaderMode + 8) & kHeaderModeBit, 0);
  EXPECT_EQ(StoredByte(u"ZFan", kSetupVariableGuid, 33), 1);
  EXPECT_EQ(StoredByte(u"ZFan", kSetupVariableGuid, 18), 2);
}

class QxFansWithoutController : public QxFans {
 protected:
  bool HasFanController() const override { return false; }
};

TEST_F(QxFansWithoutController, NothingIsStoredOrProgrammed) {
  uint8_t cached = 0;
  RunSetup([&] {
    ASSERT_EQ(LoadFanTables(), EFI_SUCCESS);
    const uint8_t before = CachedFanByte(0);
    ApplyFanProfile(kFanIdCpu, kFanModeFullSpeed, nullptr, kFanUseTableA, 0);
    // Holds 1 when the byte did not change, not the byte itself. It starts at 0, so the test fails
    // if the run never gets here.
    cached = CachedFanByte(0) == before;
  });
  EXPECT_TRUE(cached);
  EXPECT_TRUE(controller_.writes.empty());
}

// The slope register, the manual writer's rules and the clamping of the manual curve's points.
TEST(FanCurves, SlopesSaturateAndManualPointsStayApart) {
  struct SLOPE_CASE {
    int32_t dy, dx;
    uint8_t slope;
  };
  // The cases agree with eight times dy over dx, cut to a whole number and held to 0 to 127: 51
  // over 20 is 20.4 and gives 20, 163 over 1 would be 1304 and gives 127. A dx of 0 gives the top
  // value without dividing, and a falling curve gives 0.
  for (const SLOPE_CASE& c : std::vector<SLOPE_CASE>{
           {51, 20, 20}, {127, 20, 50}, {163, 1, 127}, {100, 0, 127}, {-20, 10, 0}}) {
    EXPECT_EQ(FanSlope(c.dy, c.dx), c.slope) << c.dy << "/" << c.dx;
  }
  FAN_CURVE curve = {{0, 10, 30, 90, 90}, {1, 2, 3, 4, 5}};
  // The temperatures are held between 20 and 75: 0 and 10 rise to 20, 30 stays, and both 90s come
  // down to 75. The duties are not touched.
  ClampFanCurvePoints(&curve, kFanManualTopTemperature, 20);
  EXPECT_THAT(curve.temperature, ElementsAre(20, 20, 30, 75, 75));
  EXPECT_THAT(curve.duty, ElementsAre(1, 2, 3, 4, 5));
}

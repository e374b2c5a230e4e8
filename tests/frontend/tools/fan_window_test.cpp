// The fan window as a user meets it: setup entered as POST enters it, with the board's forms and
// variables on the fake firmware, a screen, the keyboard and the pointer, and a fan controller
// that records every register write. F6 opens the window over the Advanced mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/save_summary.h"
#include "frontend/service/setup_service.h"
#include "frontend/tools/fan_tables.h"
#include "frontend/tools/fan_window.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/widgets/button.h"
#include "gui/widgets/fan_curve_container.h"
#include "post/flow/post_status.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "reference-board/forms/board_variables.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "tests/fake/variables.h"
#include "tests/frontend/support/board_scenario.h"
#include "tests/frontend/support/recording_fan_controller.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/device_path.h"
#include "uefi/fan_table.h"
#include "uefi/global_variable.h"
#include "uefi/hii_config_access.h"
#include "uefi/key_code.h"
#include "uefi/pointer_device.h"
#include "uefi/smart_fan.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

constexpr UINTN kZFanCpuControl = 0;
constexpr UINTN kZFanChassisControl = 18;
constexpr UINTN kZFanChassisFanOff = 33;
constexpr uint8_t kControlTableB = 2;
constexpr uint8_t kControlTableA = 3;
constexpr int32_t kFrameFanButton = 28690;

class FanWindow : public BoardScenario {
 protected:
  void SetUp() override {
    GivenKeyboardAndLanguage();
    GivenDriverStrings({{"en-US",
                         {{1, u"English"},
                          {56, u"Ok"},
                          {188, u"Exit (ESC)"},
                          {227, u"Z-Fan Control"},
                          {229, u"Standard"},
                          {232, u"Full Speed"},
                          {233, u"Manual"},
                          {234, u"Undo"},
                          {237, u"Apply"},
                          {238, u"Fan off"},
                          {260, u"CPU FAN"},
                          {261, u"CHA1 FAN"}}}});
    StartBoard(false);
    controller_.Attach(&firmware());
  }

  uint8_t StoredFanByte(UINTN offset) {
    const FakeVariableStore::VARIABLE* zfan =
        firmware().variables().Find(u"ZFan", kSetupVariableGuid);
    return zfan != nullptr && offset < zfan->data.size() ? zfan->data[offset] : 0xEE;
  }
  uint8_t* CachedVariable(const CHAR16* name) {
    void* buffer = nullptr;
    UINTN size = 0;
    if (FindVariableByName(name, &kSetupVariableGuid, &buffer, &size) != EFI_SUCCESS)
      return nullptr;
    return static_cast<uint8_t*>(buffer);
  }
  uint8_t Register(uint8_t bank, uint8_t reg) const { return controller_.banks[bank][reg]; }
  // A manual curve in the cached "ZFan": point 1 to 3's temperatures and duties (percent) at
  // the given bytes.
  struct MANUAL_BYTES {
    UINTN x1, x2, x3, duty1, duty2, duty3;
  };
  void GivenManualCurve(const MANUAL_BYTES& at) {
    uint8_t* zfan = CachedVariable(u"ZFan");
    ASSERT_NE(zfan, nullptr);
    zfan[at.x1] = 30;
    zfan[at.x2] = 45;
    zfan[at.x3] = 60;
    zfan[at.duty1] = 30;
    zfan[at.duty2] = 50;
    zfan[at.duty3] = 70;
  }

  void OnPass() override {
    ++passes_;
    if (next_step_ < steps_.size() && passes_ >= kFirstStepPass) steps_[next_step_++]();
    if (next_step_ >= steps_.size() || passes_ >= kPassLimit) CApplication::GetInstance()->Quit();
  }

  // Runs setup and, once the Advanced mode is drawn, one step a loop pass.
  void RunSetup(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    SetPostState(kPostSetupRunning);
    EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
    EXPECT_EQ(next_step_, steps_.size()) << "every step ran";
  }

  // What a person does.
  void PressF6() { key_code_.Press({.scan_code = SCAN_F6}); }
  // A click on a node of the window reaches it as its widget reports it.
  void Click(ITEM_NODE* node, int32_t* extra = nullptr) {
    ASSERT_NE(node, nullptr);
    WIDGET_EVENT event = {kEventActivated};
    HandleItemEvent(reinterpret_cast<uint64_t>(node->record), &event, extra);
  }
  void Click(uint32_t own_id) { Click(FindNodeByOwnId(gFanWindowRoot, own_id)); }
  ITEM_NODE* FanButton(const std::u16string& name) {
    for (ITEM_NODE* node = FindNodeByOwnId(gFanWindowRoot, kFanButtonId); node != nullptr;
         node = node->next) {
      if (static_cast<CButton*>(node->widget)->GetTextElement()->GetShownText() == name) {
        return node;
      }
    }
    return nullptr;
  }
  CFanCurveContainer* Graph() {
    ITEM_NODE* graph = CurrentFanGraph();
    return graph != nullptr ? static_cast<CFanCurveContainer*>(graph->widget) : nullptr;
  }
  CView* Point(uint16_t index) { return Graph()->GetPointsLayout()->GetPoint(index); }
  bool IsEnabled(uint32_t own_id) {
    ITEM_NODE* node = FindNodeByOwnId(gFanWindowRoot, own_id);
    return node != nullptr && node->widget->GetState() == kWidgetNormal;
  }
  bool IsShownRow(uint32_t own_id) {
    ITEM_NODE* node = FindNodeByOwnId(gFanWindowRoot, own_id);
    return node != nullptr && IsShown(NodeView(node));
  }
  // The pointer over the middle of a view, held down or not.
  void PointerAt(CView* view, int32_t dy, bool held) {
    pointer_.Set(view->GetScreenX() + view->GetWidth() / 2,
                 view->GetScreenY() + view->GetHeight() / 2 + dy,
                 held ? kPointerEventLeftButton : 0);
  }
  // Out of the window, then F10 and Ok.
  void SaveAndConfirm() {
    if (ShownWindow() == gFanWindowRoot) Click(kFanExitId);
    OnSaveExitKey();
    ASSERT_EQ(ShownWindow(), gSaveSummaryTree);
    ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
    ASSERT_NE(ok, nullptr);
    OnSaveSummaryOk(ok->record, 0);
  }

  static constexpr int kFirstStepPass = 3;
  RECORDING_FAN_CONTROLLER controller_{};
  size_t next_step_ = 0;
};

TEST_F(FanWindow, F6OpensTheWindowWithBothFansAndOnlyTheChassisFanHasATypeSwitch) {
  std::vector<std::u16string> shown;
  bool cpu_switch = true;
  bool chassis_switch = false;
  ITEM_NODE* graph_after_f6 = nullptr;
  ITEM_NODE* chassis_graph = nullptr;
  RunSetup({
      [&] {
        EXPECT_EQ(ShownWindow(), gMainPagesRoot);
        PressF6();
      },
      [&] {
        ASSERT_NE(gFanWindowRoot, nullptr);
        EXPECT_EQ(ShownWindow(), gFanWindowRoot);
        shown = ShownTexts();
        cpu_switch = IsShownRow(kFanTypeSwitchId);
        Click(FanButton(u"CHA1 FAN"));
        chassis_switch = IsShownRow(kFanTypeSwitchId);
        chassis_graph = CurrentFanGraph();
        // F6 over the window itself opens nothing new: the chassis fan stays chosen.
        PressF6();
      },
      [&] { graph_after_f6 = CurrentFanGraph(); },
      [&] {
        Click(kFanExitId);
        EXPECT_EQ(ShownWindow(), gMainPagesRoot);
        // The frame's "ZFan Control" button opens it as well.
        ITEM_NODE* frame_button = FindNodeByOwnId(gMainPagesRoot, kFrameFanButton);
        ASSERT_NE(frame_button, nullptr);
        WIDGET_EVENT event = {kEventActivated};
        HandleItemEvent(reinterpret_cast<uint64_t>(frame_button->record), &event, nullptr);
        EXPECT_EQ(ShownWindow(), gFanWindowRoot);
        // Opened twice, the fan tables are still published once.
        UINTN handles = 0;
        EFI_HANDLE* buffer = nullptr;
        ASSERT_EQ(BootServices()->locate_handle_buffer(ByProtocol, &kFanTableProtocolGuid, nullptr,
                                                       &handles, &buffer),
                  EFI_SUCCESS);
        BootServices()->free_pool(buffer);
        EXPECT_EQ(handles, 1u);
      },
  });
  EXPECT_THAT(shown, Contains(u"Z-Fan Control"));
  EXPECT_THAT(shown, Contains(u"CPU FAN"));
  EXPECT_THAT(shown, Contains(u"CHA1 FAN"));
  EXPECT_FALSE(cpu_switch);
  EXPECT_TRUE(chassis_switch);
  EXPECT_EQ(graph_after_f6, chassis_graph);
}

TEST_F(FanWindow, FullSpeedWritesFiveRegistersAndReachesNvramOnlyWhenSaved) {
  std::vector<FAN_WRITE> writes;
  uint8_t stored_before_save = 0;
  bool points_shown = true;
  RunSetup({
      [&] { PressF6(); },
      [&] {
        controller_.writes.clear();
        Click(kFanProfileStandardId + 3);
        writes = controller_.writes;
        points_shown = IsShown(Point(2));
        stored_before_save = StoredFanByte(kZFanCpuControl);
        SaveAndConfirm();
      },
  });
  EXPECT_EQ(writes,
            (std::vector<FAN_WRITE>{
                {0, 0x60, 0x80}, {0, 0x63, 0xFF}, {2, 0x11, 0}, {2, 0x15, 0}, {2, 0x19, 0}}));
  EXPECT_FALSE(points_shown);
  EXPECT_NE(stored_before_save, 0);
  EXPECT_EQ(StoredFanByte(kZFanCpuControl), 0);
}

TEST_F(FanWindow, StandardProgramsTheCpuFansTwoSlopesFromItsStandardCurveThenCommits) {
  std::vector<FAN_WRITE> writes;
  uint8_t control = 0;
  RunSetup({
      [&] {
        // The CPU fan's table-A standard curve: 30, 50, 70 degrees; duties 77 and 128.
        uint8_t* curves = CachedVariable(u"ZFanConfig");
        ASSERT_NE(curves, nullptr);
        const uint8_t standard[] = {30, 50, 70, 80, 90, 77, 128, 200, 230};
        std::memcpy(curves, standard, sizeof(standard));
        PressF6();
      },
      [&] {
        controller_.writes.clear();
        Click(kFanProfileStandardId);
        writes = controller_.writes;
        control = CachedVariable(u"ZFan")[kZFanCpuControl];
      },
  });
  EXPECT_EQ(Register(0, 0x61), 30);
  EXPECT_EQ(Register(0, 0x62), 70);
  EXPECT_EQ(Register(0, 0x63), 77);
  EXPECT_EQ(Register(0, 0x64), 20);
  EXPECT_EQ(Register(2, 0x10), 50);
  EXPECT_EQ(Register(2, 0x11), 0x9E);
  ASSERT_GE(writes.size(), 3u);
  EXPECT_THAT(
      std::vector<FAN_WRITE>(writes.end() - 3, writes.end()),
      ElementsAre(FAN_WRITE{0, 0x15, 0x80}, FAN_WRITE{0, 0x0A, 0x80}, FAN_WRITE{0, 0x0A, 0x00}));
  EXPECT_EQ(control, kControlTableA);
}

// In Manual, point 2 dragged with the pointer above point 3 takes point 3 up with it; Undo puts
// both back and programs nothing.
TEST_F(FanWindow, DraggingAPointPushesItsNeighbourAndUndoPutsBothBack) {
  int32_t before[2] = {};
  int32_t during[2] = {};
  int32_t after[2] = {};
  bool undo_enabled = false;
  bool apply_enabled = false;
  bool undo_after = true;
  size_t writes_before_undo = 0;
  size_t writes_after_undo = 0;
  RunSetup({
      [&] {
        GivenManualCurve({11, 7, 5, 13, 9, 6});
        PressF6();
      },
      [&] { Click(kFanProfileStandardId + 4); },
      [&] {
        before[0] = Point(2)->GetY();
        before[1] = Point(3)->GetY();
        ASSERT_LT(before[1], before[0]) << "point 3 stands higher";
        PointerAt(Point(2), 0, true);
      },
      // Up by 80 pixels, in steps, the pointer staying on the point.
      [&] { PointerAt(Point(2), -40, true); },
      [&] { PointerAt(Point(2), -40, true); },
      [&] { PointerAt(Point(2), 0, false); },
      [&] {
        during[0] = Point(2)->GetY();
        during[1] = Point(3)->GetY();
        undo_enabled = IsEnabled(kFanUndoId);
        apply_enabled = IsEnabled(kFanApplyId);
        writes_before_undo = controller_.writes.size();
        Click(kFanUndoId);
      },
      [&] {
        after[0] = Point(2)->GetY();
        after[1] = Point(3)->GetY();
        undo_after = IsEnabled(kFanUndoId);
        writes_after_undo = controller_.writes.size();
      },
  });
  EXPECT_LT(during[0], before[1]) << "point 2 went above where point 3 stood";
  EXPECT_EQ(during[1], during[0]) << "point 3 went up with it";
  EXPECT_TRUE(undo_enabled);
  EXPECT_TRUE(apply_enabled);
  EXPECT_THAT(after, ElementsAre(before[0], before[1]));
  EXPECT_FALSE(undo_after);
  EXPECT_EQ(writes_after_undo, writes_before_undo);
}

// While a fan button has the focus the rest of the window is grey; when the focus leaves the fan
// list, Undo and Apply come back enabled with the rest.
TEST_F(FanWindow, LeavingTheFanListEnablesUndoAndApply) {
  std::vector<bool> while_in_list;
  std::vector<bool> after_leaving;
  RunSetup({
      [&] { PressF6(); },
      [&] {
        ITEM_NODE* cpu = FanButton(u"CPU FAN");
        ASSERT_NE(cpu, nullptr);
        WIDGET_EVENT event = {kEventActivated};
        for (const int32_t extra : {1, 0}) {
          HandleItemEvent(reinterpret_cast<uint64_t>(cpu->record), &event,
                          const_cast<int32_t*>(&extra));
          std::vector<bool>& seen = extra == 1 ? while_in_list : after_leaving;
          seen = {IsEnabled(kFanUndoId), IsEnabled(kFanApplyId), IsEnabled(kFanProfileStandardId)};
        }
      },
  });
  EXPECT_THAT(while_in_list, testing::Each(false));
  EXPECT_THAT(after_leaving, testing::Each(true));
}

TEST_F(FanWindow, ChassisTableBManualWithFanOffStopsTheFanBelowPointOneAndIsSaved) {
  firmware().hardware().MapMmio(0xFEC30000, 16);
  uint32_t point_one = 0;
  bool fan_off_before_b = true;
  bool fan_off_in_b = false;
  RunSetup({
      [&] {
        GivenManualCurve({30, 26, 23, 32, 28, 24});
        PressF6();
      },
      [&] {
        Click(FanButton(u"CHA1 FAN"));
        Click(kFanProfileStandardId + 4);
        fan_off_before_b = IsEnabled(kFanOffToggleId) && IsShownRow(kFanOffToggleId);
        int32_t table_b = 0;
        Click(FindNodeByOwnId(gFanWindowRoot, kFanTypeSwitchId), &table_b);
        fan_off_in_b = IsShownRow(kFanOffToggleId) && IsEnabled(kFanOffToggleId);
        Click(kFanOffToggleId);
        Click(kFanApplyId);
        point_one = static_cast<uint32_t>(FanGraphTemperature(Point(1)->GetX()));
        SaveAndConfirm();
      },
  });
  EXPECT_FALSE(fan_off_before_b) << "table A has no fan off";
  EXPECT_TRUE(fan_off_in_b);
  EXPECT_EQ(point_one, 30u);
  EXPECT_EQ(Register(0, 0x68), point_one);
  EXPECT_EQ(StoredFanByte(kZFanChassisFanOff), 1);
  EXPECT_EQ(StoredFanByte(kZFanChassisControl), kControlTableB);
}

// The board tunes the fans when asked: the CPU fan turns from 40 %, the chassis fan from 30 %.
void EFIAPI TuneFans(EFI_EVENT, void* context) {
  auto* runtime = static_cast<EFI_RUNTIME_SERVICES*>(context);
  FAN_CALIBRATE_DATA data = {40, 30};
  FAN_CALIBRATE_FLAG flag = {kFanCalibrationTableA, kFanCalibrationTableA};
  runtime->set_variable(kFanCalibrateDataName, &kFanCalibrateDataGuid, 7, sizeof(data), &data);
  runtime->set_variable(kFanCalibrateFlagName, &kSetupVariableGuid, 7, sizeof(flag), &flag);
}

TEST_F(FanWindow, OptimizeAllAsksTheBoardToTuneAndTheCurvesStartFromTheNewFloor) {
  EFI_EVENT event = nullptr;
  void* registration = nullptr;
  ASSERT_EQ(BootServices()->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TuneFans,
                                         SystemTable()->runtime_services, &event),
            EFI_SUCCESS);
  ASSERT_EQ(BootServices()->register_protocol_notify(&FAN_TUNING_REQUEST, event, &registration),
            EFI_SUCCESS);
  int32_t floor_before = 0;
  int32_t floor_after = 0;
  bool note_before = true;
  bool note_after = false;
  RunSetup({
      [&] { PressF6(); },
      [&] {
        Click(kFanProfileStandardId + 4);
        floor_before = FanGraphDutyPercent(Point(0)->GetY());
        note_before = IsShownRow(kFanTunedNoteId);
        Click(kFanOptimizeAllId);
        floor_after = FanGraphDutyPercent(Point(0)->GetY());
        note_after = IsShownRow(kFanTunedNoteId);
      },
  });
  BootServices()->close_event(event);
  EXPECT_EQ(floor_before, 20);
  EXPECT_EQ(floor_after, 40);
  // The curve may move little or not at all: the note tells that the fans were measured.
  EXPECT_FALSE(note_before);
  EXPECT_TRUE(note_after);
  EXPECT_NE(firmware().variables().Find(kFanCalibrateDataName, kFanCalibrateDataGuid), nullptr);
}

// Left and Right along the profiles choose the neighbour at once, as a slider would, and stop
// at the ends; the fan whose curve is shown keeps its button marked while the focus is elsewhere.
TEST_F(FanWindow, ArrowsAlongTheProfilesChooseAtOnceAndTheShownFanStaysMarked) {
  std::vector<uint32_t> modes;
  bool silent_focused = false;
  bool cpu_marked = false;
  bool chassis_marked_before = true;
  bool chassis_marked = false;
  bool cpu_marked_after = true;
  auto focus = [&](uint32_t own_id) {
    CApplication::GetInstance()->SetFocusView(NodeView(FindNodeByOwnId(gFanWindowRoot, own_id)));
  };
  auto press = [&](uint16_t scan) { return [&, scan] { key_code_.Press({.scan_code = scan}); }; };
  auto mode = [&] { return [&] { modes.push_back(Graph()->GetMode()); }; };
  auto marked = [&](const char16_t* name) {
    return FanButton(name)->widget->IsMarkedOnFocusPath();
  };
  RunSetup({
      [&] { PressF6(); },
      [&] {
        Click(kFanProfileStandardId);
        focus(kFanProfileStandardId);
        cpu_marked = marked(u"CPU FAN");
        chassis_marked_before = marked(u"CHA1 FAN");
      },
      press(SCAN_RIGHT),
      mode(),
      [&] {
        silent_focused =
            FindNodeByOwnId(gFanWindowRoot, kFanProfileStandardId + 1)->widget->IsFocused();
        key_code_.Press({.scan_code = SCAN_LEFT});
      },
      mode(),
      press(SCAN_LEFT),
      mode(),
      [&] {
        Click(FanButton(u"CHA1 FAN"));
        chassis_marked = marked(u"CHA1 FAN");
        cpu_marked_after = marked(u"CPU FAN");
      },
  });
  EXPECT_EQ(modes, (std::vector<uint32_t>{kFanModeSilent, kFanModeStandard, kFanModeStandard}));
  EXPECT_TRUE(silent_focused);
  EXPECT_TRUE(cpu_marked);
  EXPECT_FALSE(chassis_marked_before);
  EXPECT_TRUE(chassis_marked);
  EXPECT_FALSE(cpu_marked_after);
}

// The graph's pixels and the curve's units: a point at (247, 123) is 50 degrees and 50 %.
TEST(FanGraphScale, APointInTheMiddleIsFiftyDegreesAndHalfDuty) {
  EXPECT_EQ(FanGraphTemperature(247), 50);
  EXPECT_EQ(FanGraphDutyPercent(123), 50);
}

}  // namespace

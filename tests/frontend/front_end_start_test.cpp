// The front end's start as POST meets it: which screen mode it takes and how it scales the
// layout, that it does not start without the board's pointer device, and how it reads that
// device once a pass.
#include "frontend/front_end_start.h"

#include <gmock/gmock.h>

#include "browser/engine/front_end_services.h"
#include "browser/engine/post_services.h"
#include "browser/lib/firmware_services.h"
#include "frontend/front_end_state.h"
#include "frontend/pointer_device_source.h"
#include "gui/framework/font_table.h"
#include "gui/framework/screen_scale.h"
#include "gui/render/built_in_files.h"
#include "post/flow/post_status.h"
#include "tests/fake/ffs_builder.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/pointer_device.h"
#include "uefi/board_contract.h"

namespace {

// Checks four parts of the front end's start against fake firmware: picking a graphics mode,
// loading the fonts, refusing to run, and polling the pointer. The fixture hands the fake driver
// image and system table to the firmware services before a test body runs. The mode and font tests
// call free functions and then read the globals these fill, such as gScreenScaleX and gFontTable.
// The pointer tests instead build a CPointerDeviceSource over a fake device, take a first reading
// as the baseline, and then compare one poll with the next.
class FrontEndStartTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
  uint32_t ModeWidth(FakeGraphicsOutput& screen) {
    return screen.Protocol()->mode->info->horizontal_resolution;
  }
};

// The first entry of modes is the one the screen starts in, as the 1920 by 1080 case relies on.
// The remaining fields are the expected mode and the scale relative to a 1024 by 768 layout.
struct MODE_CASE {
  std::vector<FakeGraphicsOutput::RESOLUTION> modes;
  uint32_t width;
  uint32_t height;
  float scale_x;
  float scale_y;
};

TEST_F(FrontEndStartTest, TakesTheFirstModeThatIs1024WideAndScalesTheLayoutToIt) {
  const MODE_CASE cases[] = {
      {{{800, 600}, {1024, 768}, {1280, 1024}}, 1024, 768, 1.0F, 1.0F},
      // Any height counts; only the width picks the mode.
      {{{800, 600}, {1024, 600}, {1024, 768}}, 1024, 600, 1.0F, 600.0F / 768.0F},
      // Without a 1024-wide mode the current one stays and the layout scales from it.
      {{{1920, 1080}, {1280, 1024}}, 1920, 1080, 1920.0F / 1024.0F, 1080.0F / 768.0F},
  };
  for (const MODE_CASE& c : cases) {
    FakeGraphicsOutput screen(c.modes);
    SetGopMode1024(screen.Protocol());
    const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = screen.Protocol()->mode->info;
    EXPECT_EQ(info->horizontal_resolution, c.width);
    EXPECT_EQ(info->vertical_resolution, c.height);
    // The scale is computed from the mode in force after the choice, so 1024 by 600 gives 1.0
    // across and 600 / 768 = 0.78125 down.
    ComputeScreenScale(info->horizontal_resolution, info->vertical_resolution);
    EXPECT_FLOAT_EQ(gScreenScaleX, c.scale_x);
    EXPECT_FLOAT_EQ(gScreenScaleY, c.scale_y);
  }
  // The two axes scale independently: 1280 / 1024 = 1.25 across, but 1024 / 768 = 1.333 down.
  ComputeScreenScale(1280, 1024);
  EXPECT_FLOAT_EQ(gScreenScaleX, 1.25F);
  EXPECT_FLOAT_EQ(gScreenScaleY, 1024.0F / 768.0F);
}

TEST_F(FrontEndStartTest, LoadsEachOfTheBoardsThreeFontFiles) {
  const BUILT_IN_FILE* face = FindBuiltInFile(kBuiltInFontName);
  ASSERT_NE(face, nullptr);
  // The same built-in face serves as the content of every font file, so only the file GUIDs tell
  // the table's entries apart. The files have to be in the volume before the resources are loaded.
  for (const EFI_GUID& font : kFontFileGuids) {
    firmware().boot_volume().AddFile({.name = font,
                                      .type = EFI_FV_FILETYPE_FREEFORM,
                                      .attributes = 0,
                                      .sections = RawSection({face->data, face->size})});
  }
  LoadFrontEndResources();
  EXPECT_EQ(GetFontTableSize(), std::size(kFontFileGuids));
  for (UINTN i = 0; i < GetFontTableSize(); ++i) {
    // The position matters too: entry i must come from the i-th GUID of kFontFileGuids.
    EXPECT_EQ(gFontTable[i].file, kFontFileGuids[i]);
  }
}

TEST_F(FrontEndStartTest, WithoutThePointerDeviceNothingIsDrawnAndPostGoesOn) {
  FakeGraphicsOutput screen(1024, 768);
  EFI_HANDLE handle = nullptr;
  // With a screen installed, the refusal below can't be put down to missing graphics output, which
  // gives the same EFI_NOT_FOUND.
  ASSERT_EQ(BootServices()->install_protocol_interface(&handle, &kGraphicsOutputProtocolGuid,
                                                       EFI_NATIVE_INTERFACE, screen.Protocol()),
            EFI_SUCCESS);
  EXPECT_EQ(RunGraphicalSetup(), EFI_NOT_FOUND);
  EXPECT_TRUE(screen.Blits().empty());
  EXPECT_FALSE(PostStatus().in_setup);
  EXPECT_EQ(gPointerDevice, nullptr);
  // The screen is a local object, so its interface must leave the handle database before the
  // object is destroyed.
  BootServices()->uninstall_protocol_interface(handle, &kGraphicsOutputProtocolGuid,
                                               screen.Protocol());
}

TEST_F(FrontEndStartTest, WithoutGraphicsOutputTheFrontEndDoesNotStart) {
  EXPECT_EQ(RunGraphicalSetup(), EFI_NOT_FOUND);
}

TEST_F(FrontEndStartTest, ThePointerIsReportedOnlyWhenItMovesOrItsEventChanges) {
  FakePointerDevice device;
  device.Set(100, 200, 0);
  CPointerDeviceSource source(device.Protocol(), 1024, 768);
  // Takes (100, 200) with no event as the baseline, which is why the first poll has nothing to
  // report.
  source.ReadFirstState();
  POINTER_STATE state = {};
  EXPECT_EQ(source.GetPointerState(&state), EFI_NOT_READY);

  struct EVENT_CASE {
    uint32_t code;
    uint8_t POINTER_STATE::*flag;
  };
  const EVENT_CASE events[] = {
      {kPointerEventLeftButton, &POINTER_STATE::left},
      {kPointerEventRightButton, &POINTER_STATE::right},
      {kPointerEventThirdButton, &POINTER_STATE::third},
      {kPointerEventWheelUp, &POINTER_STATE::wheel_up},
      {kPointerEventWheelDown, &POINTER_STATE::wheel_down},
  };
  for (const EVENT_CASE& event : events) {
    // The position stays the same, so the changed event code alone makes the poll succeed.
    device.Set(100, 200, event.code);
    ASSERT_EQ(source.GetPointerState(&state), EFI_SUCCESS) << event.code;
    EXPECT_EQ(state.*event.flag, 1) << event.code;
    // The state is reused from one event to the next, so a sum of 1 also shows that the previous
    // event's flag was cleared.
    EXPECT_EQ(state.left + state.right + state.third + state.wheel_up + state.wheel_down, 1);
    EXPECT_EQ(source.GetPointerState(&state), EFI_NOT_READY);
  }
  device.Set(101, 200, 3);  // a code of no button reports the move alone
  ASSERT_EQ(source.GetPointerState(&state), EFI_SUCCESS);
  EXPECT_EQ(state.x, 101);
  EXPECT_EQ(state.left + state.right + state.third + state.wheel_up + state.wheel_down, 0);

  CPointerDeviceSource none(nullptr, 1024, 768);
  EXPECT_EQ(none.GetPointerState(&state), CPointerDeviceSource::kNoDevice);
}

TEST_F(FrontEndStartTest, InsideTheCursorBoxTheButtonsDoNotReachTheSetup) {
  FakePointerDevice device;
  CPointerDeviceSource source(device.Protocol(), 1024, 768);
  source.ReadFirstState();
  // The box covers every x below 50: the move to 10 lands inside it and the later one to 60
  // outside.
  source.SetCursorBoxTest([](int32_t x, int32_t) { return x < 50; });
  device.Set(10, 10, kPointerEventLeftButton);
  POINTER_STATE state = {};
  // The move itself is still reported from inside the box; just the button is held back.
  ASSERT_EQ(source.GetPointerState(&state), EFI_SUCCESS);
  EXPECT_EQ(state.x, 10);
  EXPECT_EQ(state.left, 0);
  // Leaving the box with the button still down reports it.
  device.Set(60, 10, kPointerEventLeftButton);
  ASSERT_EQ(source.GetPointerState(&state), EFI_SUCCESS);
  EXPECT_EQ(state.left, 1);
}

}  // namespace

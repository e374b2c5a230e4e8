// The fan window as data: its rows and own ids, its views and pictures, the look of every
// view on the 1024 x 768 layout, and the look of a graph's points where a fan's manual curve puts
// them. The window's behaviour is in fan_window.cpp.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "frontend/item_tree.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/fan_window.h"
#include "gui/framework/attribute_list.h"
#include "uefi/fan_table.h"

namespace fan_window {

enum FanOwn : uint32_t {
  kShadeId = 40961,
  kFrameOnId = 40963,
  kFrameOffId = 40964,
  kFanColumnId = 40965,
  kFanListId = 40966,
  kFanRuleId = 40968,
  kColumnRuleId = 40970,
  kSwitchFrameId = 40971,
  kLowerPanelId = 40974,
  kProfileBarId = 40975,
  kSliderId = 40976,
  kButtonBarId = 40984,
  kTitleId = 40989,
  kDescriptionId = 40990,
};

enum FanView : uint32_t {
  kRootView = 43008,
  kShadeView = 43009,
  kPanelView = 43010,
  kFrameOnView = 43011,
  kFrameOffView = 43012,
  kFanColumnView = 43013,
  kFanListView = 43014,
  kOptimizeView = 43015,
  kFanRuleView = 43016,
  kFanButtonView = 43017,
  kColumnRuleView = 43018,
  kSwitchFrameView = 43019,
  kSwitchView = 43020,
  kGraphAreaView = 43021,
  kLowerPanelView = 43022,
  kProfileBarView = 43023,
  kSliderView = 43024,
  kProfileFirstView = 43025,  // to 43029
  kFanOffView = 43030,
  kFanOffLabelView = 43031,
  kButtonBarView = 43032,
  kUndoView = 43033,
  kApplyView = 43080,
  kExitView = 43082,
  kTitleView = 43083,
  kDescriptionView = 43084,
  kTunedView = 43085,
  kGraphView = 0xE000,
  kPointFirstView = 0xE001,  // to 0xE005
};

enum FanImage : uint16_t {
  kImageRule = 768,
  kImagePointNormal = 1027,
  kImagePointFocused = 1028,
  kImagePointHover = 1029,
  kImageFrameOn = 1031,
  kImageFrameOff = 1032,
  kImageSlider = 1033,
  kImageProfileNormal = 1034,
  kImageProfileFocused = 1035,
  kImageProfileHover = 1036,
  kImageSwitchFirst = 256,  // on and off for each of the switch's five image keys
  kImageFanOff = 273,       // off, off hovered, on, on hovered
};

// The profile buttons, left to right, and the mode each chooses.
constexpr uint32_t kProfileModes[] = {kFanModeStandard, kFanModeSilent, kFanModeTurbo,
                                      kFanModeFullSpeed, kFanModeManual};
constexpr uint32_t kProfileCount = std::size(kProfileModes);

// The fans the board has, in the order their buttons stand.
struct FAN_ROW {
  uint32_t fan_id;
  uint16_t name_token;
  uint32_t index;
};
constexpr FAN_ROW kFans[] = {{kFanIdCpu, kStrFanCpuName, 0},
                             {kFanIdChassis, kStrFanChassisName, 1}};
constexpr UINTN kFanRows = std::size(kFans);

// What a fan button and a graph carry: the name token and handler, then their fan.
struct FAN_ITEM_DATA {
  WINDOW_ITEM_DATA item;
  uint32_t fan_id;
  uint32_t index;
};

// A node made at run time, with its record and data in one block.
struct FAN_NODE_BLOCK {
  ITEM_NODE node;
  ITEM_RECORD record;
  FAN_ITEM_DATA data;
};

// The window's table: its rows, then its layout.
WINDOW_TABLE Table();
extern const LAYOUT_ROW kLayout[];
// The item code of a row of the table.
uint32_t RowCode(const WINDOW_CONTROL_ROW& row);
// The look of a graph and its points, the points where `manual` (degrees and PWM units) has them.
std::vector<LAYOUT_ROW> GraphLayout(const FAN_CURVE& manual);

}  // namespace fan_window

#include "frontend/tools/date_time_dialog.h"

#include <array>
#include <iterator>
#include <variant>

#include "browser/lib/firmware_services.h"
#include "frontend/date_time_fields.h"
#include "frontend/date_time_rules.h"
#include "frontend/dialog_look.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/save_summary.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/setup_value_text.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/page_container.h"

ITEM_NODE* gDateTimeDialogTree = nullptr;

namespace {

using namespace dialog_look;

enum DateTimeRow : uint32_t {
  kRootId = 40960,
  kShadeId = 40961,
  kBandId = 40962,
  kTitleId = 40963,
  kHelpId = 40964,
  kDateRowId = 40965,
  kYearLabelId = 40966,
  kYearId = 40967,
  kMonthLabelId = 40969,
  kMonthId = 40970,
  kDateSlashId = 40971,
  kDayLabelId = 40972,
  kDayId = 40973,
  kDaySlashId = 40974,
  kTimeRowId = 40975,
  kHourLabelId = 40976,
  kHourId = 40977,
  kHourColonId = 40978,
  kMinuteLabelId = 40979,
  kMinuteId = 40980,
  kMinuteColonId = 40981,
  kSecondLabelId = 40982,
  kSecondId = 40983,
  kButtonRowId = 40984,
  kSaveId = 40985,
  kCancelId = 40986,
};
// Each row's view is its own id moved into the window's view range.
constexpr uint32_t kViewOffset = 40987 - kRootId;
constexpr uint32_t View(uint32_t own) { return own + kViewOffset; }

enum DateTimeCode : uint32_t {
  kCodeYear = kCodeDateYear,
  kCodeMonth,
  kCodeDay,
  kCodeHour,
  kCodeMinute,
  kCodeSecond,
};

constexpr int32_t kEditKindWindowRange = 111;

#define ROW(callback, token, type, widget, parent, own) \
  { callback, token, type, widget, parent, own, View(own) }
// The rows in the order the boxes take the focus: month, day, year; hour, minute, second.
constexpr WINDOW_CONTROL_ROW kDateTimeRows[] = {
    ROW(RefreshDateTimeDialog, 0, 0, kWidgetDialogContainer, 0, kRootId),
    ROW(nullptr, 0, 0, kWidgetImage, kRootId, kShadeId),
    ROW(nullptr, 0, 0, kWidgetImage, kRootId, kBandId),
    ROW(nullptr, kStrDateTimeTitle, kValueText, kWidgetLabel, kRootId, kTitleId),
    ROW(nullptr, kStrDateTimeHelp, kValueText, kWidgetLabel, kRootId, kHelpId),
    ROW(nullptr, 0, 0, kWidgetPageContainer, kRootId, kDateRowId),
    ROW(nullptr, kStrDateTimeMonth, kValueText, kWidgetLabel, kDateRowId, kMonthLabelId),
    ROW(nullptr, kStrDateTimeDay, kValueText, kWidgetLabel, kDateRowId, kDayLabelId),
    ROW(nullptr, kStrDateTimeYear, kValueText, kWidgetLabel, kDateRowId, kYearLabelId),
    ROW(DateTimeFieldCallback, 0, kValueSigned16, kWidgetEditBox, kDateRowId, kMonthId),
    ROW(nullptr, kStrDateTimeSlash, kValueText, kWidgetLabel, kDateRowId, kDateSlashId),
    ROW(DateTimeFieldCallback, 0, kValueSigned16, kWidgetEditBox, kDateRowId, kDayId),
    ROW(nullptr, kStrDateTimeSlash, kValueText, kWidgetLabel, kDateRowId, kDaySlashId),
    ROW(DateTimeFieldCallback, 0, kValueSigned16, kWidgetEditBox, kDateRowId, kYearId),
    ROW(nullptr, 0, 0, kWidgetPageContainer, kRootId, kTimeRowId),
    ROW(nullptr, kStrDateTimeHour, kValueText, kWidgetLabel, kTimeRowId, kHourLabelId),
    ROW(nullptr, kStrDateTimeMinute, kValueText, kWidgetLabel, kTimeRowId, kMinuteLabelId),
    ROW(nullptr, kStrDateTimeSecond, kValueText, kWidgetLabel, kTimeRowId, kSecondLabelId),
    ROW(DateTimeFieldCallback, 0, kValueSigned16, kWidgetEditBox, kTimeRowId, kHourId),
    ROW(nullptr, kStrDateTimeColon, kValueText, kWidgetLabel, kTimeRowId, kHourColonId),
    ROW(DateTimeFieldCallback, 0, kValueSigned16, kWidgetEditBox, kTimeRowId, kMinuteId),
    ROW(nullptr, kStrDateTimeColon, kValueText, kWidgetLabel, kTimeRowId, kMinuteColonId),
    ROW(DateTimeFieldCallback, 0, kValueSigned16, kWidgetEditBox, kTimeRowId, kSecondId),
    ROW(nullptr, 0, 0, kWidgetPageContainer, kRootId, kButtonRowId),
    ROW(SaveDateTime, kStrDateTimeSave, kValueText, kWidgetButton, kButtonRowId, kSaveId),
    ROW(ClosePopup, kStrDateTimeCancel, kValueText, kWidgetButton, kButtonRowId, kCancelId),
};
#undef ROW

struct FIELD_ROW {
  uint32_t own_id;
  uint32_t code;
};
constexpr FIELD_ROW kFields[] = {
    {kMonthId, kCodeMonth}, {kDayId, kCodeDay},       {kYearId, kCodeYear},
    {kHourId, kCodeHour},   {kMinuteId, kCodeMinute}, {kSecondId, kCodeSecond},
};

uint32_t DateTimeRowCode(const WINDOW_CONTROL_ROW& row) {
  for (const FIELD_ROW& field : kFields) {
    if (field.own_id == row.own_id) return field.code;
  }
  if (row.type_code == kWidgetButton) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenLabel : 0;
}

// The layout: a band across the middle of the screen holding the title, a line of help, the
// date row, the time row and the two buttons. Each box has its name above it, the separators
// stand between the boxes.
constexpr int32_t kBandY = 216;
constexpr int32_t kBandHeight = 351;
constexpr int32_t kTextX = 254;
constexpr int32_t kTextWidth = 512;
constexpr int32_t kTitleY = 224;
constexpr int32_t kHelpY = 251;
constexpr int32_t kDateRowY = 306;
constexpr int32_t kTimeRowY = 386;
constexpr int32_t kButtonRowY = 512;
constexpr int32_t kRowHeight = 80;
constexpr int32_t kColumnX[] = {370, 462, 554};
constexpr int32_t kBoxWidth = 70;
constexpr int32_t kBoxHeight = 46;
constexpr int32_t kBoxY = 34;
constexpr int32_t kLabelY = 14;
constexpr int32_t kLabelHeight = 2 * theme::kRhythm;
constexpr int32_t kSeparatorX[] = {440, 532};
constexpr int32_t kSeparatorWidth = 22;
constexpr int32_t kSeparatorHeight = 36;
constexpr int32_t kSaveX = 493;
constexpr int32_t kCancelX = 633;
constexpr int32_t kButtonY = 10;
constexpr uint32_t kTimerTicks = 10;  // once a second
constexpr uint32_t kSeparatorSize = 24;
constexpr uint32_t kBoxTextSize = 18;
constexpr uint32_t kBoxTextInset = 5;

// Keys that only this window's containers and boxes read.

// With the date row passing Down on, the button row passing Up on and the time row both, the
// dialog moves the focus between the rows; Left and Right stay inside a row.
constexpr int32_t kNavigatePassDown = 3;
constexpr int32_t kNavigatePassUp = 4;
constexpr int32_t kNavigatePassUpAndDown = 5;

constexpr std::array<LAYOUT_ROW, 6> DialogRoot() {
  return {LayoutRow(View(kRootId), kAttrX, 0),
          LayoutRow(View(kRootId), kAttrY, 0),
          LayoutRow(View(kRootId), kAttrWidth, kScreenWidth),
          LayoutRow(View(kRootId), kAttrHeight, kRootHeight),
          LayoutRow(View(kRootId), kAttrTimerTicks, kTimerTicks),
          LayoutViewEnd(View(kRootId))};
}

constexpr std::array<LAYOUT_ROW, 10> BoxBand() {
  return {LayoutRow(View(kBandId), kAttrX, 0),
          LayoutRow(View(kBandId), kAttrY, kBandY),
          LayoutRow(View(kBandId), kAttrWidth, kScreenWidth),
          LayoutRow(View(kBandId), kAttrHeight, kBandHeight),
          LayoutRow(View(kBandId), kAttrBackgroundColor, theme::kPanel),
          LayoutRow(View(kBandId), kAttrBorderColorFirst, theme::kHairline),
          LayoutRow(View(kBandId), kAttrFillColorFirst, theme::kPanel),
          LayoutRow(View(kBandId), kAttrDrawFrame, 1),
          LayoutRow(View(kBandId), kAttrDrawFill, 1),
          LayoutViewEnd(View(kBandId))};
}

constexpr std::array<LAYOUT_ROW, 6> Row(uint32_t own, int32_t y, int32_t mode) {
  return {LayoutRow(View(own), kAttrX, 0),
          LayoutRow(View(own), kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(View(own), kAttrWidth, kScreenWidth),
          LayoutRow(View(own), kAttrHeight, kRowHeight),
          LayoutRow(View(own), kAttrNavigationMode, static_cast<uint32_t>(mode)),
          LayoutViewEnd(View(own))};
}

// A centred line of text in `colour`.
constexpr std::array<LAYOUT_ROW, 9> Centred(uint32_t own, int32_t x, int32_t y, int32_t width,
                                            int32_t height, uint32_t colour, uint32_t size) {
  return {LayoutRow(View(own), kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(View(own), kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(View(own), kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(View(own), kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(View(own), kAttrForegroundColor, colour),
          LayoutRow(View(own), kAttrTextSize, size),
          LayoutRow(View(own), kAttrAlignment, kCentred),
          LayoutRow(View(own), kAttrVerticalAlignment, kCentred),
          LayoutViewEnd(View(own))};
}

constexpr std::array<LAYOUT_ROW, 9> BoxLabel(uint32_t own, int column) {
  return Centred(own, kColumnX[column], kLabelY, kBoxWidth, kLabelHeight, theme::kHint,
                 theme::kTextSmall);
}

constexpr std::array<LAYOUT_ROW, 9> Separator(uint32_t own, int gap) {
  return Centred(own, kSeparatorX[gap], kBoxY + (kBoxHeight - kSeparatorHeight) / 2,
                 kSeparatorWidth, kSeparatorHeight, theme::kValue, kSeparatorSize);
}

// A number box: white digits in a hairline frame, the accent around the box being edited.
constexpr std::array<LAYOUT_ROW, 20> Box(uint32_t own, int column) {
  const uint32_t v = View(own);
  return {LayoutRow(v, kAttrX, static_cast<uint32_t>(kColumnX[column])),
          LayoutRow(v, kAttrY, kBoxY),
          LayoutRow(v, kAttrWidth, kBoxWidth),
          LayoutRow(v, kAttrHeight, kBoxHeight),
          LayoutRow(v, kAttrForegroundColor, theme::edit_box::kText),
          LayoutRow(v, kAttrTextColorFocused, theme::edit_box::kTextFocused),
          LayoutRow(v, kAttrTextColorDisabled, theme::edit_box::kTextDisabled),
          LayoutRow(v, kAttrTextSize, kBoxTextSize),
          LayoutRow(v, kAttrTextInset, kBoxTextInset),
          LayoutRow(v, kAttrAlignment, kCentred),
          LayoutRow(v, ByRole(kAttrBorderColorFirst, kRoleNormal), theme::kHairline),
          LayoutRow(v, ByRole(kAttrBorderColorFirst, kRoleFocused), theme::kAccent),
          LayoutRow(v, ByRole(kAttrBorderColorFirst, kRoleHover), theme::kAccentDim),
          LayoutRow(v, ByRole(kAttrBorderColorFirst, kRoleHoverFocused), theme::kAccent),
          LayoutRow(v, ByRole(kAttrFillColorFirst, kRoleNormal), theme::kBackdrop),
          LayoutRow(v, ByRole(kAttrFillColorFirst, kRoleFocused), theme::kFocusRow),
          LayoutRow(v, kAttrDrawFrame, 1),
          LayoutRow(v, kAttrDrawFill, 1),
          LayoutRow(v, kAttrCommitOnLeave, 1),
          LayoutViewEnd(v)};
}

constexpr auto kDateTimeLayout = Join(
    DialogRoot(), Shade(View(kShadeId)), BoxBand(),
    Centred(kTitleId, kTextX, kTitleY, kTextWidth, kLineHeight - theme::kRhythm, theme::kAccent,
            theme::kTextTitle),
    Centred(kHelpId, kTextX, kHelpY, kTextWidth, 3 * theme::kRhythm, theme::kHint,
            theme::kTextSmall),
    Row(kDateRowId, kDateRowY, kNavigatePassDown), BoxLabel(kMonthLabelId, 0),
    BoxLabel(kDayLabelId, 1), BoxLabel(kYearLabelId, 2), Box(kMonthId, 0),
    Separator(kDateSlashId, 0), Box(kDayId, 1), Separator(kDaySlashId, 1), Box(kYearId, 2),
    Row(kTimeRowId, kTimeRowY, kNavigatePassUpAndDown), BoxLabel(kHourLabelId, 0),
    BoxLabel(kMinuteLabelId, 1), BoxLabel(kSecondLabelId, 2), Box(kHourId, 0),
    Separator(kHourColonId, 0), Box(kMinuteId, 1), Separator(kMinuteColonId, 1), Box(kSecondId, 2),
    Row(kButtonRowId, kButtonRowY, kNavigatePassUp), Button(View(kSaveId), kSaveX, kButtonY),
    Button(View(kCancelId), kCancelX, kButtonY), End());

// Set from the opening until the person starts typing.
bool gFollowsClock = false;

// Reads the clock into the record; a clock that cannot be read leaves the record as it was.
void ReadClock() {
  EFI_TIME now = {};
  if (gRuntimeServices == nullptr || EFI_ERROR(gRuntimeServices->get_time(&now, nullptr))) return;
  gDateTimeDialogTime = now;
}

// Only the boxes show the record: the texts around them stay as they were built.
void ShowRecord() {
  if (gDateTimeDialogTree == nullptr) return;
  for (const FIELD_ROW& field : kFields) {
    ITEM_NODE* box = FindNodeByOwnId(gDateTimeDialogTree, static_cast<int32_t>(field.own_id));
    RefreshNodeValues(box);
    ApplyNodeUpdates(box);
  }
}

}  // namespace

bool DateTimeDialogFollowsClock() { return gFollowsClock; }

ITEM_NODE* BuildDateTimeDialog() {
  const WINDOW_TABLE table = {kDateTimeRows, std::size(kDateTimeRows), kDateTimeLayout.data()};
  ITEM_NODE* tree = BuildWindowTree(table, {kCodeWindowRoot, true, DateTimeRowCode});
  if (tree == nullptr) return nullptr;
  for (const FIELD_ROW& field : kFields) {
    if (ITEM_NODE* box = FindNodeByOwnId(tree, static_cast<int32_t>(field.own_id))) {
      box->control_data_kind = kEditKindWindowRange;
    }
  }
  return tree;
}

EFI_STATUS OpenDateTimeDialog(ITEM_RECORD* record, INTN) {
  gFollowsClock = true;
  ReadClock();
  // A record the clock never filled still shows a date that the boxes accept.
  if (gDateTimeDialogTime.month == 0) LimitTypedTime(&gDateTimeDialogTime);
  // Focus goes back to the clock that opened the dialog, when it is in the window below.
  if (record != nullptr && record != kNoRecord && TreeHoldsRecord(ReturnWindow(), record)) {
    RememberReturnFocus(record);
  }
  DiscardWindowTree(&gDateTimeDialogTree);
  gDateTimeDialogTree = BuildDateTimeDialog();
  if (gDateTimeDialogTree == nullptr) return EFI_OUT_OF_RESOURCES;
  ShowNodeTree(gDateTimeDialogTree, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS RefreshDateTimeDialog(ITEM_RECORD*, INTN) {
  if (!gFollowsClock) return EFI_SUCCESS;
  ReadClock();
  ShowRecord();
  return EFI_SUCCESS;
}

EFI_STATUS DateTimeFieldCallback(ITEM_RECORD*, INTN argument) {
  if (argument != 0) {
    gFollowsClock = false;
  } else {
    ShowRecord();
  }
  return EFI_SUCCESS;
}

EFI_STATUS SaveDateTime(ITEM_RECORD*, INTN) {
  EFI_TIME time = gDateTimeDialogTime;
  // The day may have outlived its month when the clock itself showed it (29 February kept
  // through a year typed elsewhere): the clock is never given a day that does not exist.
  const uint8_t length = DaysInMonth(time.year, time.month);
  if (time.day > length) time.day = length;
  const EFI_STATUS status =
      gRuntimeServices != nullptr ? gRuntimeServices->set_time(&time) : EFI_NOT_READY;
  if (EFI_ERROR(status)) {
    // Refused: the dialog stays, with what was typed, so that it can be corrected or cancelled.
    gFollowsClock = false;
    return status;
  }
  gDateTimeDialogTime = time;
  ShowNodeTree(ReturnWindow(), ReturnFocus());
  return EFI_SUCCESS;
}

namespace {

// The dialog as a window: a box's stored value goes into the time record, the tick follows the
// clock, and the boxes show the record's fields.
class CDateTimeWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) override {
    if (const int32_t* value = std::get_if<int32_t>(&payload)) {
      StoreDateTimeField(&gDateTimeDialogTime, item.code, static_cast<uint16_t>(*value));
    }
    ShowRecord();
  }
  bool OnEscape(ITEM_RECORD&) override { return false; }
  void OnTick(ITEM_RECORD&) override { RefreshDateTimeDialog(nullptr, 0); }
  void* TextOf(const ITEM_RECORD& item, uint32_t* size) const override {
    return NumberValue(DateTimeFieldValue(gDateTimeDialogTime, item.code), sizeof(uint16_t), size);
  }
};

CDateTimeWindow gDateTimeWindow;

}  // namespace

IWindow* DateTimeWindow() { return &gDateTimeWindow; }

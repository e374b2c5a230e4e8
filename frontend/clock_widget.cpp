#include "frontend/clock_widget.h"

#include <cstring>

#include "browser/engine/browser_action.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_string.h"
#include "browser/text/day_of_week.h"
#include "frontend/string_tokens.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/text_element.h"
#include "gui/framework/timer_table.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/button.h"
#include "gui/widgets/text_control_keys.h"
#include "gui/widgets/text_look.h"

namespace {

constexpr uint32_t kTickPeriod = 1;  // in ticks of 100 ms
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr int32_t kSmallTextSize = 12;
constexpr int32_t kTimeTextSize = 32;

// The boxes of the 1024 x 768 layout, inside a clock 36 pixels high.
constexpr int32_t kDateWidth = 70;
constexpr int32_t kLineHeight = 15;
constexpr int32_t kTimeX = 70;
constexpr int32_t kTimeWidth = 82;
constexpr int32_t kTimeHeight = 36;
constexpr int32_t kButtonX = 152;
constexpr int32_t kButtonSize = 18;
// The date sits a little below the top quarter, the time a little above the middle.
constexpr int32_t kDateDrop = 4;
constexpr int32_t kTimeLift = 2;
constexpr const char16_t* kPlaceholderDate = u"20130101";

// The weekday names, Sunday first, in the language shown: the English ones when the driver's
// package is missing.
constexpr const char16_t* kWeekdayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};
constexpr uint16_t kWeekdayTokens[] = {kStrClockSunday,    kStrClockMonday,   kStrClockTuesday,
                                       kStrClockWednesday, kStrClockThursday, kStrClockFriday,
                                       kStrClockSaturday};
constexpr UINTN kWeekdays = sizeof(kWeekdayNames) / sizeof(kWeekdayNames[0]);
static_assert(sizeof(kWeekdayTokens) / sizeof(kWeekdayTokens[0]) == kWeekdays);

int32_t ScaledX(int32_t value) {
  return static_cast<int32_t>(static_cast<float>(value) * gScreenScaleX);
}
int32_t ScaledY(int32_t value) {
  return static_cast<int32_t>(static_cast<float>(value) * gScreenScaleY);
}

CTextElement* MakeText(CView* parent, int32_t size) {
  CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(parent));
  text->SetTextSize(ScaledTextSize(size));
  text->SetVerticalAlignment(kTextAlignCentre);
  SetTextColor(text.get(), kTextColour);
  return text.get();  // the parent view keeps it
}

PoolPtr<CHAR16> CopyText(const char16_t* text) {
  const UINTN size = (std::char_traits<char16_t>::length(text) + 1) * sizeof(CHAR16);
  PoolPtr<CHAR16> copy = AllocatePool<CHAR16>(size);
  if (copy != nullptr) std::memcpy(copy.get(), text, size);
  return copy;
}

// Whether `text` is there and reads otherwise than `shown`.
bool Differs(const PoolPtr<CHAR16>& shown, const PoolPtr<CHAR16>& text) {
  if (text == nullptr) return false;
  if (shown == nullptr) return true;
  const UINTN length = WideLength(text.get());
  return WideLength(shown.get()) != length || CompareStringN(shown.get(), text.get(), length) != 0;
}

// The icon keys by which the button shows a role's pair: normal, focused, and the last key of
// the block, which shows the hover pair.
constexpr uint32_t IconFileKey(int role) { return uint32_t{kAttrIconFileFirst} + role; }
constexpr uint32_t IconIdKey(int role) { return uint32_t{kAttrIconIdFirst} + role; }
struct ICON_KEYS {
  uint32_t file_key;
  uint32_t id_key;
  IconRole role;
};
constexpr ICON_KEYS kButtonIcons[] = {
    {IconFileKey(kIconNormal), IconIdKey(kIconNormal), kIconNormal},
    {IconFileKey(kIconFocused), IconIdKey(kIconFocused), kIconFocused},
    {IconFileKey(kIconDisabled), IconIdKey(kIconDisabled), kIconHover},
};

}  // namespace

CClockWidget::CClockWidget(CView* parent) : CWidget(parent) {
  CView* content = GetContentView();
  date_text_ = MakeText(content, kSmallTextSize);
  time_text_ = MakeText(content, kTimeTextSize);
  weekday_text_ = MakeText(content, kSmallTextSize);
  CRef<CButton> button = CRef<CButton>::Adopt(new CButton(content));
  button->SetCallbackContext(reinterpret_cast<uint64_t>(this));
  button->SetCallback(&CClockWidget::OnButtonEvent);
  CView* button_view = button->GetView();
  button_view->SetWidth(ScaledX(kButtonSize));
  button_view->SetHeight(ScaledY(kButtonSize));
  button_view->SetPosition(ScaledX(kButtonX), 0);
  button_ = button.get();
  GetView()->SetFocusable(true);
  timer_id_ = CTimerTable::GetInstance()->AddTimer(&tick_, kTickPeriod);
}

CClockWidget::~CClockWidget() { CTimerTable::GetInstance()->RemoveTimer(timer_id_); }

CView* CClockWidget::GetContainerView() const { return date_text_->GetView(); }

bool CClockWidget::InactiveState() const {
  return GetState() == kWidgetDisabled || GetState() == kWidgetHidden;
}

void CClockWidget::ShowButtonIcon(IconRole role) {
  const IMAGE_NAME& icon = GetIcon(role);
  if (icon.id == 0) return;
  CView* view = button_->GetView();
  view->SetDrawImage(true);
  view->SetImage(icon.file, icon.id);
}

void CClockWidget::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    for (const ICON_KEYS& keys : kButtonIcons) {
      if (node->key == keys.file_key || node->key == keys.id_key) ShowButtonIcon(keys.role);
    }
  }
  if (const EFI_GUID* typeface = GetTypeface()) {
    date_text_->SetTypeface(typeface);
    time_text_->SetTypeface(typeface);
    weekday_text_->SetTypeface(typeface);
  }
  if (!texts_placed_) PlaceTexts();
}

void CClockWidget::PlaceTexts() {
  texts_placed_ = true;
  // The own view's height in layout pixels: the clock is placed by its row's attributes.
  const int32_t height = static_cast<int32_t>(static_cast<float>(GetView()->GetHeight()) /
                                              (gScreenScaleY > 0 ? gScreenScaleY : 1.0f));
  CView* date = date_text_->GetView();
  date->SetWidth(ScaledX(kDateWidth));
  date->SetHeight(ScaledY(kLineHeight));
  date->SetPosition(0, ScaledY(height / 4 - kLineHeight / 2 + kDateDrop));
  CView* time = time_text_->GetView();
  time->SetWidth(ScaledX(kTimeWidth));
  time->SetHeight(ScaledY(kTimeHeight));
  time->SetPosition(ScaledX(kTimeX), ScaledY(height / 2 - kTimeHeight / 2 - kTimeLift));
  CView* weekday = weekday_text_->GetView();
  weekday->SetWidth(ScaledX(kDateWidth));
  weekday->SetHeight(ScaledY(kLineHeight));
  weekday->SetPosition(0, ScaledY(height / 4 + height / 2 - kLineHeight / 2));
  date_string_ = CopyText(kPlaceholderDate);
  date_text_->SetText(date_string_.get());
  Tick();
}

void CClockWidget::Tick() {
  EFI_TIME now = {};
  // A clock that cannot be read keeps the last texts.
  if (gRuntimeServices == nullptr || EFI_ERROR(gRuntimeServices->get_time(&now, nullptr))) return;
  ShowTime(now);
}

void CClockWidget::ShowTime(const EFI_TIME& now) {
  weekday_ = GetDayOfWeek(now) % kWeekdays;
  PoolPtr<CHAR16> date = SetupValueToText(&now, sizeof(now), kValueDate, 0);
  PoolPtr<CHAR16> time = FormatTimeValue(&now, sizeof(now), kValueShortTime);
  PoolPtr<CHAR16> weekday(GetHiiString(gEngineHiiHandle, kWeekdayTokens[weekday_], nullptr));
  if (weekday == nullptr) weekday = CopyText(kWeekdayNames[weekday_]);
  // Each text takes its new string before the old one goes. The clock ticks ten times a second
  // and shows minutes, so most ticks change no text and draw nothing.
  if (Differs(date_string_, date)) {
    date_text_->SetText(date.get());
    date_string_ = std::move(date);
  }
  if (Differs(time_string_, time)) {
    time_text_->SetText(time.get());
    time_string_ = std::move(time);
  }
  if (Differs(weekday_string_, weekday)) {
    weekday_text_->SetText(weekday.get());
    weekday_string_ = std::move(weekday);
  }
}

void CClockWidget::UpdateAppearance() {
  WidgetRole role = kRoleNormal;
  if (IsHovered()) {
    role = kRoleHover;
  } else if (IsFocused()) {
    role = kRoleFocused;
  }
  const uint32_t colour = GetTextColor(role);
  SetTextColor(date_text_, colour);
  SetTextColor(time_text_, colour);
  SetTextColor(weekday_text_, colour);
  GetView()->Invalidate();
}

void CClockWidget::SetState(uint32_t state) {
  CWidget::SetState(state);
  button_->SetState(state);
  if (state == kWidgetHidden) GetView()->SetVisible(false);
}

void CClockWidget::Activate() {
  if (HasCallback() && HasContext() && GetView()->IsFocusable()) Report(kEventActivated);
}

bool CClockWidget::HandleKey(uint32_t action) {
  if (action == kActionSelect) {
    Activate();
    return true;
  }
  return CWidget::HandleKey(action);
}

void CClockWidget::OnClick(const POINTER_EVENT&) {
  if (!InactiveState()) Activate();
}

void CClockWidget::OnPointerOver(const POINTER_EVENT& event) {
  if (InactiveState() || IsHovered()) return;
  CWidget::OnPointerOver(event);
  UpdateAppearance();
  if (CView* parent = GetView()->GetParent()) parent->OnPointerOver(event);
}

void CClockWidget::OnPointerLeave(const POINTER_EVENT& event) {
  if (InactiveState()) return;
  CWidget::OnPointerLeave(event);
  UpdateAppearance();
  if (CView* parent = GetView()->GetParent()) parent->OnPointerLeave(event);
}

void CClockWidget::OnButtonEvent(uint64_t context, WIDGET_EVENT* event, int32_t*) {
  // The button's own pointer reports are its look only.
  if (event != nullptr &&
      (event->code == kEventPointerEntered || event->code == kEventPointerLeft)) {
    return;
  }
  reinterpret_cast<CClockWidget*>(context)->Activate();
}

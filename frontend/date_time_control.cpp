#include "frontend/date_time_control.h"

#include <cstring>

#include "browser/engine/browser_action.h"
#include "browser/lib/wide_print.h"
#include "gui/framework/application.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/button.h"
#include "gui/widgets/flow_layout.h"
#include "gui/widgets/text_control_keys.h"
#include "gui/widgets/text_look.h"

namespace {

constexpr int32_t kTextSize = 20;
constexpr int32_t kDisplayWidth = 300;
constexpr uint32_t kFieldTextColour = 0xFF404040;
constexpr int32_t kSetTextX = 30;
constexpr int32_t kCancelTextX = 15;
constexpr uint32_t kFocusListQueryFocused = 7;

enum ButtonGroup : int { kUpGroup = 0, kDownGroup = 1, kSetGroup = 2, kCancelGroup = 3 };
enum ImageRole : int { kImageNormal = 0, kImageHover = 1, kImageFocused = 2 };

// Image keys: references, file GUIDs and ids by button group and role.
struct IMAGE_KEY {
  uint32_t key;
  ButtonGroup group;
  ImageRole role;
  enum Kind { kReference, kFile, kId } kind;
};
constexpr IMAGE_KEY kImageKeys[] = {
    {519, kUpGroup, kImageNormal, IMAGE_KEY::kReference},
    {521, kUpGroup, kImageHover, IMAGE_KEY::kReference},
    {522, kUpGroup, kImageFocused, IMAGE_KEY::kReference},
    {523, kDownGroup, kImageNormal, IMAGE_KEY::kReference},
    {525, kDownGroup, kImageHover, IMAGE_KEY::kReference},
    {526, kDownGroup, kImageFocused, IMAGE_KEY::kReference},
    {529, kSetGroup, kImageNormal, IMAGE_KEY::kReference},
    {531, kSetGroup, kImageHover, IMAGE_KEY::kReference},
    {532, kSetGroup, kImageFocused, IMAGE_KEY::kReference},
    {533, kCancelGroup, kImageNormal, IMAGE_KEY::kReference},
    {535, kCancelGroup, kImageHover, IMAGE_KEY::kReference},
    {536, kCancelGroup, kImageFocused, IMAGE_KEY::kReference},
    {565, kUpGroup, kImageNormal, IMAGE_KEY::kFile},
    {567, kUpGroup, kImageHover, IMAGE_KEY::kFile},
    {568, kUpGroup, kImageFocused, IMAGE_KEY::kFile},
    {569, kDownGroup, kImageNormal, IMAGE_KEY::kFile},
    {571, kDownGroup, kImageHover, IMAGE_KEY::kFile},
    {573, kDownGroup, kImageFocused, IMAGE_KEY::kFile},
    {574, kSetGroup, kImageNormal, IMAGE_KEY::kFile},
    {576, kSetGroup, kImageHover, IMAGE_KEY::kFile},
    {577, kSetGroup, kImageFocused, IMAGE_KEY::kFile},
    {578, kCancelGroup, kImageNormal, IMAGE_KEY::kFile},
    {580, kCancelGroup, kImageHover, IMAGE_KEY::kFile},
    {581, kCancelGroup, kImageFocused, IMAGE_KEY::kFile},
    {582, kUpGroup, kImageNormal, IMAGE_KEY::kId},
    {584, kUpGroup, kImageHover, IMAGE_KEY::kId},
    {585, kUpGroup, kImageFocused, IMAGE_KEY::kId},
    {586, kDownGroup, kImageNormal, IMAGE_KEY::kId},
    {588, kDownGroup, kImageHover, IMAGE_KEY::kId},
    {589, kDownGroup, kImageFocused, IMAGE_KEY::kId},
    {590, kSetGroup, kImageNormal, IMAGE_KEY::kId},
    {592, kSetGroup, kImageHover, IMAGE_KEY::kId},
    {593, kSetGroup, kImageFocused, IMAGE_KEY::kId},
    {594, kCancelGroup, kImageNormal, IMAGE_KEY::kId},
    {596, kCancelGroup, kImageHover, IMAGE_KEY::kId},
    {597, kCancelGroup, kImageFocused, IMAGE_KEY::kId},
};

int32_t ScaledX(int32_t value) {
  return static_cast<int32_t>(static_cast<float>(value) * gScreenScaleX);
}
int32_t ScaledY(int32_t value) {
  return static_cast<int32_t>(static_cast<float>(value) * gScreenScaleY);
}

void ShowButtonImage(CButton* button, ImageRole role, const EFI_GUID& file, uint16_t id) {
  switch (role) {
    case kImageNormal:
      button->SetNormalImage(file, id);
      break;
    case kImageHover:
      button->SetHoverImage(file, id);
      break;
    case kImageFocused:
      button->SetFocusedImage(file, id);
      break;
  }
}

}  // namespace

CDateTimeControl::CDateTimeControl(CView* parent, uint32_t display_colour)
    : CWidget(parent), field_colour_(kFieldTextColour) {
  CView* content = GetContentView();
  CRef<CTextElement> display = CRef<CTextElement>::Adopt(new CTextElement(content));
  display->SetTextSize(ScaledTextSize(kTextSize));
  display->SetVerticalAlignment(kTextAlignCentre);
  display->SetHorizontalAlignment(0);
  SetTextColor(display.get(), display_colour);
  display_view_ = display->GetView();
  display_view_->SetFitHeight(true);
  display_view_->SetWidth(kDisplayWidth);

  editor_view_ = new CView(content);
  editor_view_->SetVisible(false);
  CRef<CFlowLayout> layout = CRef<CFlowLayout>::Adopt(CFlowLayout::Create());
  layout->SetMode(0);
  editor_layout_ = layout.get();
  editor_view_->SetLayout(editor_layout_);

  int next_slot = 0;
  auto make_button = [&]() {
    CRef<CButton> button = CRef<CButton>::Adopt(new CButton(editor_view_));
    BUTTON_SLOT& slot = button_slots_[next_slot];
    slot = {this, next_slot++};
    button->SetCallbackContext(reinterpret_cast<uint64_t>(&slot));
    button->SetCallback(&CDateTimeControl::OnButtonEvent);
    button->SetState(kWidgetHidden);
    return button;
  };
  for (CRef<CButton>& button : up_buttons_) button = make_button();
  for (CView*& field : field_views_) {
    CRef<CTextElement> text = CRef<CTextElement>::Adopt(new CTextElement(editor_view_));
    text->SetTextSize(ScaledTextSize(kTextSize));
    text->SetVerticalAlignment(kTextAlignCentre);
    SetTextColor(text.get(), kFieldTextColour);
    field = text->GetView();
    field->SetWidth(0);
    field->SetHeight(0);
    field->SetVisible(false);
  }
  for (CRef<CButton>& button : down_buttons_) button = make_button();
  set_button_ = make_button();
  cancel_button_ = make_button();
  set_button_->GetView()->SetAcceptsPointer(true);
  cancel_button_->GetView()->SetAcceptsPointer(true);
  for (auto& group : button_images_) {
    for (IMAGE_NAME& image : group) image = {kFrontEndImageSetGuid, 0};
  }
}

CDateTimeControl::~CDateTimeControl() = default;

CTextElement* CDateTimeControl::DisplayText() const { return TextElementOf(display_view_); }

void CDateTimeControl::SetValue(const void* value, UINTN size) {
  CWidget::SetValue(value, size);
  if (GetValue().IsEmpty()) return;
  CTextElement* display = DisplayText();
  display->SetText(nullptr);
  display_string_ =
      SetupValueToText(GetValue().Data(), GetValue().Size(), GetValueType(), kIntegerDecimal);
  const bool empty = display_string_ == nullptr || display_string_.get()[0] == 0;
  if (!empty) display->SetText(display_string_.get());
  CView* view = GetView();
  if (display_view_->GetFitHeight()) {
    view->SetHeight(empty ? 0 : display_view_->GetHeight() + 2 * GetContentOffsetY());
  }
  if (display_view_->GetFitWidth()) {
    view->SetWidth(empty ? 0 : display_view_->GetWidth() + 2 * GetContentOffsetX());
  }
}

void CDateTimeControl::SetState(uint32_t state) {
  CWidget::SetState(state);
  if (state == kWidgetHidden) {
    GetView()->SetVisible(false);
    return;
  }
  GetView()->SetVisible(true);
  UpdateAppearance();
}

void CDateTimeControl::UpdateAppearance() {
  if (editor_open_) return;
  uint32_t colour = GetTextColor(kRoleNormal);
  if (GetState() == kWidgetDisabled && GetTextColor(kRoleDisabled) != 0) {
    colour = GetTextColor(kRoleDisabled);
  } else if (IsHovered() && GetTextColor(kRoleHover) != 0) {
    colour = GetTextColor(kRoleHover);
  } else if (IsFocused() && GetTextColor(kRoleFocused) != 0) {
    colour = GetTextColor(kRoleFocused);
  }
  if (colour == 0) return;
  SetTextColor(DisplayText(), colour);
  for (CView* field : field_views_) SetTextColor(TextElementOf(field), colour);
}

void CDateTimeControl::ApplyImageKey(const ATTRIBUTE_NODE& node) {
  for (const IMAGE_KEY& entry : kImageKeys) {
    if (entry.key != node.key) continue;
    IMAGE_NAME& image = button_images_[entry.group][entry.role];
    switch (entry.kind) {
      case IMAGE_KEY::kReference:
        image.file = AttributeValue<EFI_GUID>(node);
        image.id = 0;
        break;
      case IMAGE_KEY::kFile:
        image.file = AttributeValue<EFI_GUID>(node);
        if (image.id == 0) return;
        break;
      case IMAGE_KEY::kId:
        image.id = AttributeValue<uint16_t>(node);
        if (image.id == 0) return;
        break;
    }
    auto apply = [&](const CRef<CButton>& button) {
      ShowButtonImage(button.get(), entry.role, image.file, image.id);
    };
    switch (entry.group) {
      case kUpGroup:
        for (const CRef<CButton>& button : up_buttons_) apply(button);
        break;
      case kDownGroup:
        for (const CRef<CButton>& button : down_buttons_) apply(button);
        break;
      case kSetGroup:
        apply(set_button_);
        break;
      case kCancelGroup:
        apply(cancel_button_);
        break;
    }
    return;
  }
}

void CDateTimeControl::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  CButton* actions[] = {set_button_.get(), cancel_button_.get()};
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrForegroundColor:
      case kAttrTextColorFocused:
      case kAttrTextColorDisabled:
      case kAttrTextColorHover: {
        static constexpr struct {
          uint32_t key;
          WidgetRole role;
        } kRoles[] = {{kAttrForegroundColor, kRoleNormal},
                      {kAttrTextColorFocused, kRoleFocused},
                      {kAttrTextColorDisabled, kRoleDisabled},
                      {kAttrTextColorHover, kRoleHover}};
        for (const auto& entry : kRoles) {
          if (entry.key != node->key) continue;
          for (CButton* button : actions) {
            button->SetRoleTextColor(entry.role, AttributeValue<uint32_t>(*node));
          }
        }
        if (node->key == kAttrForegroundColor) {
          for (CButton* button : actions) {
            SetTextColor(button->GetTextElement(), AttributeValue<uint32_t>(*node));
          }
        }
        break;
      }
      case kAttrBackgroundColor:
        for (CButton* button : actions) {
          button->SetRoleBackgroundColor(kRoleNormal, AttributeValue<uint32_t>(*node));
        }
        break;
      case kAttrTypeface:
        for (CButton* button : actions) {
          button->SetTypeface(AttributeValue<EFI_GUID>(*node));
          button->GetTextElement()->SetTypeface(button->GetTypeface());
        }
        break;
      case kAttrTextSize:
        for (CButton* button : actions) {
          const auto size = AttributeValue<uint32_t>(*node);
          button->SetTextSize(size);
          if (size != 0) button->GetTextElement()->SetTextSize(static_cast<float>(size));
        }
        break;
      case kAttrAlignment:
        DisplayText()->SetVerticalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrTextInset:
        display_view_->SetX(AttributeValue<int32_t>(*node));
        break;
      case kAttrRightInset:
        DisplayText()->SetRightPadding(AttributeValue<int32_t>(*node));
        break;
      case kAttrFieldWidth:
        for (CView* field : field_views_) field->SetWidth(AttributeValue<int32_t>(*node));
        break;
      case kAttrFieldHeight:
        for (CView* field : field_views_) field->SetHeight(AttributeValue<int32_t>(*node));
        break;
      default:
        ApplyImageKey(*node);
        break;
    }
  }
  if (GetTypeface() != nullptr) DisplayText()->SetTypeface(GetTypeface());
  if (GetTextSize() != 0) DisplayText()->SetTextSize(static_cast<float>(GetTextSize()));
  if (const uint32_t background = GetBackgroundColor(kRoleNormal); background != 0) {
    display_view_->SetBackgroundColor(background);
    for (CView* field : field_views_) field->SetBackgroundColor(background);
  }
  display_view_->SetWidth(GetView()->GetWidth());
  editor_layout_->SetLeftMargin(ScaledX(GetSetting(kAttrLeftMargin)));
  editor_layout_->SetTopMargin(ScaledY(GetSetting(kAttrTopMargin)));
  editor_layout_->SetHorizontalSpacing(ScaledX(GetSetting(kAttrHorizontalSpacing)));
  editor_layout_->SetVerticalSpacing(ScaledY(GetSetting(kAttrVerticalSpacing)));
  editor_layout_->Layout(editor_view_);
  if (GetView()->GetFitHeight()) {
    editor_view_->SetFitHeight(true);
    OnHeightChanged();
  } else {
    GetContentView()->SetHeight(GetView()->GetHeight());
    editor_view_->SetHeight(GetView()->GetHeight());
  }
}

void CDateTimeControl::OnWidthChanged() {
  CView* content = GetContentView();
  content->SetWidth(GetView()->GetWidth() - 2 * GetContentOffsetX());
  if (!display_view_->GetFitWidth()) {
    display_view_->SetWidth(content->GetWidth());
    editor_view_->SetWidth(content->GetWidth());
  }
}

void CDateTimeControl::OnHeightChanged() {
  CView* content = GetContentView();
  const int32_t inner = GetView()->GetHeight() - 2 * GetContentOffsetY();
  if (editor_open_) {
    if (editor_view_->GetFitHeight()) {
      const int32_t height = editor_layout_->GetContentHeight();
      if (height != last_content_height_) {
        last_content_height_ = height;
        content->SetHeight(height < 0 ? 0 : height);
        editor_view_->SetHeight(height < 0 ? 0 : height);
      }
    } else {
      content->SetHeight(inner);
      display_view_->SetHeight(inner);
      editor_view_->SetHeight(inner);
    }
    return;
  }
  content->SetHeight(inner);
  if (!display_view_->GetFitHeight()) display_view_->SetHeight(inner);
}

void CDateTimeControl::ShowField(int field) {
  SPrintWide(field_strings_[field], std::size(field_strings_[field]), FieldFormat(field),
             static_cast<INTN>(working_[field]));
  if (CTextElement* text = TextElementOf(field_views_[field])) text->SetText(field_strings_[field]);
}

void CDateTimeControl::StepAndShow(int field, bool up) {
  working_[field] = StepField(field, up);
  ShowField(field);
}

void CDateTimeControl::MarkField(int field, bool marked) {
  CView* view = field_views_[field];
  view->SetDrawShadow(marked);
  const uint32_t focused = GetTextColor(kRoleFocused);
  SetTextColor(TextElementOf(view), marked && focused != 0 ? focused : field_colour_);
}

int CDateTimeControl::FieldIndexOf(const CView* view) const {
  for (int field = 0; field < kDateTimeFields; ++field) {
    if (field_views_[field] == view) return field;
  }
  return -1;
}

bool CDateTimeControl::IsEditorPart(const CView* view) const {
  if (view == GetView() || view == editor_view_ || FieldIndexOf(view) >= 0) return true;
  for (int i = 0; i < kDateTimeFields; ++i) {
    if (view == up_buttons_[i]->GetView() || view == down_buttons_[i]->GetView()) return true;
  }
  return view == set_button_->GetView() || view == cancel_button_->GetView();
}

void CDateTimeControl::OpenEditor() {
  UpdateAppearance();
  editor_open_ = true;
  int32_t opened = kEditorOpened;
  Report(kEventTimerTick, &opened);
  display_view_->SetVisible(false);
  OnHeightChanged();
  GetView()->SetHeight(editor_view_->GetHeight());
  for (int i = 0; i < kDateTimeFields; ++i) {
    up_buttons_[i]->SetState(kWidgetNormal);
    down_buttons_[i]->SetState(kWidgetNormal);
    field_views_[i]->SetVisible(true);
  }
  set_button_->SetState(kWidgetNormal);
  cancel_button_->SetState(kWidgetNormal);
  editor_view_->SetVisible(true);

  EFI_TIME time = {};
  std::memcpy(&time, GetValue().Data(),
              GetValue().Size() < sizeof(time) ? GetValue().Size() : sizeof(time));
  ReadFields(time);
  for (int field = 0; field < kDateTimeFields; ++field) ShowField(field);

  set_text_ = u"Set";
  cancel_text_ = u"Cancel";
  set_button_->SetTitle(set_text_.c_str());
  cancel_button_->SetTitle(cancel_text_.c_str());
  set_button_->GetTextView()->SetX(kSetTextX);
  cancel_button_->GetTextView()->SetX(kCancelTextX);

  InsertIntoFocusList(GetView(), field_views_, kDateTimeFields);
  for (int field = 0; field < kDateTimeFields; ++field) MarkField(field, field == 0);
  CApplication::GetInstance()->SetFocusView(field_views_[0]);
}

void CDateTimeControl::CloseSteps() {
  for (int i = 0; i < kDateTimeFields; ++i) {
    up_buttons_[i]->SetState(kWidgetHidden);
    down_buttons_[i]->SetState(kWidgetHidden);
    field_views_[i]->SetVisible(false);
  }
  set_button_->SetState(kWidgetHidden);
  cancel_button_->SetState(kWidgetHidden);
  editor_view_->SetVisible(false);
  CApplication::GetInstance()->SetFocusView(GetView());
  RemoveFromFocusList(GetView(), field_views_, kDateTimeFields);
  display_view_->SetVisible(true);
  OnHeightChanged();
  if (display_view_->GetFitHeight()) {
    GetView()->SetHeight(display_view_->GetHeight() + 2 * GetContentOffsetY());
  }
}

void CDateTimeControl::ReportClosed() {
  int32_t closed = kEditorClosed;
  Report(kEventTimerTick, &closed);
}

void CDateTimeControl::FinishClosing() {
  editor_open_ = false;
  CloseSteps();
  ReportClosed();
}

void CDateTimeControl::ChooseSet() {
  EFI_TIME time = {};
  std::memcpy(&time, GetValue().Data(),
              GetValue().Size() < sizeof(time) ? GetValue().Size() : sizeof(time));
  WriteFields(&time);
  CWidget::SetValue(&time, sizeof(time));
  Report(kEventActivated, reinterpret_cast<int32_t*>(&time));
  FinishClosing();
}

void CDateTimeControl::OnButtonEvent(uint64_t context, WIDGET_EVENT* event, int32_t*) {
  const auto* slot = reinterpret_cast<const BUTTON_SLOT*>(context);
  if (slot == nullptr || slot->control == nullptr || event == nullptr) return;
  slot->control->OnButton(slot->index, event->code);
}

void CDateTimeControl::OnButton(int index, int32_t code) {
  if (index < kSetSlot) {
    if (code != kEventActivated) return;
    const bool up = index < kDateTimeFields;
    StepAndShow(up ? index : index - kDateTimeFields, up);
    return;
  }
  if (index == kSetSlot) {
    if (code == kEventActivated) ChooseSet();
    if (code == kEventCancelled) FinishClosing();
    return;
  }
  if (code == kEventActivated) {
    Report(kEventActivated, nullptr);
    FinishClosing();
  } else if (code == kEventCancelled) {
    FinishClosing();
  }
}

bool CDateTimeControl::HandleKey(uint32_t action) {
  if (!editor_open_) {
    if (action == kActionSelect) {
      if (GetState() == kWidgetDisabled || GetState() == kWidgetHidden) return false;
      OpenEditor();
      return true;
    }
    if (action == kActionEscape) return false;
    return CWidget::HandleKey(action);
  }
  CView* focused = nullptr;
  QueryFocusList(kFocusListQueryFocused, &focused);
  const int field = FieldIndexOf(focused);
  CView* set_view = set_button_->GetView();
  CView* cancel_view = cancel_button_->GetView();
  auto swap_actions = [&]() {
    if (focused == set_view) CApplication::GetInstance()->SetFocusView(cancel_view);
    if (focused == cancel_view) CApplication::GetInstance()->SetFocusView(set_view);
  };
  switch (action) {
    case kActionLeft:
    case kActionRight: {
      if (focused == nullptr) return false;
      if (field >= 0) {
        const int step = action == kActionRight ? 1 : kDateTimeFields - 1;
        const int next = (field + step) % kDateTimeFields;
        MarkField(field, false);
        MarkField(next, true);
        CApplication::GetInstance()->SetFocusView(field_views_[next]);
      } else {
        swap_actions();
      }
      return true;
    }
    case kActionUp:
    case kActionDown:
      if (focused == nullptr) return false;
      if (field >= 0) {
        StepAndShow(field, action == kActionUp);
      } else {
        swap_actions();
      }
      return true;
    case kActionSelect:
      ChooseSet();
      // Enter closes the editor once more; the second report is harmless.
      CloseSteps();
      ReportClosed();
      return true;
    case kActionEscape:
      FinishClosing();
      return true;
    default:
      return false;
  }
}

void CDateTimeControl::OnClickElsewhere(const POINTER_EVENT& event) {
  if (GetState() == kWidgetDisabled || GetState() == kWidgetHidden) return;
  if (event.hit == nullptr || IsEditorPart(event.hit) || !editor_open_) return;
  FinishClosing();
}

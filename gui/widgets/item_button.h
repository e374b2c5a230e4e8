// A label button for lists: a picture, colours and an icon for each widget state, and an action
// icon at its right end while the pointer is over it. A click on that end, or Delete, reports
// event 9 with value 0 (remove the entry); F4, the middle button or a program's activation
// report value 3 (open it).
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/event_listener.h"
#include "gui/widgets/text_control_keys.h"

// The item button's keys beyond those of the text controls.
enum ItemButtonKey : uint32_t {
  kAttrOptionByte = 392,
  kAttrActionIcon = 604,
  kAttrActionIconPointed = 605,
};

// The values the button reports with event 9.
inline constexpr int32_t kItemButtonRemove = 0;
inline constexpr int32_t kItemButtonOpen = 3;
// The keys it reads itself, by scan code.
inline constexpr uint16_t kScanDelete = 0x08;
inline constexpr uint16_t kScanF4 = 0x0E;
// The right end of the button that a click answers.
inline constexpr int32_t kItemButtonActionZone = 23;

// Where the state icon stands beside the label.
enum ItemButtonLayout : uint8_t {
  kItemButtonLabelOnly = 0,
  kItemButtonIconLeft = 1,
  kItemButtonIconRight = 2,
};

class CItemButton final : public CWidget {
 public:
  explicit CItemButton(CView* parent);

  CView* GetContainerView() const override { return picture_view_; }
  CTextElement* GetLabel() const { return label_view_ != nullptr ? label_ : nullptr; }
  CView* GetPictureView() const { return picture_view_; }
  CView* GetIconView() const { return icon_view_; }
  CView* GetActionIconView() const { return action_icon_view_; }
  bool IsActionIconEnabled() const { return action_icon_enabled_; }

  // Event 9 with `value`, when the button has a context and a focusable view.
  void Fire(int32_t value);
  // What a program's activation does: value 3.
  void Activate() override;

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override { SetStateAndAppearance(state); }
  void UpdateAppearance() override;

  void OnClick(const POINTER_EVENT& event) override;
  void OnThirdButton(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override;
  void OnMarkChanged() override;
  bool HandleKey(uint32_t action) override;
  void OnWidthChanged() override;

 private:
  ~CItemButton() override = default;

  bool InActionZone(const POINTER_EVENT& event) const;
  // The state's picture on the picture view, or else its background on the own view.
  void ShowPictureOrBackground(WidgetRole role, uint32_t background, uint8_t alpha);
  void ShowIcon(IconRole role);
  void ShowActionIcon(bool shown);
  void SetLabelColours(uint32_t text, uint32_t background);
  void PlaceViews();

  PoolPtr<CHAR16> label_text_;
  CTextElement* label_ = nullptr;  // held by its view
  CViewRef label_view_;
  CViewRef picture_view_;
  CViewRef icon_view_;
  CViewRef action_icon_view_;
  CRef<CEventListener> listener_;
  uint8_t layout_mode_ = kItemButtonLabelOnly;
  int32_t label_width_;
  uint8_t option_byte_ = 0;
  uint32_t focused_label_background_ = 0;
  uint32_t label_background_ = 0;
  uint16_t action_icon_ = 0;
  uint16_t action_icon_pointed_ = 0;
  bool action_icon_enabled_ = false;
  bool pointer_over_action_icon_ = false;
  uint8_t picture_alpha_ = 0;
};

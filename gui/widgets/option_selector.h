// The one-of control of the setup pages: it shows the current option's text and drops down a list
// of all options on Enter, a click or its arrow, and reports the option the user chooses.
//
// Option texts come from other drivers, and two conventions in them change the look: a third
// option that carries the status markup turns the selector into a read-only status text in the
// markup's colour, and an option with colour markup is shown in its own colours.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"

class CButton;
class CListBox;
class CTextElement;

enum OptionSelectorKey : uint32_t {
  kAttrArrowHeight = 512,
  kAttrArrowWidth = 513,
};

class COptionSelector final : public CWidget {
 public:
  explicit COptionSelector(CView* parent);

  CListBox* GetList() const;
  CButton* GetArrowButton() const;
  CTextElement* GetDisplayText() const;
  CView* GetDisplayView() const { return display_view_; }
  bool IsPopupOpen() const { return popup_open_; }
  bool IsStatusLook() const { return status_look_; }

  void OpenPopup();
  void ClosePopup();

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValueType(uint32_t type) override;
  void SetControlDataKind(uint32_t kind) override;
  // The option list keeps the data; the selector reads it from there.
  void SetControlData(std::unique_ptr<CControlData> data) override;
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;
  CView* GetContainerView() const override { return display_view_; }
  void UpdateAppearance() override;

  void OnClickElsewhere(const POINTER_EVENT& event) override;
  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  bool HandleKey(uint32_t action) override;
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnNotify(uint32_t code) override {}

 private:
  ~COptionSelector() override;

  static void OnArrowEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
  static void OnListEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
  // Shows the option the value names, in the look its markup gives.
  void ShowValue();
  // The status look when the third option asks for it, else the saved colours.
  void ApplyStatusMarkup(std::u16string_view marker);
  void ApplyColourMarkup();
  void RestoreTextColours();
  void ShowFrame(bool shown);
  void LayOutParts();
  void PlaceList();
  bool IsActive() const;

  CViewRef display_view_;
  CRef<CButton> arrow_;
  CRef<CListBox> list_;
  std::u16string display_text_;
  // The text and fill colours of each role as the attributes gave them: an option's markup
  // replaces some of them while that option is shown.
  uint32_t saved_text_colors_[kWidgetRoles] = {};
  uint32_t saved_fill_colors_[kWidgetRoles] = {};
  bool colour_markup_shown_ = false;
  bool popup_open_ = false;
  bool status_look_ = false;
  bool drop_up_ = true;
};

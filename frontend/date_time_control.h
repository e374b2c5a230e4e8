// The closed and open looks of a setup page's date or time question. Closed, the control shows
// its value as one line of text; Enter opens an editor inside it: three fields with an up and a
// down button each, and "Set" and "Cancel". The arrows move between the fields and step the
// focused one with wrap-around; Enter or "Set" hands the edited value to the callback, Escape,
// "Cancel" or a click elsewhere closes the editor without one. The opening and every closing
// are reported as event 23 with 3001 and 3002, so that timed refreshes pause meanwhile.
//
// The date and the time control differ only in their fields: CDateControl and CTimeControl say
// which.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/widget.h"

class CButton;
class CFlowLayout;
class CTextElement;

inline constexpr int32_t kEventEditorState = 23;
inline constexpr int32_t kEditorOpened = 3001;
inline constexpr int32_t kEditorClosed = 3002;
inline constexpr int32_t kEventValueSet = 9;

inline constexpr int kDateTimeFields = 3;

class CDateTimeControl : public CWidget {
 public:
  bool IsEditorOpen() const { return editor_open_; }
  // The working value of a field (0 to 2, left to right).
  int32_t FieldValue(int field) const { return working_[field]; }
  CView* FieldView(int field) const;
  CView* EditorView() const { return editor_view_; }
  CButton* UpButton(int field) const { return up_buttons_[field]; }
  CButton* DownButton(int field) const { return down_buttons_[field]; }
  CButton* SetButton() const { return set_button_; }
  CButton* CancelButton() const { return cancel_button_; }
  CTextElement* DisplayText() const { return display_text_; }

  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;
  void UpdateAppearance() override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  CView* GetContainerView() const override;
  bool HandleKey(uint32_t action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override { FocusOutAndUpdate(); }
  void OnPointerOver(const POINTER_EVENT&) override {}
  void OnPointerLeave(const POINTER_EVENT&) override {}
  void OnClick(const POINTER_EVENT&) override {}
  void OnClickElsewhere(const POINTER_EVENT& event) override;

 protected:
  CDateTimeControl(CView* parent, uint32_t display_colour);
  ~CDateTimeControl() override;

  // What a twin supplies: how a field steps and shows, and which value bytes it edits.
  virtual int32_t StepField(int field, bool up) const = 0;
  virtual const char16_t* FieldFormat(int field) const = 0;
  // Reads the working values from the EFI_TIME value, or writes them into it.
  virtual void ReadFields(const EFI_TIME& time) = 0;
  virtual void WriteFields(EFI_TIME* time) const = 0;

  int32_t working_[kDateTimeFields] = {};

 private:
  static void OnButtonEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
  void OnButton(CButton* button, int32_t code);
  void OpenEditor();
  void CloseSteps();
  void CloseEditor();  // without a value
  void SetChosen();
  void StepAndShow(int field, bool up);
  void ShowField(int field);
  void MarkField(int field, bool marked);
  int FocusedField(CView* focused) const;
  void SetButtonLook(CButton* button, const ATTRIBUTE_NODE& node);
  void ApplyButtonImage(uint32_t key, const ATTRIBUTE_NODE& node);
  bool IsEditorPart(CView* view) const;

  CTextElement* display_text_ = nullptr;
  CView* editor_view_ = nullptr;
  CFlowLayout* editor_layout_ = nullptr;
  bool editor_open_ = false;
  int32_t last_content_height_ = -1;
  CButton* up_buttons_[kDateTimeFields] = {};
  CTextElement* field_texts_[kDateTimeFields] = {};
  CButton* down_buttons_[kDateTimeFields] = {};
  CButton* set_button_ = nullptr;
  CButton* cancel_button_ = nullptr;
  CHAR16 field_strings_[kDateTimeFields][6] = {};
  PoolPtr<CHAR16> display_string_;
  uint32_t field_text_colour_;
};

// The closed and open looks of a setup page's date or time question. Closed, the control shows
// its value as one line of text; Enter opens an editor inside it: three fields with an up and a
// down button each, and "Set" and "Cancel". The arrows move between the fields and step the
// focused one with wrap-around; Enter or "Set" hands the edited value to the callback, Escape,
// "Cancel" or a click elsewhere closes the editor without one. The opening and every closing
// are reported as event 23 with 3001 and 3002, so that timed refreshes pause meanwhile.
//
// The date and the time control differ only in their fields: CDateControl and CTimeControl say
// how each steps and shows, and which bytes of the value it edits.
#pragma once

#include <cstdint>
#include <string>

#include "browser/lib/pool.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/widget.h"

class CButton;
class CFlowLayout;
class CTextElement;

inline constexpr int32_t kEditorOpened = 3001;
inline constexpr int32_t kEditorClosed = 3002;

enum DateTimeKey : uint32_t {
  kAttrFieldWidth = 527,
  kAttrFieldHeight = 528,
};

inline constexpr int kDateTimeFields = 3;

class CDateTimeControl : public CWidget {
 public:
  bool IsEditorOpen() const { return editor_open_; }
  // The working value of a field (0 to 2, left to right).
  int32_t FieldValue(int field) const { return working_[field]; }
  const CHAR16* FieldText(int field) const { return field_strings_[field]; }
  CView* FieldView(int field) const { return field_views_[field]; }
  CView* EditorView() const { return editor_view_; }
  CButton* UpButton(int field) const { return up_buttons_[field].get(); }
  CButton* DownButton(int field) const { return down_buttons_[field].get(); }
  CButton* SetButton() const { return set_button_.get(); }
  CButton* CancelButton() const { return cancel_button_.get(); }
  CTextElement* DisplayText() const;

  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;
  void UpdateAppearance() override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  CView* GetContainerView() const override { return display_view_; }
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

  // What a twin supplies.
  virtual int32_t StepField(int field, bool up) const = 0;
  virtual const char16_t* FieldFormat(int field) const = 0;
  virtual void ReadFields(const EFI_TIME& time) = 0;
  virtual void WriteFields(EFI_TIME* time) const = 0;

  int32_t working_[kDateTimeFields] = {};

 private:
  // Each button reports with its slot as the context: the up buttons first, then the down
  // buttons, Set and Cancel.
  struct BUTTON_SLOT {
    CDateTimeControl* control;
    int index;
  };
  static constexpr int kSetSlot = 2 * kDateTimeFields;
  static constexpr int kButtonSlots = kSetSlot + 2;
  static void OnButtonEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
  void OnButton(int index, int32_t code);
  void OpenEditor();
  // Hides the editor and gives the focus back; the display text shows again.
  void CloseSteps();
  // Closes and reports the closing.
  void FinishClosing();
  void ChooseSet();
  void StepAndShow(int field, bool up);
  void ShowField(int field);
  void MarkField(int field, bool marked);
  int FieldIndexOf(const CView* view) const;
  bool IsEditorPart(const CView* view) const;
  void ApplyImageKey(const ATTRIBUTE_NODE& node);
  void ReportClosed();

  CView* display_view_ = nullptr;
  CView* editor_view_ = nullptr;
  CFlowLayout* editor_layout_ = nullptr;
  bool editor_open_ = false;
  int32_t last_content_height_ = -1;
  CRef<CButton> up_buttons_[kDateTimeFields];
  CView* field_views_[kDateTimeFields] = {};
  CRef<CButton> down_buttons_[kDateTimeFields];
  CRef<CButton> set_button_;
  CRef<CButton> cancel_button_;
  CHAR16 field_strings_[kDateTimeFields][6] = {};
  PoolPtr<CHAR16> display_string_;
  std::u16string set_text_;
  std::u16string cancel_text_;
  uint32_t field_colour_;
  // Image file and id per button group (up, down, Set, Cancel) and role (normal, hover, focused).
  IMAGE_NAME button_images_[4][3] = {};
  BUTTON_SLOT button_slots_[kButtonSlots] = {};
};

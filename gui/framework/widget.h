// The base of every control and container of the graphical setup. It binds a widget to the front
// end: a state (normal, disabled, hidden), hover and focus, a setup value with its value type,
// control data, a callback with its context, colours and images by role, an attribute list
// applied to the widget and its views, key navigation turned into notifications for the parent
// widget, and the move animation with which containers scroll a child into view.
//
// What controls share lives here: the state colours and the box look (UpdateAppearance), the
// role a state picks, the hand cursor over widgets that act, the navigation keys, the focus
// reports and the callback's conditions. A control's own file holds only what is particular to
// it.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/engine/key_code_data.h"
#include "gui/framework/animator.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/value_buffer.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget_core.h"
#include "uefi/base.h"
#include "uefi/board_contract.h"

enum WidgetState : uint32_t {
  kWidgetNormal = 0,
  kWidgetDisabled = 1,
  kWidgetHidden = 2,
};

// The roles by which colours and images are chosen.
enum WidgetRole : int {
  kRoleNormal = 0,
  kRoleFocused = 1,
  kRoleDisabled = 2,
  kRoleHover = 3,
  kRoleHoverFocused = 4,
};
inline constexpr int kWidgetRoles = 5;

// Icons come in their own order (keys 377 to 386).
enum IconRole : int {
  kIconNormal = 0,
  kIconFocused = 1,
  kIconHover = 2,
  kIconHoverFocused = 3,
  kIconDisabled = 4,
};

// Where ScrollToItemAnimated puts the child: along which axis, against which edge of the viewport.
enum ScrollAxis : int32_t { kScrollVertical = 0, kScrollHorizontal = 1 };
enum ScrollEdge : int32_t { kScrollToStart = 1, kScrollToEnd = 2 };

// The front end's image set (kFrontEndImageSetGuid) is the default of every image role; these are
// its two pointer pictures.
inline constexpr uint16_t kArrowCursorImage = 2560;
inline constexpr uint16_t kHandCursorImage = 2561;

inline constexpr uint32_t kMoveAnimationMs = 100;
inline constexpr int kWidgetSettings = 8;

// Image number `id` of the image file `file`; id 0 is no image.
struct IMAGE_NAME {
  EFI_GUID file;
  uint16_t id;
};

// What a widget reports with: the event code, then what that event defines.
struct WIDGET_EVENT {
  int32_t code;
};
// The event codes that widgets report, with the extra each carries.
enum WidgetEventCode : int32_t {
  // The focus entered a group of controls (no extra) or left it (kFlowFocusLeft): its help follows.
  kEventHelp = 3,
  // A control acted: a button pressed, a line chosen (its index), a text committed, a switch
  // set (the requested state), a value set, an order changed (the new order).
  kEventActivated = 9,
  kEventBackspace = 12,  // an edit box's Backspace, with the character
  kEventCancelled = 13,  // Esc: a list or a dialog was left; no extra
  // A page's timer; a date and time control reports with it that its editor opened or closed
  // (kEditorOpened, kEditorClosed).
  kEventTimerTick = 23,
  kEventFocusTaken = 26,      // 1
  kEventFocusLost = 27,       // 0
  kEventPointerEntered = 28,  // 0
  kEventPointerLeft = 29,     // 1: the pointer left, the focus went, or an activation follows
  kEventFocusItem = 30,       // a setup page's focus moved: the focused widget's context
  kEventEditing = 31,         // an edit box or a date and time field began or went on editing
  kEventLabelClicked = 32,    // the focus moves on to the control after the label
  kEventStep = 33,            // -1 for Left, 1 for Right, on a button that steps (key 410)
};
using WidgetCallback = void (*)(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
// Contexts that mean "none".
inline constexpr uint64_t kNoContext = 0;
inline constexpr uint64_t kInvalidContext = ~uint64_t{0};

// The setup control data a widget edits (a control record, an option list, limits). The widget
// owns it; each kind frees what it holds in its destructor.
class CControlData {
 public:
  virtual ~CControlData() = default;
};

class CWidget : public CWidgetCore, private CAnimatorListener {
 public:
  explicit CWidget(CView* parent);

  // Binding, in the order the front end calls these.
  void SetCallbackContext(uint64_t context) { callback_context_ = context; }
  uint64_t GetCallbackContext() const { return callback_context_; }
  // Applies every node in list order (a later node of a key wins) to the widget and its views.
  // The list stays the caller's.
  virtual void ApplyAttributes(const ATTRIBUTE_NODE* list);
  void SetCallback(WidgetCallback callback) { callback_ = callback; }
  virtual void SetValueType(uint32_t type) { value_type_ = type; }
  uint32_t GetValueType() const { return value_type_; }
  // Keeps a copy of the `size` bytes at `value` (none for null or 0).
  virtual void SetValue(const void* value, UINTN size);
  const CValueBuffer& GetValue() const { return value_; }
  virtual void SetControlDataKind(uint32_t kind) { control_data_kind_ = kind; }
  uint32_t GetControlDataKind() const { return control_data_kind_; }
  virtual void SetControlData(std::unique_ptr<CControlData> data) {
    control_data_ = std::move(data);
  }
  CControlData* GetControlData() const { return control_data_.get(); }
  // Shows the own view unless hidden and enables it only when normal; repaints nothing itself.
  virtual void SetState(uint32_t state);
  uint32_t GetState() const { return state_; }
  // SetState, then the look of the new state (a hidden widget is only hidden).
  void SetStateAndAppearance(uint32_t state);
  void SetFocusable(bool focusable);
  // Puts the own view in the focus lists when it is focusable, enabled only when normal.
  void RegisterFocusable();
  // Where the widgets of child items are made: none here; containers answer.
  virtual CView* GetContainerView() const { return nullptr; }
  // What a press or Enter does in a control that acts.
  virtual void Activate() {}
  // The box colours of the current state (frame and fill keys 1000 to 1009); a colour of 0
  // leaves the one the box has.
  virtual void UpdateAppearance();

  // The role that the state, hover and focus pick, the first that holds: disabled, hover with
  // focus, hover, focus, normal.
  WidgetRole CurrentRole() const;
  bool IsHovered() const { return hover_; }
  bool IsFocused() const { return focused_; }
  // Whether a container marks the widget as the one its focus runs through.
  bool IsMarkedOnFocusPath() const { return on_focus_path_; }
  bool GetSelectedLook() const { return selected_look_; }
  void SetSelectedLook(bool selected) { selected_look_ = selected; }

  // The callback runs only when there is one; most controls also want a context.
  bool HasCallback() const { return callback_ != nullptr; }
  bool HasContext() const {
    return callback_context_ != kNoContext && callback_context_ != kInvalidContext;
  }
  // Calls the callback with `code` (and `extra`, which may be null) when there is one.
  void Report(int32_t code, int32_t* extra = nullptr);

  // Colours, images and settings as the attributes left them.
  uint32_t GetTextColor(WidgetRole role) const { return text_colors_[role]; }
  uint32_t GetBackgroundColor(WidgetRole role) const { return background_colors_[role]; }
  uint32_t GetBorderColor(WidgetRole role) const { return border_colors_[role]; }
  uint32_t GetFillColor(WidgetRole role) const { return fill_colors_[role]; }
  uint32_t GetFocusPathTextColor() const { return focus_path_text_color_; }
  // The role's image reference, or null.
  const EFI_GUID* GetImageReference(WidgetRole role) const;
  const IMAGE_NAME& GetImage(WidgetRole role) const { return images_[role]; }
  const IMAGE_NAME& GetIcon(IconRole role) const { return icons_[role]; }
  bool HasRoleImage(WidgetRole role) const { return has_image_[role]; }
  void SetHasRoleImage(WidgetRole role, bool has) { has_image_[role] = has; }
  uint32_t GetTextSize() const { return text_size_; }
  // What a container gives the widgets it makes itself (a list's lines), in place of attributes.
  void SetRoleTextColor(WidgetRole role, uint32_t argb) { text_colors_[role] = argb; }
  void SetRoleBackgroundColor(WidgetRole role, uint32_t argb) { background_colors_[role] = argb; }
  void SetRoleFillColor(WidgetRole role, uint32_t argb) { fill_colors_[role] = argb; }
  void SetTextSize(uint32_t size) { text_size_ = size; }
  // The typeface's font-file GUID, or null. It lives as long as the widget; a text element
  // that must outlive a new attribute list keeps its own copy.
  const EFI_GUID* GetTypeface() const { return has_typeface_ ? &typeface_ : nullptr; }
  void SetTypeface(const EFI_GUID& typeface);
  uint32_t GetAlignment() const { return alignment_; }
  // Subclass setting `key` (340 to 347).
  int32_t GetSetting(uint32_t key) const;
  const ATTRIBUTE_NODE* GetAttributeList() const { return attribute_list_; }

  // With id 0 the GUID becomes the role's image reference; with another id it names the
  // role's image in that file.
  void SetNormalImage(const EFI_GUID& guid, uint16_t id);
  void SetFocusedImage(const EFI_GUID& guid, uint16_t id);
  void SetHoverImage(const EFI_GUID& guid, uint16_t id);
  void SetDisabledImage(const EFI_GUID& guid, uint16_t id);
  // The look of an image control: `base` shows the disabled or normal image, `overlay` the
  // hover image (a white overlay when there is none). A role without an image changes nothing.
  void UpdateImageAppearance(CView* base, CView* overlay);
  // Shows the role's image on `view`: by file and id when the id is set, else by reference.
  // Returns false when the role has neither.
  bool ShowRoleImageOn(CView* view, WidgetRole role) const;

  // The key of this pass.
  CHAR16 GetLastKeyChar() const;
  uint16_t GetLastKeyScanCode() const;
  // The key record; null when the shift state is wanted and only Simple Text Input Ex is there.
  const KEY_CODE_DATA* GetLastKeyData(bool want_shift_state) const;

  // The focus-list requests of every key listener.
  void QueryFocusList(uint32_t kind, CView** found) const;
  void ReorderFocusList(CView* const* views, uint32_t count) const;
  void InsertIntoFocusList(CView* anchor, CView* const* views, uint32_t count) const;
  void RemoveFromFocusList(CView* anchor, CView* const* views, uint32_t count) const;

  // Moves `content` over 100 ms so that `child` meets the start or end edge of `viewport`, less
  // `margin`, along `axis`.
  void ScrollToItemAnimated(CView* content, CView* child, CView* viewport, int32_t margin,
                            ScrollAxis axis, ScrollEdge edge);
  // The same vertical move at once.
  void ScrollToItem(CView* content, CView* child, CView* viewport, int32_t margin, ScrollEdge edge);
  // `content` was just moved vertically from `from_y` to `to_y` by other means: a move under way
  // now ends there.
  void RecordScroll(CView* content, int32_t from_y, int32_t to_y);
  bool IsMoving() const { return move_animator_.IsRunning(); }

  // Element operations.
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;
  void OnMarkChanged() override;

 protected:
  ~CWidget() override = default;

  // What most controls take in place of the pointer and focus operations above: the same, with
  // the look updated. Pointer changes count only for a normal widget.
  void EnterAndUpdate(const POINTER_EVENT& event);
  void LeaveAndUpdate(const POINTER_EVENT& event);
  void FocusInAndUpdate();
  void FocusOutAndUpdate();
  // The flags alone, for controls whose focus or hover is a look only (a list's highlighted
  // line) or ends with another event (a button losing the focus is no longer hovered).
  void SetFocusedFlag(bool focused) { focused_ = focused; }
  void SetHoverFlag(bool hover) { hover_ = hover; }
  // Calls the callback only when it has a context (neither 0 nor all ones) and the own view is
  // focusable: the condition of most controls' reports.
  void ReportIfActive(int32_t code, int32_t* extra = nullptr);

 private:
  void OnAnimationStep(uint32_t argument, double eased) override;
  // Sets the moved view to start + (end - start) x eased on both axes, in whole pixels.
  void OnMoveAnimationStep(double eased);
  void ApplyAttribute(const ATTRIBUTE_NODE& node);
  void ShowRoleImage(WidgetRole role);
  // Shows the role's image on `view`: by file and id when the id is set, else by reference.
  void SetRoleImage(WidgetRole role, const EFI_GUID& guid, uint16_t id);
  // The hand over a widget that acts, the arrow otherwise.
  void ShowPointerImage(uint16_t image) const;
  bool ActsOnPointer() const;
  int32_t ScrollEnd(CView* child, CView* viewport, int32_t start, int32_t margin, ScrollAxis axis,
                    ScrollEdge edge) const;

  CAnimator move_animator_;
  CViewRef moved_view_;
  int32_t move_start_x_ = 0;
  int32_t move_start_y_ = 0;
  int32_t move_end_x_ = 0;
  int32_t move_end_y_ = 0;

  uint32_t state_ = kWidgetNormal;
  bool hover_ = false;
  bool focused_ = false;
  bool on_focus_path_ = false;
  bool selected_look_ = false;
  bool has_image_[kWidgetRoles] = {};
  uint64_t callback_context_ = kNoContext;
  WidgetCallback callback_ = nullptr;
  uint32_t value_type_ = 0;
  CValueBuffer value_;
  uint32_t control_data_kind_ = 0;
  std::unique_ptr<CControlData> control_data_;
  const ATTRIBUTE_NODE* attribute_list_ = nullptr;

  uint32_t text_colors_[kWidgetRoles];
  uint32_t background_colors_[kWidgetRoles] = {};
  uint32_t border_colors_[kWidgetRoles];
  uint32_t fill_colors_[kWidgetRoles];
  uint32_t focus_path_text_color_ = 0;
  EFI_GUID image_references_[kWidgetRoles] = {};
  bool has_image_reference_[kWidgetRoles] = {};
  IMAGE_NAME images_[kWidgetRoles];
  IMAGE_NAME icons_[kWidgetRoles];
  uint32_t text_size_ = 0;
  EFI_GUID typeface_ = {};
  bool has_typeface_ = false;
  uint32_t alignment_ = 0;
  int32_t settings_[kWidgetSettings];
};

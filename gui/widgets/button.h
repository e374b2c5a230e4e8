// The push button of every window: a text (from its value or set directly), an optional icon
// beside or above it, and a look per state (an image on its pane, or colours). It reports its
// activation (a click, Enter, or the focus when so configured) and, on request, pointer and
// focus changes and its Left and Right keys to its item.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/event_listener.h"

// Where the icon sits (key 352).
enum ButtonLayout : uint32_t {
  kButtonTextOnly = 0,
  kButtonIconLeft = 1,
  kButtonIconRight = 2,
  kButtonIconAbove = 3,
};

inline constexpr int32_t kButtonMaximumTextWidth = 200;

class CButton final : public CWidget {
 public:
  explicit CButton(CView* parent);

  // Shows `text`, which the caller keeps alive; null does nothing.
  void SetTitle(const CHAR16* text);
  CTextElement* GetTextElement() const;
  CView* GetPaneView() const { return pane_view_; }
  CView* GetIconView() const { return icon_view_; }
  CView* GetTextView() const { return text_view_; }
  CView* GetContainerView() const override { return pane_view_; }
  // The activation: a hover report first when asked for, then event 9.
  void FireActivate(int32_t unused);

  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override { SetStateAndAppearance(state); }
  void UpdateAppearance() override;

  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  bool HandleKey(uint32_t action) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnMarkChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CButton() override = default;

  enum class Look { kDisabled, kHover, kHoverFocused, kFocused, kFocusPath, kNormal };
  Look CurrentLook() const;
  bool HasIcon() const;
  // Shows the role's image on the pane; false when the role has none.
  bool ShowPaneImage(WidgetRole role);
  void ShowIcon(IconRole role);
  void SetTextBackground(uint32_t argb, bool also_zero);
  // Reports `code` under the button's conditions: a context, and a focusable view unless the
  // event is the activation of a button that acts when not focusable.
  void ReportEvent(int32_t code, int32_t extra);
  // Places icon, pane and text after the text changed.
  void LayOut(const CHAR16* text);
  void PlaceBesideIcon();

  CViewRef pane_view_;
  CViewRef icon_view_;
  CViewRef text_view_;
  PoolPtr<CHAR16> text_;
  CRef<CEventListener> listener_;
  uint32_t layout_ = kButtonTextOnly;
  int32_t maximum_text_width_ = kButtonMaximumTextWidth;
  // The text's distance from the left edge; the text view's own x moves with its alignment.
  int32_t text_inset_ = 0;
  uint32_t focused_text_background_ = 0;
  uint32_t text_background_ = 0;
  uint32_t normal_background_ = 0;
  uint8_t saved_pane_alpha_ = 255;
  bool activate_on_focus_ = false;
  bool act_when_not_focusable_ = false;
  bool report_hover_ = false;
  bool steps_sideways_ = false;
};

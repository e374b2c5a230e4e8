// The two-position switch of a boolean setup value: an image per role and position, and a short
// label on each half ("On" and "Off", or "PWM" and "DC" for a fan's control mode). A click on
// the other half, or Enter, asks for the change; the switch moves only when the front end hands
// it the new value.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "gui/widgets/event_listener.h"

// The switch's pictures: for each role, the on and the off picture's image reference, image file
// and image id, ten keys each.
enum CheckBoxKey : uint32_t {
  kAttrSwitchImageFirst = 501,
  kAttrSwitchImageFileFirst = 539,
  kAttrSwitchImageIdFirst = 549,
};

// Key 398: which labels the halves carry.
enum CheckBoxLabels : int32_t {
  kCheckBoxNoLabels = 0,
  kCheckBoxOnOff = 1,  // any other value: "PWM" and "DC"
};

class CCheckBox final : public CWidget {
 public:
  explicit CCheckBox(CView* parent);

  bool IsOn() const { return on_; }
  CView* GetImageView() const { return image_view_; }
  CTextElement* GetLabel(int half) const;
  // The labels in the words of the language shown; the widget's own "On" and "Off" (or "PWM"
  // and "DC") are only its defaults. Texts set here stay over later values.
  void SetLabelTexts(const CHAR16* on, const CHAR16* off);
  CView* GetContainerView() const override { return image_view_; }
  // Reports the requested state (1 on, 0 off) with event 9.
  void FireToggle(int32_t requested);

  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  void SetState(uint32_t state) override;
  void UpdateAppearance() override;

  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  bool HandleKey(uint32_t action) override;
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override { FocusOutAndUpdate(); }
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  // The images of one role: on and off, each a reference or a file and id.
  struct ROLE_IMAGES {
    EFI_GUID reference[2];
    bool has_reference[2];
    IMAGE_NAME image[2];
  };
  static constexpr int kOn = 0;
  static constexpr int kOff = 1;

  ~CCheckBox() override = default;

  // Makes the label texts that are still missing; `upper` for the texts a value brings.
  void MakeLabelTexts(bool upper);
  bool HasPair(WidgetRole role, bool by_reference) const;
  // Shows the role's image for the current position.
  void ShowImage(WidgetRole role, bool by_reference);
  void ApplyImageKey(const ATTRIBUTE_NODE& node);

  CViewRef image_view_;
  CViewRef label_views_[2];
  PoolPtr<CHAR16> label_texts_[2];
  ROLE_IMAGES images_[kWidgetRoles] = {};
  CRef<CEventListener> listener_;
  int32_t label_style_ = kCheckBoxOnOff;
  bool on_ = false;
};

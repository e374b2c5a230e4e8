// One setup value as a line of text that the user edits from the keyboard: an integer checked
// against its range and step, a string checked against its length limits, or a password shown
// masked. Enter commits; with commit-on-leave (key 355) leaving the box or stepping commits too.
// A refused number shows one "Invalid Input Range" box and the committed text returns.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/lib/pool.h"
#include "gui/framework/text_element.h"
#include "gui/framework/widget.h"
#include "gui/widgets/text_entry.h"

// Bit 0: a plus key, bit 1: a minus key, committed a string; a driver callback run by that
// commit reads them through the setup service.
inline constexpr uint16_t kStepKeyPlus = 1;
inline constexpr uint16_t kStepKeyMinus = 2;
extern uint16_t gStepKeyFlags;

// The attribute that turns commit-on-leave on (whatever its value).
inline constexpr uint32_t kAttrCommitOnLeave = 355;
// A password callback answers with one of these to refuse a character.
inline constexpr CHAR16 kRefusedCharacter = 0;
inline constexpr CHAR16 kRefusedCharacterAlt = 0x2000;
// The item code of the network wizard's password field, whose Enter commits.
inline constexpr uint32_t kWizardPasswordItemCode = 0x1003A;

class CEditBox final : public CTextEntry {
 public:
  static constexpr uint32_t kFillColor = 0x33FFFFFF;
  static constexpr CHAR16 kMaskCharacter = u'*';

  explicit CEditBox(CView* parent);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void SetValue(const void* value, UINTN size) override;
  // The state, then its look.
  void SetState(uint32_t state) override;
  CView* GetContainerView() const override;
  void UpdateAppearance() override;

  bool HandleKey(uint32_t action) override;
  void OnClick(const POINTER_EVENT& event) override;
  void OnClickElsewhere(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override { EnterAndUpdate(event); }
  void OnPointerLeave(const POINTER_EVENT& event) override { LeaveAndUpdate(event); }
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

  // What the box holds: the committed text and the text being edited.
  const char16_t* GetShownText() const { return shown_.get(); }
  const char16_t* GetEditText() const { return edit_.get(); }
  bool IsCommitOnLeave() const { return commit_on_leave_; }

 private:
  ~CEditBox() override;

  void DropEditBuffers() override;
  void ShowCommittedText() override;

  bool IsPassword() const;
  bool IsString() const;
  bool IsInteger() const;

  bool Enter();
  void EnterInteger();
  void EnterString();
  bool EnterPassword();
  void WipeTypedText();
  void Step(uint32_t action);
  bool Backspace();
  bool TypedCharacter(uint32_t action, CHAR16 character);
  // Stores a typed character; false when a password callback refused it.
  bool StoreCharacter(uint32_t action, CHAR16 character);
  // Reports with the edit text handed over as a copy, the widget kept alive across the call.
  void ReportText(int32_t code);
  // Reports a number that passed the checks and makes the edited text the shown one.
  void CommitNumber(int64_t value);
  void CommitInProgressEdit();

  // The edit buffer back to the shown text, cut to the capacity.
  void RestoreShownText();
  // Replaces both texts with `value`'s, when it fits the capacity.
  void ShowNumber(int64_t value);
  void Show();
  bool IsInRange(int64_t value) const;
  // Moves `value` down onto the step grid; whether it changed.
  bool AlignToStep(int64_t* value) const;
  std::optional<int64_t> StepValue(int64_t value, bool up) const;
  std::optional<int64_t> ParseEdit() const;

  PoolPtr<CHAR16> mask_;
  bool commit_on_leave_ = false;
  bool edited_ = false;
};

/*
 * Edits text, passwords and integers in one box, with the value type choosing the path at each
 * step. edit_ holds the characters being typed and length_ their count, shown_ the text to fall
 * back on, and mask_ what a password displays. Keys change edit_ and length_, and Show then ends
 * the text and puts it on screen. Select goes through Enter, which checks the text and either
 * reports it or, for integers and strings, restores shown_. Callbacks may replace the value and
 * its buffers, so code that reports works on copies and tests the pointers again afterwards.
 */
#include "gui/widgets/edit_box.h"

#include <algorithm>
#include <cstring>

#include "browser/engine/browser_action.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/edit_range.h"

// Step raises the plus or minus bit around the commit of a string box and clears it afterwards, so
// code called by that commit can tell which key caused it.
uint16_t gStepKeyFlags = 0;

namespace {

// Input panel modes.
constexpr uint32_t kPanelUnchanged = 0;
constexpr uint32_t kPanelDigits = 1;
constexpr uint32_t kPanelHexDigits = 2;
constexpr uint32_t kPanelFull = 3;

// kActionPrevious is not among these; HandleKey tests for it separately.
bool IsNavigation(uint32_t action) {
  return action == kActionLeft || action == kActionRight || action == kActionUp ||
         action == kActionDown || action == kActionNext;
}

// Returns the character to store, or 0 for one that doesn't belong in the number. In hex mode u'c'
// becomes u'C'; in the other modes letters and signs alike give 0.
CHAR16 IntegerCharacter(CHAR16 character, uint32_t mode) {
  if (character >= u'0' && character <= u'9') return character;
  if (mode != kIntegerHex) return 0;
  if (character >= u'a' && character <= u'f') return static_cast<CHAR16>(character - u'a' + u'A');
  if (character >= u'A' && character <= u'F') return character;
  return 0;
}

}  // namespace

CEditBox::CEditBox(CView* parent) : CTextEntry(parent) {
  text_->SetHorizontalAlignment(0);
  SetBoxFrameColor(GetBorderColor(kRoleNormal));
  SetBoxFillColor(kFillColor);
  CView* view = GetView();
  view->SetDrawFill(true);
  view->SetDrawFrame(true);
  view->SetDrawShadow(true);
}

CView* CEditBox::GetContainerView() const { return text_->GetView(); }

// The three kinds are told apart by the value type alone, so the answers hold only once a value
// has been set, and change with it.
bool CEditBox::IsPassword() const { return GetValueType() == kValueEntryText; }
bool CEditBox::IsString() const { return GetValueType() == kValueText; }
bool CEditBox::IsInteger() const { return IsIntegerValueType(GetValueType()); }

// Binding.

void CEditBox::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  // The list ends at a null pointer or at a kAttrEnd node, whichever comes first.
  for (const ATTRIBUTE_NODE* node = list; node != nullptr && node->key != kAttrEnd;
       node = node->next) {
    switch (node->key) {
      case kAttrAlignment:
        text_->SetHorizontalAlignment(AttributeValue<uint8_t>(*node));
        break;
      case kAttrTextInset:
        text_->GetView()->SetX(AttributeValue<int32_t>(*node));
        break;
      case kAttrCommitOnLeave:
        // The attribute's presence is enough; its value is not read.
        commit_on_leave_ = true;
        break;
      default:
        break;
    }
  }
  ApplyTextLook(list);
}

// The wipe has to come here, because the members free their buffers as soon as this body ends.
CEditBox::~CEditBox() { WipeTypedText(); }

// A password's buffers are wiped before they go back to the pool.
void CEditBox::WipeTypedText() {
  if (!IsPassword()) return;
  // The full capacity, not length_: Backspace merely lowers length_ and leaves the erased
  // characters in the buffer. maximum_ and the value type must therefore still be those the buffer
  // was made for.
  const size_t bytes = (static_cast<size_t>(maximum_) + 1) * sizeof(CHAR16);
  if (edit_) WipeMemory(edit_.get(), bytes);
  if (shown_) WipeMemory(shown_.get(), (WideLength(shown_.get()) + 1) * sizeof(CHAR16));
}

void CEditBox::DropEditBuffers() {
  // Must run before the base class frees the buffers. mask_ holds mask characters and no typed
  // text, so it is simply released.
  WipeTypedText();
  mask_.reset();
  CTextEntry::DropEditBuffers();
}

// A password shows only its masks, never its text.
void CEditBox::ShowCommittedText() { text_->SetText(IsPassword() ? nullptr : shown_.get()); }

void CEditBox::SetValue(const void* value, UINTN size) {
  if (!TakeValueText(value, size)) return;
  // A maximum of 0 leaves the box without an edit buffer: it shows its text and takes no typing.
  if (maximum_ != 0) {
    edit_ = AllocateEditBuffer();
    if (IsPassword()) {
      mask_ = AllocateEditBuffer();
      // Keeps the rule that a password box with edit_ also has mask_, on which Show and
      // StoreCharacter rely when they write to the mask untested.
      if (!mask_) edit_.reset();
    }
  }
  if (shown_) RestoreShownText();
  FitToText();
}

void CEditBox::RestoreShownText() {
  if (!edit_) {
    ShowCommittedText();
    return;
  }
  // Text longer than the box may hold is cut: with a maximum of 8, a text of 12 characters is
  // edited as its first 8. Show adds the terminator.
  const UINTN length = std::min<UINTN>(WideLength(shown_.get()), maximum_);
  std::memcpy(edit_.get(), shown_.get(), length * sizeof(CHAR16));
  length_ = static_cast<uint16_t>(length);
  if (mask_) std::fill_n(mask_.get(), length_, kMaskCharacter);
  Show();
}

void CEditBox::Show() {
  if (!edit_) return;
  // The typing paths don't terminate the text themselves. length_ can equal maximum_, so the
  // buffers need one character more than that.
  edit_.get()[length_] = 0;
  if (IsPassword()) {
    mask_.get()[length_] = 0;
    text_->SetText(mask_.get());
  } else {
    text_->SetText(edit_.get());
  }
}

// Look.

void CEditBox::SetState(uint32_t state) {
  CWidget::SetState(state);
  if (state != kWidgetHidden) UpdateAppearance();
}

void CEditBox::UpdateAppearance() {
  const WidgetRole role = CurrentRole();
  // Under the pointer the text and its background are the hover ones, focused or not; only the
  // box's frame and fill mark the focus there.
  const WidgetRole text_role = role == kRoleHoverFocused ? kRoleHover : role;
  CView* view = GetView();
  const uint32_t background =
      role == kRoleNormal ? normal_background_ : GetBackgroundColor(text_role);
  // A background of 0 means "keep the present one" for the special roles, but is applied for the
  // normal role, so that leaving a hover or focus look can clear it.
  if (background != view->GetBackgroundColor() && (background != 0 || role == kRoleNormal)) {
    view->SetBackgroundColor(background);
  }
  if (const uint32_t color = GetTextColor(text_role); color != 0 && color != text_->GetColor()) {
    text_->GetView()->SetForegroundColor(color);
    text_->SetColor(color);
  }
  // Unlike other widgets, a colour of 0 here clears the box's frame or fill.
  const uint32_t frame = GetBorderColor(role);
  const uint32_t fill = GetFillColor(role);
  if (frame != GetBoxFrameColor() || fill != GetBoxFillColor()) {
    SetBoxFrameColor(frame);
    SetBoxFillColor(fill);
    view->Invalidate();
  }
}

void CEditBox::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  CView* text_view = text_->GetView();
  // A text view that fits its own width to the text is left alone; otherwise it follows the
  // content view.
  if (!text_view->GetFitWidth()) text_view->SetWidth(GetContentView()->GetWidth());
}

void CEditBox::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  CView* text_view = text_->GetView();
  if (!text_view->GetFitHeight()) text_view->SetHeight(GetContentView()->GetHeight());
}

// Pointer and focus.

void CEditBox::OnClick(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  // Stays in force for a value that is neither text nor in one of the integer modes tested below.
  uint32_t mode = kPanelUnchanged;
  if (IsString() || IsPassword()) {
    mode = kPanelFull;
  } else if (IntegerMode() == kIntegerHex) {
    mode = kPanelHexDigits;
  } else if (IntegerMode() == kIntegerDecimal || IntegerMode() == kIntegerDecimalUnsigned) {
    mode = kPanelDigits;
  }
  gFrontEndCalls->show_input_panel(mode);
  UpdateAppearance();
}

void CEditBox::OnClickElsewhere(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal) return;
  // A press on the input panel also lands outside the box, but it is part of the typing, so it
  // must neither close the panel nor commit.
  if (!gFrontEndCalls->is_pointer_on_input_panel()) {
    gFrontEndCalls->hide_input_panel();
    CommitInProgressEdit();
  }
  UpdateAppearance();
}

void CEditBox::OnFocusOut() {
  CRef<CEditBox> keep(this);
  CWidget::OnFocusOut();
  // Comes before the commit, so a box left empty enters its previous text: "12" erased to nothing
  // is "12" again when the commit reads it.
  if (length_ == 0 && shown_) RestoreShownText();
  CommitInProgressEdit();
  UpdateAppearance();
  gFrontEndCalls->hide_input_panel();
}

void CEditBox::CommitInProgressEdit() {
  // Goes through HandleKey, so a box that isn't in the normal state commits nothing. Enter clears
  // edited_, so a click elsewhere followed by the loss of focus commits once.
  if (commit_on_leave_ && edited_) HandleKey(kActionSelect);
}

// Keys.

bool CEditBox::HandleKey(uint32_t action) {
  // A grayed-out box keeps its text: it only passes the focus on.
  if (GetState() != kWidgetNormal || IsNavigation(action) || action == kActionPrevious) {
    return CWidget::HandleKey(action);
  }
  // Reports made further down may release the box; this reference holds it until the key is done.
  CRef<CEditBox> keep(this);
  bool handled = false;
  switch (action) {
    case kActionSelect:
      handled = Enter();
      break;
    case kActionPlus:
    case kActionMinus:
      if (IsPassword()) {
        // In a password plus and minus are ordinary characters. A scan code marks a key that typed
        // none, so it is turned away along with typing into a full box.
        if (GetLastKeyScanCode() != 0 || length_ >= maximum_ || !edit_) return false;
        edited_ = true;
        handled = StoreCharacter(action, GetLastKeyChar());
        break;
      }
      Step(action);
      // Step updates the display itself, so Show is skipped, and the key is returned as not
      // handled.
      return false;
    case kActionBackspace:
      handled = Backspace();
      break;
    case kActionSpace:
      // A space is taken by strings alone; integers and passwords turn it away.
      if (!IsString() || !edit_ || length_ >= maximum_) return false;
      edit_.get()[length_++] = u' ';
      edited_ = true;
      handled = true;
      break;
    default:
      if (GetLastKeyScanCode() != 0) return CWidget::HandleKey(action);
      handled = TypedCharacter(action, GetLastKeyChar());
      break;
  }
  // A callback may have removed the edit buffer by now; Show tests for that.
  if (handled) Show();
  return handled;
}

bool CEditBox::Enter() {
  if (!edit_) return false;
  // Cleared first: a refusal's box or the focus move it causes must not commit again.
  edited_ = false;
  bool handled = true;
  if (IsInteger()) {
    EnterInteger();
  } else if (IsPassword()) {
    // A password counts as handled if some ancestor took the focus move; the other two kinds
    // always do.
    handled = EnterPassword();
  } else {
    EnterString();
  }
  gFrontEndCalls->hide_input_panel();
  return handled;
}

std::optional<int64_t> CEditBox::ParseEdit() const {
  // ParseEdit needs edit_ to exist and writes the terminator, which CommitNumber later relies on
  // when it measures the text.
  edit_.get()[length_] = 0;
  CValueBuffer value;
  if (!TextToSetupValue(edit_.get(), GetValueType(), IntegerMode(), &value)) return std::nullopt;
  return ReadSetupInteger(value.Data(), value.Size(), kValueSigned64);
}

void CEditBox::EnterInteger() {
  std::optional<int64_t> value = ParseEdit();
  // The order matters: the optional is tested before it is read, and the range is checked before
  // aligning, which rounds down from a value known to be at or above the minimum.
  if (length_ >= minimum_ && value.has_value() && IsInRange(*value)) {
    if (AlignToStep(&*value)) ShowNumber(*value);
    CommitNumber(*value);
    return;
  }
  gFrontEndCalls->show_message_box(kStrErrorTitle, kStrInvalidInputRange);
  gFrontEndCalls->show_current_tree(GetCallbackContext());
  // Tested after the two calls, which may have changed the box's buffers.
  if (edit_ && shown_) RestoreShownText();
}

void CEditBox::EnterString() {
  if (length_ >= minimum_ && length_ <= maximum_) {
    ReportText(kEventActivated);
  } else if (shown_) {
    // Text of the wrong length is dropped without a message and the last shown text comes back.
    RestoreShownText();
  }
}

bool CEditBox::EnterPassword() {
  bool taken = false;
  // Offers "down" to the ancestors, nearest first, until one takes it, which moves the focus off
  // the password.
  for (CView* view = GetView()->GetParent(); view != nullptr && !taken; view = view->GetParent()) {
    taken = view->HandleKey(kActionDown);
  }
  if (gFrontEndCalls->context_item_code(GetCallbackContext()) == kWizardPasswordItemCode) {
    // Select reports the password for this one item code; for other items it just moves on.
    ReportText(kEventActivated);
  }
  return taken;
}

void CEditBox::Step(uint32_t action) {
  if (IsInteger() && shown_) {
    Report(kEventEditing);
    CValueBuffer parsed;
    // Steps from shown_, not from what is being typed: with "5" shown, "57" typed and a step of 1,
    // plus gives 6. ShowNumber updates shown_, so further steps add up.
    if (!TextToSetupValue(shown_.get(), GetValueType(), IntegerMode(), &parsed)) return;
    const std::optional<int64_t> value =
        ReadSetupInteger(parsed.Data(), parsed.Size(), kValueSigned64);
    if (!value.has_value()) return;
    if (const std::optional<int64_t> stepped = StepValue(*value, action == kActionPlus)) {
      ShowNumber(*stepped);
    }
    // Commits even when the step was refused at a limit; the edit text then goes in as it stands.
    if (commit_on_leave_) HandleKey(kActionSelect);
    return;
  }
  if (IsString() && commit_on_leave_) {
    const uint16_t bit = action == kActionPlus ? kStepKeyPlus : kStepKeyMinus;
    // Raised just for the length of the commit and cleared by its own bit, so other bits stay as
    // they were.
    gStepKeyFlags |= bit;
    HandleKey(kActionSelect);
    gStepKeyFlags &= static_cast<uint16_t>(~bit);
  }
}

bool CEditBox::Backspace() {
  if (length_ == 0 || !edit_) return false;
  // Reported for the first change of an edit only.
  if (!edited_) Report(kEventEditing);
  --length_;
  edited_ = true;
  if (IsPassword()) {
    int32_t character = GetLastKeyChar();
    // Sent after length_ has dropped, so the owner hears of the erasure once it has taken place.
    Report(kEventBackspace, &character);
  }
  return true;
}

bool CEditBox::TypedCharacter(uint32_t action, CHAR16 character) {
  if (!edit_) return false;
  // The first character of a commit-on-leave edit gets past a full box because it replaces the
  // text: with a maximum of 3 and "255" shown, typing 7 leaves "7".
  if ((edited_ || !commit_on_leave_) && length_ >= maximum_) return CWidget::HandleKey(action);
  if (character == 0) return false;
  Report(kEventEditing);
  // In commit-on-leave mode the first character of an edit replaces the text.
  if (commit_on_leave_ && !edited_) length_ = 0;
  edited_ = true;
  return StoreCharacter(action, character);
}

bool CEditBox::StoreCharacter(uint32_t action, CHAR16 character) {
  // A full box swallows the key and keeps its text.
  if (length_ >= maximum_) return true;
  if (IsPassword()) {
    int32_t answer = character;
    // The callback receives the character under the action's code and may change it in place: what
    // it leaves in answer is stored, unless that is one of the two refusal characters.
    Report(static_cast<int32_t>(action), &answer);
    character = static_cast<CHAR16>(answer);
    if (character == kRefusedCharacter || character == kRefusedCharacterAlt) return false;
    // Written at the same index as the character, so mask and text keep equal lengths.
    mask_.get()[length_] = kMaskCharacter;
  } else if (IsInteger()) {
    character = IntegerCharacter(character, IntegerMode());
    // A character that doesn't belong in the number is used up without effect rather than passed
    // on.
    if (character == 0) return true;
  }
  edit_.get()[length_++] = character;
  return true;
}

void CEditBox::ReportText(int32_t code) {
  // The callback may hand the box a new value, which frees the edit buffer: it gets a copy.
  const UINTN bytes = (static_cast<UINTN>(length_) + 1) * sizeof(CHAR16);
  PoolPtr<CHAR16> copy = AllocatePool<CHAR16>(bytes);
  // Without memory for the copy nothing is reported.
  if (!copy) return;
  // Copies length_ characters and ends the copy itself, so it doesn't depend on Show having
  // terminated edit_.
  std::memcpy(copy.get(), edit_.get(), length_ * sizeof(CHAR16));
  copy.get()[length_] = 0;
  Report(code, reinterpret_cast<int32_t*>(copy.get()));
  // The copy holds the password in the clear, so it is wiped before the pool takes it back.
  if (IsPassword()) WipeMemory(copy.get(), bytes);
}

void CEditBox::CommitNumber(int64_t value) {
  // A box that can't take the focus reports nothing, but its shown text is still renewed below.
  if (HasCallback() && GetView()->IsFocusable()) {
    // The callback gets a copy of its own: it may set a new value, which replaces our buffers.
    CValueBuffer copy;
    if (copy.Assign(&value, sizeof(value))) {
      Report(kEventActivated, reinterpret_cast<int32_t*>(const_cast<uint8_t*>(copy.Data())));
    }
  }
  // The callback may have taken the buffer away. If it set a new value instead, the text copied
  // below is the new one.
  if (!edit_) return;
  // From here on the entered text is what a refused or emptied edit falls back to. If the
  // allocation fails there is no such text.
  shown_.reset();
  const UINTN bytes = (WideLength(edit_.get()) + 1) * sizeof(CHAR16);
  shown_ = AllocatePool<CHAR16>(bytes);
  if (shown_) std::memcpy(shown_.get(), edit_.get(), bytes);
}

// Numbers, compared and stepped in 64 bits by the signedness of the value type.

bool CEditBox::IsInRange(int64_t value) const {
  const CEditRange* range = Range();
  // Without a range any value passes.
  if (range == nullptr) return true;
  if (IsSignedValueType(GetValueType())) {
    return value >= range->minimum && value <= range->maximum;
  }
  // Values travel as int64_t, so an unsigned one with all 64 bits set looks like -1 and would fail
  // a minimum of 0 unless it is cast back.
  const auto unsigned_value = static_cast<uint64_t>(value);
  return unsigned_value >= static_cast<uint64_t>(range->minimum) &&
         unsigned_value <= static_cast<uint64_t>(range->maximum);
}

bool CEditBox::AlignToStep(int64_t* value) const {
  const CEditRange* range = Range();
  if (range == nullptr || range->step == 0) return false;
  // Steps are counted from the minimum, not from 0. With minimum -10, step 4 and value -3 the
  // distance is 7, 3 of it off the grid, and the value becomes -6. Subtracting unsigned avoids
  // signed overflow over wide ranges.
  const uint64_t distance = static_cast<uint64_t>(*value) - static_cast<uint64_t>(range->minimum);
  const uint64_t off_grid = distance % static_cast<uint64_t>(range->step);
  if (off_grid == 0) return false;
  *value = static_cast<int64_t>(static_cast<uint64_t>(*value) - off_grid);
  return true;
}

// Gives no value rather than clamping or wrapping: from 9 with step 3 and maximum 10, plus would
// reach 12, so the number stays 9. The overflow test comes first, as a wrapped result could look
// as if it were in range.
std::optional<int64_t> CEditBox::StepValue(int64_t value, bool up) const {
  const CEditRange* range = Range();
  if (range == nullptr) return std::nullopt;
  if (IsSignedValueType(GetValueType())) {
    int64_t result;
    if (up) {
      if (__builtin_add_overflow(value, range->step, &result) || result > range->maximum) {
        return std::nullopt;
      }
    } else if (__builtin_sub_overflow(value, range->step, &result) || result < range->minimum) {
      return std::nullopt;
    }
    return result;
  }
  const auto current = static_cast<uint64_t>(value);
  const auto step = static_cast<uint64_t>(range->step);
  uint64_t result;
  if (up) {
    if (__builtin_add_overflow(current, step, &result) ||
        result > static_cast<uint64_t>(range->maximum)) {
      return std::nullopt;
    }
  } else if (__builtin_sub_overflow(current, step, &result) ||
             result < static_cast<uint64_t>(range->minimum)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(result);
}

void CEditBox::ShowNumber(int64_t value) {
  PoolPtr<CHAR16> text = SetupValueToText(&value, sizeof(value), GetValueType(), IntegerMode());
  if (!text || !edit_) return;
  const UINTN length = WideLength(text.get());
  // A number too long for the box changes neither the edit text nor the shown one.
  if (length > maximum_) return;
  std::memcpy(edit_.get(), text.get(), (length + 1) * sizeof(CHAR16));
  length_ = static_cast<uint16_t>(length);
  // Moved last, after the copy into edit_ has read it.
  shown_ = std::move(text);
  Show();
}

#include "gui/framework/application.h"

#include <cstring>

#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "gui/framework/deferred_update_list.h"
#include "gui/framework/key_listener.h"
#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/main_pass_work.h"
#include "gui/framework/millisecond_clock.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/pointer_listener.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/stage_marks.h"
#include "gui/framework/timer_callback.h"
#include "gui/framework/view.h"

namespace {

bool gPassDrawsOnly = false;
bool gModalPassOnce = false;

}  // namespace

CModalPassOnce::CModalPassOnce() : before_(gModalPassOnce) { gModalPassOnce = true; }
CModalPassOnce::~CModalPassOnce() { gModalPassOnce = before_; }

CPassDrawsOnly::CPassDrawsOnly() { gPassDrawsOnly = true; }
CPassDrawsOnly::~CPassDrawsOnly() { gPassDrawsOnly = false; }

namespace {

// Where CancelPointerGestures puts the press point: far enough from (0, 0), where it sends the
// releases, that no release counts as a click.
constexpr int32_t kCancelPressPoint = 100;

bool IsKeyStateOnly(uint16_t scan_code, CHAR16 character, uint8_t toggle_state) {
  return (toggle_state & kKeyCodeStateExposed) != 0 && scan_code == kScanNull && character == 0;
}

}  // namespace

CApplication* CApplication::GetInstance() {
  static CApplication* application = new CApplication();
  return application;
}

CApplication::CApplication() {
  if (gSystemTable == nullptr || gBootServices == nullptr) return;
  EFI_HANDLE console_in = gSystemTable->console_in_handle;
  void* interface = nullptr;
  if (!EFI_ERROR(gBootServices->handle_protocol(console_in, &kKeyCodeProtocolGuid, &interface))) {
    key_code_ = static_cast<KEY_CODE_PROTOCOL*>(interface);
    return;
  }
  interface = nullptr;
  if (!EFI_ERROR(gBootServices->handle_protocol(console_in, &kSimpleTextInputExProtocolGuid,
                                                &interface))) {
    text_input_ex_ = static_cast<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*>(interface);
  }
}

// The loops.

void CApplication::RunPhasesAndInput() {
  // An idle pass does no work before input, so that a key is read as soon as it arrives.
  if (layout_requested_) {
    layout_requested_ = false;
    BroadcastLoopPhase(kLoopPhaseRender);
  }
  if (paint_requested_) {
    paint_requested_ = false;
    BroadcastLoopPhase(kLoopPhasePaint);
  }
  if (animation_requested_) {
    animation_requested_ = false;
    BroadcastLoopPhase(kLoopPhaseAnimation);
  }
  if (gPassDrawsOnly) return;
  ReadKey();
  PollPointer();
  RunTimers();
}

void CApplication::Run() {
  quit_ = false;
  // What was built before the loop may have left views' observers to run; they move and size
  // views, so they run before the first frame, which then shows the page once, as it stays.
  CDeferredUpdateList::GetInstance()->Flush();
  do {
    RunPhasesAndInput();
    if (main_pass_work_ != nullptr) {
      main_pass_work_->RunQueuedPageSwitch();
      main_pass_work_->ApplyEngineQueue();
    }
    CDeferredUpdateList::GetInstance()->Flush();
    if (pointer_source_ != nullptr) {
      if (POINTER_DEVICE_PROTOCOL* device = pointer_source_->GetDevice()) device->poll(device);
    }
  } while (!quit_);
}

void CApplication::RunModal() {
  const bool outer_end = modal_end_;
  modal_end_ = false;
  bool end_asked = false;
  do {
    RunPhasesAndInput();
    CDeferredUpdateList::GetInstance()->Flush();
    end_asked = modal_end_;
    if (gModalPassOnce) modal_end_ = true;
  } while (!modal_end_);
  // A loop run inside another ends itself alone, so the outer one goes on. A single pass only
  // pumps for the loop around it: an end asked for during that pass is the outer loop's.
  modal_end_ = outer_end || (gModalPassOnce && end_asked);
}

int CApplication::AddLoopPhaseHandler(CLoopPhaseHandler* handler, uint32_t phase,
                                      uint32_t parameter) {
  for (int slot = 0; slot < kLoopPhaseSlots; ++slot) {
    if (loop_phases_[slot].handler == nullptr) {
      loop_phases_[slot] = {handler, phase, parameter};
      return slot;
    }
  }
  return -1;
}

void CApplication::BroadcastLoopPhase(uint32_t phase) {
  for (const LOOP_PHASE_SLOT& slot : loop_phases_) {
    if (slot.handler != nullptr && slot.phase == phase) {
      slot.handler->OnLoopPhase(phase, slot.parameter);
    }
  }
}

// Listener slots and broadcasts.

namespace {

template <typename T>
int AddToSlots(T* (&slots)[kListenerSlots], T* listener) {
  for (int slot = 0; slot < kListenerSlots; ++slot) {
    if (slots[slot] == nullptr) {
      slots[slot] = listener;
      return slot;
    }
  }
  return -1;
}

template <typename T>
void RemoveFromSlots(T* (&slots)[kListenerSlots], T* listener) {
  for (T*& slot : slots) {
    if (slot == listener) slot = nullptr;
  }
}

}  // namespace

int CApplication::AddKeyListener(CKeyListener* listener) {
  return AddToSlots(key_listeners_, listener);
}

void CApplication::RemoveKeyListener(CKeyListener* listener) {
  RemoveFromSlots(key_listeners_, listener);
}

int CApplication::AddPointerListener(CPointerListener* listener) {
  return AddToSlots(pointer_listeners_, listener);
}

void CApplication::RemovePointerListener(CPointerListener* listener) {
  RemoveFromSlots(pointer_listeners_, listener);
}

// Each broadcast reads a slot again before calling it, so a listener may leave while it runs.
// `call` is a statement, so it takes no parentheses.
#define FOR_EACH_KEY_LISTENER(call)                    \
  for (int slot = 0; slot < kListenerSlots; ++slot) {  \
    if (CKeyListener* listener = key_listeners_[slot]) \
      call; /* NOLINT(bugprone-macro-parentheses) */   \
  }

void CApplication::RegisterFocusable(CView* view, bool focusable) {
  FOR_EACH_KEY_LISTENER(listener->RegisterFocusable(view, focusable));
}

void CApplication::FocusFirst() { FOR_EACH_KEY_LISTENER(listener->FocusFirst()); }

void CApplication::ClearFocusLists() { FOR_EACH_KEY_LISTENER(listener->ClearFocusables()); }

void CApplication::SetFocusView(CView* view) { FOR_EACH_KEY_LISTENER(listener->SetFocus(view)); }

void CApplication::FindFocusable(uint32_t kind, CView** found) {
  FOR_EACH_KEY_LISTENER(listener->FindFocusable(kind, found));
}

void CApplication::ReorderFocusables(CView* const* views, uint32_t count) {
  FOR_EACH_KEY_LISTENER(listener->ReorderFocusables(views, count));
}

void CApplication::InsertFocusablesAfter(CView* view, CView* const* views, uint32_t count) {
  FOR_EACH_KEY_LISTENER(listener->InsertFocusablesAfter(view, views, count));
}

void CApplication::RemoveFocusablesAfter(CView* view, CView* const* views, uint32_t count) {
  FOR_EACH_KEY_LISTENER(listener->RemoveFocusablesAfter(view, views, count));
}

#undef FOR_EACH_KEY_LISTENER

void CApplication::ResetPointerHover() {
  for (int slot = 0; slot < kListenerSlots; ++slot) {
    if (CPointerListener* listener = pointer_listeners_[slot]) listener->ForgetHover();
  }
}

void CApplication::CancelPointerGestures() {
  CPointerDispatcher* dispatcher = CPointerDispatcher::GetInstance();
  const CPointerDispatcher::PRESS_POINT saved = dispatcher->GetPressPoint();
  dispatcher->SetPressPoint({kCancelPressPoint, kCancelPressPoint});
  dispatcher->SetCancellingGestures(true);
  if (CPointerListener* first = pointer_listeners_[0]) first->OnLeftButtonUp(0, 0, 0);
  for (int slot = 1; slot < kListenerSlots; ++slot) {
    CPointerListener* listener = pointer_listeners_[slot];
    if (listener == nullptr) continue;
    dispatcher->SetPressPoint({kCancelPressPoint, kCancelPressPoint});
    listener->OnLeftButtonUp(0, 0, 0);
    pointer_listeners_[slot] = nullptr;
  }
  dispatcher->SetCancellingGestures(false);
  dispatcher->SetPressPoint(saved);
}

// Timers.

int CApplication::AddTimer(CTimerCallback* callback, int32_t period_ms) {
  if (callback == nullptr || period_ms <= 0) return -1;
  for (int slot = 0; slot < kTimerSlots; ++slot) {
    if (timers_[slot].callback == nullptr) {
      timers_[slot] = {callback, period_ms, NowMilliseconds()};
      return slot;
    }
  }
  return -1;
}

void CApplication::RemoveTimer(int slot) {
  if (slot >= 0 && slot < kTimerSlots) timers_[slot] = {};
}

void CApplication::RunTimers() {
  const uint64_t now = NowMilliseconds();
  for (TIMER_SLOT& slot : timers_) {
    if (slot.callback == nullptr) continue;
    // The low halves, as signed: a clock reading that went backwards is simply not due.
    const int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(slot.last_ms));
    if (elapsed < slot.period_ms) continue;
    const int32_t periods = elapsed / slot.period_ms;
    slot.last_ms += static_cast<uint64_t>(periods) * static_cast<uint64_t>(slot.period_ms);
    // A callback may empty its own slot; the rest of its calls are then dropped.
    for (int32_t call = 0; call < periods && slot.callback != nullptr; ++call) {
      slot.callback->OnTimerTick();
    }
  }
}

// Keys.

bool CApplication::ReadKeyCode(KEY_CODE_RECORD* record) {
  if (EFI_ERROR(key_code_->read_key(key_code_, record))) return false;
  return !IsKeyStateOnly(record->scan_code, record->unicode_char, record->toggle_state);
}

void CApplication::ReadKey() {
  if (key_code_ != nullptr) {
    KEY_CODE_RECORD record;
    if (!ReadKeyCode(&record)) return;
    static_assert(sizeof(record) == sizeof(last_key_));
    std::memcpy(&last_key_, &record, sizeof(last_key_));
    // Only the newest pass's key counts: keys that piled up (auto-repeat) are dropped.
    KEY_CODE_RECORD dropped;
    while (ReadKeyCode(&dropped)) {
    }
    DispatchKeyAction();
    return;
  }
  if (text_input_ex_ != nullptr) {
    EFI_KEY_DATA key_data;
    if (EFI_ERROR(text_input_ex_->read_key_stroke_ex(text_input_ex_, &key_data))) return;
    last_key_.scan_code = key_data.key.scan_code;
    last_key_.unicode_char = key_data.key.unicode_char;
    last_key_.shift_state = key_data.key_state.key_shift_state;
    last_key_.toggle_state = key_data.key_state.key_toggle_state;
    DispatchKeyAction();
  }
}

void CApplication::DispatchKeyAction() {
  const BROWSER_ACTION action = MapKeyToAction(last_key_);
  for (int slot = 0; slot < kListenerSlots; ++slot) {
    if (CKeyListener* listener = key_listeners_[slot]) listener->HandleKeyAction(action);
  }
  MarkStage(kStageKeyDispatched);
}

// The pointer.

void CApplication::SendPointerEvent(PointerEvent event) {
  for (int slot = 0; slot < kListenerSlots; ++slot) {
    CPointerListener* listener = pointer_listeners_[slot];
    if (listener == nullptr) continue;
    switch (event) {
      case PointerEvent::kMove:
        listener->OnPointerMove(pointer_x_, pointer_y_, 0);
        break;
      case PointerEvent::kLeftDown:
        listener->OnLeftButtonDown(pointer_x_, pointer_y_, 0);
        break;
      case PointerEvent::kLeftUp:
        listener->OnLeftButtonUp(pointer_x_, pointer_y_, 0);
        break;
      case PointerEvent::kRightDown:
        listener->OnRightButtonDown(pointer_x_, pointer_y_, 0);
        break;
      case PointerEvent::kRightUp:
        listener->OnRightButtonUp(pointer_x_, pointer_y_, 0);
        break;
      case PointerEvent::kThird:
        listener->OnThirdButton(pointer_x_, pointer_y_, 0);
        break;
    }
  }
}

void CApplication::OnLeftPressed() {
  SendPointerEvent(left_held_ ? PointerEvent::kMove : PointerEvent::kLeftDown);
  if (right_held_) SendPointerEvent(PointerEvent::kRightUp);
  left_held_ = true;
  right_held_ = third_held_ = false;
}

void CApplication::OnRightPressed() {
  SendPointerEvent(right_held_ ? PointerEvent::kMove : PointerEvent::kRightDown);
  if (left_held_) SendPointerEvent(PointerEvent::kLeftUp);
  right_held_ = true;
  left_held_ = third_held_ = false;
}

void CApplication::OnThirdPressed() {
  SendPointerEvent(PointerEvent::kThird);
  if (left_held_) SendPointerEvent(PointerEvent::kLeftUp);
  if (right_held_) SendPointerEvent(PointerEvent::kRightUp);
  third_held_ = true;
  left_held_ = right_held_ = false;
}

void CApplication::OnNoButton() {
  if (left_held_) SendPointerEvent(PointerEvent::kLeftUp);
  if (right_held_) SendPointerEvent(PointerEvent::kRightUp);
  SendPointerEvent(PointerEvent::kMove);
  left_held_ = right_held_ = third_held_ = false;
}

void CApplication::PollPointer() {
  if (pointer_source_ == nullptr || EFI_ERROR(pointer_source_->GetPointerState(&pointer_state_))) {
    return;
  }
  // The wheel acts as the Up and Down keys and leaves the cursor where it is.
  if (pointer_state_.wheel_up != 0 || pointer_state_.wheel_down != 0) {
    last_key_.scan_code = pointer_state_.wheel_up != 0 ? kScanUp : kScanDown;
    last_key_.unicode_char = 0;
    DispatchKeyAction();
    return;
  }
  pointer_x_ = pointer_state_.x;
  pointer_y_ = pointer_state_.y;
  if (pointer_state_.left != 0) {
    OnLeftPressed();
  } else if (pointer_state_.right != 0) {
    OnRightPressed();
  } else if (pointer_state_.third != 0) {
    OnThirdPressed();
  } else {
    OnNoButton();
  }
  if (CView* cursor = CRedrawManager::GetInstance()->GetCursorView()) {
    cursor->SetPosition(pointer_x_, pointer_y_);
  }
}

// The one application object of the graphical front end. It owns the framework's key and pointer
// input, the listener slots through which input reaches the focus manager and the pointer
// dispatcher, 20 millisecond timer slots, 10 loop-phase slots through which the redraw manager
// and the animation manager take part in every pass, and the flags that end the main and the
// modal loop. Run is the main loop of setup; RunModal is what every dialog and long operation
// runs until it is done.
//
// The framework never waits: a pass polls the keyboard and the pointer once, runs the timers that
// are due and repaints only what was invalidated. It creates no firmware event or timer.
#pragma once

#include <cstdint>

#include "browser/engine/key_code_data.h"
#include "gui/framework/pointer_source.h"
#include "uefi/key_code.h"
#include "uefi/simple_text.h"

class CKeyListener;
class CLoopPhaseHandler;
class CMainPassWork;
class CPointerListener;
class CTimerCallback;
class CView;

// While one lives, RunModal makes exactly one pass (progress during a long operation). Its end
// puts back what was asked before, so a caller that is itself pumping one pass keeps its request.
class CModalPassOnce {
 public:
  CModalPassOnce();
  ~CModalPassOnce();
  CModalPassOnce(const CModalPassOnce&) = delete;
  CModalPassOnce& operator=(const CModalPassOnce&) = delete;

 private:
  bool before_;
};

// While one lives, a pass lays out and paints only: for a pass run from inside a notification (a
// progress box that a timer moves while a transfer runs). Keys, the pointer and the timers belong
// to the code the notification interrupted, which reads them when it goes on.
class CPassDrawsOnly {
 public:
  CPassDrawsOnly();
  ~CPassDrawsOnly();
  CPassDrawsOnly(const CPassDrawsOnly&) = delete;
  CPassDrawsOnly& operator=(const CPassDrawsOnly&) = delete;
};

inline constexpr int kListenerSlots = 5;
inline constexpr int kTimerSlots = 20;
inline constexpr int kLoopPhaseSlots = 10;

class CApplication {
 public:
  // Made on first use: looks up the key-code protocol on the console-input handle, else Simple
  // Text Input Ex; either may be missing.
  static CApplication* GetInstance();

  // The main loop: passes until the quit flag is set at the end of one.
  void Run();
  // The modal loop: passes until the one in which the modal-end flag was set (or gModalPassOnce
  // read 1). A loop run inside another ends alone: the outer one goes on with the flag as it was
  // when the inner one began, so closing a message box leaves the dialog under it open.
  void RunModal();
  void Quit() { quit_ = true; }
  bool IsQuitting() const { return quit_; }
  void EndModal() { modal_end_ = true; }

  // Returns the slot, or -1 when all are taken.
  int AddLoopPhaseHandler(CLoopPhaseHandler* handler, uint32_t phase, uint32_t parameter);
  void BroadcastLoopPhase(uint32_t phase);
  void RequestLayoutPhase() { layout_requested_ = true; }
  void RequestPaintPhase() { paint_requested_ = true; }
  void RequestAnimationPhase() { animation_requested_ = true; }
  // For a caller that ticks the animations itself at once.
  void ClearAnimationRequest() { animation_requested_ = false; }

  // Listener slots, in call order. Add returns the slot, or -1 when all five are taken.
  int AddKeyListener(CKeyListener* listener);
  void RemoveKeyListener(CKeyListener* listener);
  int AddPointerListener(CPointerListener* listener);
  void RemovePointerListener(CPointerListener* listener);

  // Focus requests, handed to every key listener in slot order.
  void RegisterFocusable(CView* view, bool focusable);
  void FocusFirst();
  void ClearFocusLists();
  void SetFocusView(CView* view);
  void FindFocusable(uint32_t kind, CView** found);
  void ReorderFocusables(CView* const* views, uint32_t count);
  void InsertFocusablesAfter(CView* view, CView* const* views, uint32_t count);
  void RemoveFocusablesAfter(CView* view, CView* const* views, uint32_t count);

  void ResetPointerHover();
  // Ends every pointer gesture without a click: captures end and temporary listeners leave.
  void CancelPointerGestures();

  // Millisecond timer slots. Returns the slot, or -1 when all 20 are taken. A late slot is called
  // once for every whole period that elapsed.
  int AddTimer(CTimerCallback* callback, int32_t period_ms);
  void RemoveTimer(int slot);

  void SetPointerSource(CPointerSource* source) { pointer_source_ = source; }
  CPointerSource* GetPointerSource() const { return pointer_source_; }
  void SetMainPassWork(CMainPassWork* work) { main_pass_work_ = work; }

  // The key of the current pass. Its shift state means something only with the key-code
  // protocol.
  const KEY_CODE_DATA& GetLastKey() const { return last_key_; }
  bool HasKeyCodeProtocol() const { return key_code_ != nullptr; }
  int32_t GetPointerX() const { return pointer_x_; }
  int32_t GetPointerY() const { return pointer_y_; }
  bool IsLeftHeld() const { return left_held_; }

 private:
  struct TIMER_SLOT {
    CTimerCallback* callback;
    int32_t period_ms;
    uint64_t last_ms;
  };
  struct LOOP_PHASE_SLOT {
    CLoopPhaseHandler* handler;
    uint32_t phase;
    uint32_t parameter;
  };
  enum class PointerEvent { kMove, kLeftDown, kLeftUp, kRightDown, kRightUp, kThird };

  CApplication();
  // Steps 1 to 6 of a pass, shared by both loops.
  void RunPhasesAndInput();
  void ReadKey();
  bool ReadKeyCode(KEY_CODE_RECORD* record);
  void DispatchKeyAction();
  void PollPointer();
  void SendPointerEvent(PointerEvent event);
  void OnLeftPressed();
  void OnRightPressed();
  void OnThirdPressed();
  void OnNoButton();
  void RunTimers();

  KEY_CODE_PROTOCOL* key_code_ = nullptr;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* text_input_ex_ = nullptr;
  CPointerSource* pointer_source_ = nullptr;
  CMainPassWork* main_pass_work_ = nullptr;
  KEY_CODE_DATA last_key_ = {};
  POINTER_STATE pointer_state_ = {};
  CKeyListener* key_listeners_[kListenerSlots] = {};
  CPointerListener* pointer_listeners_[kListenerSlots] = {};
  TIMER_SLOT timers_[kTimerSlots] = {};
  LOOP_PHASE_SLOT loop_phases_[kLoopPhaseSlots] = {};
  int32_t pointer_x_ = 0;
  int32_t pointer_y_ = 0;
  bool quit_ = false;
  bool modal_end_ = false;
  bool layout_requested_ = false;
  bool paint_requested_ = false;
  bool animation_requested_ = false;
  bool left_held_ = false;
  bool right_held_ = false;
  bool third_held_ = false;
};

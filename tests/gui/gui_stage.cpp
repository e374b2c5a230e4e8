#include "tests/gui/gui_stage.h"

#include "browser/lib/firmware_services.h"
#include "gui/framework/application.h"
#include "gui/framework/element.h"
#include "gui/framework/loop_phase_handler.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/render/screen_surface.h"
#include "gui/widgets/cursor_window.h"
#include "tests/gui/png_writer.h"
#include "uefi/key_code.h"

namespace {

// Stands in for the cursor element: a 32 x 32 block on top of everything.
class CursorBlock final : public CElement {
 public:
  explicit CursorBlock(CView* parent) : CElement(parent) {}
};

constexpr uint32_t kRgb = 0x00FFFFFF;

}  // namespace

EFI_STATUS ScenarioPointer::GetPointerState(POINTER_STATE* state) {
  if (!changed_) return EFI_NOT_READY;
  changed_ = false;
  *state = state_;
  // As the front end's source does: inside the cursor protocol's box the buttons are its own.
  if (HitTestMouseCursor(state->x, state->y)) {
    state->left = state->right = state->third = state->wheel_up = state->wheel_down = 0;
  }
  return EFI_SUCCESS;
}

bool GuiStage::Start(FakeFirmware* firmware) {
  firmware_ = firmware;
  KeepFirmwareServices(firmware->DriverImage(), firmware->SystemTable());
  if (keyboard_ == Keyboard::kKeyCode) {
    firmware_->protocols().InstallPlatformProtocol(firmware_->SystemTable()->console_in_handle,
                                                   kKeyCodeProtocolGuid, key_code_.Protocol());
  }
  CApplication* application = CApplication::GetInstance();
  CScreenSurface::GetInstance()->SetUp(screen_.Protocol(), kScreenWidth, kScreenHeight);
  CRootElement* root = CRootElement::GetInstance();
  root->CreateScreen(kScreenWidth, kScreenHeight);
  CRef<CursorBlock> cursor = CRef<CursorBlock>::Adopt(new CursorBlock(root->GetScreenView()));
  cursor->GetView()->SetWidth(kCursorSize);
  cursor->GetView()->SetHeight(kCursorSize);
  cursor->GetView()->SetBackgroundColor(kCursorColour);
  root->SetCursorElement(cursor.get());
  if (!CRedrawManager::GetInstance()->SetUp(root->GetScreenView(), cursor->GetView(), nullptr)) {
    return false;
  }
  CPointerDispatcher::GetInstance()->SetHitTestRoot(root->GetScreenView());
  application->SetPointerSource(&pointer_);
  Pass();
  ClearBlits();
  return true;
}

void GuiStage::Pass() {
  {
    const CModalPassOnce one_pass;
    CApplication::GetInstance()->RunModal();
  }
  // A pass draws what earlier passes asked for, then reads input; the next pass would draw what
  // this one changed. Run its drawing phases now, so the screen shows this pass's outcome.
  CApplication::GetInstance()->BroadcastLoopPhase(kLoopPhaseRender);
  CApplication::GetInstance()->BroadcastLoopPhase(kLoopPhasePaint);
}

void GuiStage::Passes(int count) {
  for (int i = 0; i < count; ++i) Pass();
}

void GuiStage::Wait(uint64_t milliseconds) {
  firmware_->AdvanceTime(milliseconds);
  Pass();
}

void GuiStage::Press(uint16_t scan_code, char16_t character, uint8_t toggle_state) {
  if (keyboard_ == Keyboard::kKeyCode) {
    KEY_CODE_RECORD key = {};
    key.scan_code = scan_code;
    key.unicode_char = character;
    key.toggle_state = toggle_state;
    key_code_.Press(key);
    return;
  }
  EFI_KEY_DATA key = {};
  key.key.scan_code = scan_code;
  key.key.unicode_char = character;
  key.key_state.key_toggle_state = toggle_state;
  firmware_->console().Press(key);
}

void GuiStage::MovePointer(int32_t x, int32_t y) {
  POINTER_STATE state = pointer_.State();
  state.x = x;
  state.y = y;
  state.wheel_up = state.wheel_down = 0;
  pointer_.Set(state);
}

void GuiStage::PressLeft() {
  POINTER_STATE state = pointer_.State();
  state.left = 1;
  pointer_.Set(state);
}

void GuiStage::ReleaseLeft() {
  POINTER_STATE state = pointer_.State();
  state.left = 0;
  pointer_.Set(state);
}

void GuiStage::SetButton(uint8_t POINTER_STATE::*button, bool pressed) {
  POINTER_STATE state = pointer_.State();
  state.*button = pressed ? 1 : 0;
  pointer_.Set(state);
}

void GuiStage::PressRight() { SetButton(&POINTER_STATE::right, true); }
void GuiStage::ReleaseRight() { SetButton(&POINTER_STATE::right, false); }
void GuiStage::PressThird() { SetButton(&POINTER_STATE::third, true); }
void GuiStage::ReleaseThird() { SetButton(&POINTER_STATE::third, false); }

void GuiStage::TurnWheel(bool up) {
  POINTER_STATE state = pointer_.State();
  state.wheel_up = up ? 1 : 0;
  state.wheel_down = up ? 0 : 1;
  pointer_.Set(state);
}

void GuiStage::Click(int32_t x, int32_t y) {
  MovePointer(x, y);
  Pass();
  PressLeft();
  Pass();
  ReleaseLeft();
  Pass();
}

int64_t GuiStage::FirstPixelUnlikeFullRepaint() {
  Pass();  // whatever is pending reaches the screen first
  const std::vector<uint32_t> partial = screen_.Screen();
  // From scratch: every layer is drawn again, then the whole screen composed.
  ScreenView()->ReleaseLayers();
  ScreenView()->Repaint();
  Pass();
  const std::vector<uint32_t>& full = screen_.Screen();
  for (size_t i = 0; i < full.size(); ++i) {
    if ((partial[i] & kRgb) != (full[i] & kRgb)) return static_cast<int64_t>(i);
  }
  return -1;
}

bool GuiStage::WriteScreenPng(const std::string& path) const {
  return WritePng(path, kScreenWidth, kScreenHeight, screen_.Screen());
}

CView* GuiStage::ContentRoot() const { return CRootElement::GetInstance()->GetContentRootView(); }

CView* GuiStage::ScreenView() const { return CRootElement::GetInstance()->GetScreenView(); }

CView* GuiStage::CursorView() const { return CRedrawManager::GetInstance()->GetCursorView(); }

namespace {

void CollectShownTexts(const CView* view, std::vector<std::u16string>* texts) {
  if (!view->IsVisible()) return;
  const CElement* delegate = view->GetDelegate();
  // A text view with no room shows nothing, whatever text its element holds.
  const bool has_room = view->GetWidth() > 0 && view->GetHeight() > 0;
  if (has_room && delegate != nullptr && delegate->IsKindOf(CTextElement::kClassInfo)) {
    const auto* text = static_cast<const CTextElement*>(delegate);
    if (!text->GetShownText().empty()) texts->push_back(text->GetShownText());
  }
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    CollectShownTexts(child, texts);
  }
}

}  // namespace

std::vector<std::u16string> GuiStage::ShownTexts() const {
  std::vector<std::u16string> texts;
  CollectShownTexts(ScreenView(), &texts);
  return texts;
}

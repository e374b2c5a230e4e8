// A graphical front end on the fake firmware, driven as a person would: it presses keys, moves the
// pointer and clicks, lets virtual time pass, and reads what the screen shows. The screen is the
// fake graphics output, which records every blit. Tests use it through GuiScenario; benchmarks
// start one on a firmware of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/framework/pointer_source.h"
#include "tests/fake/fake_firmware.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"

class CElement;
class CView;

// The harness's pointer: the state a test sets, reported once per change as the front end's
// pointer source does.
class ScenarioPointer final : public CPointerSource {
 public:
  explicit ScenarioPointer(FakePointerDevice* device) : device_(device) {}
  EFI_STATUS GetPointerState(POINTER_STATE* state) override;
  POINTER_DEVICE_PROTOCOL* GetDevice() override { return device_->Protocol(); }
  void Set(const POINTER_STATE& state) {
    state_ = state;
    changed_ = true;
  }
  const POINTER_STATE& State() const { return state_; }

 private:
  FakePointerDevice* device_;
  POINTER_STATE state_ = {};
  bool changed_ = false;
};

class GuiStage {
 public:
  static constexpr uint32_t kScreenWidth = 1024;
  static constexpr uint32_t kScreenHeight = 768;
  static constexpr int32_t kCursorSize = 32;
  static constexpr uint32_t kCursorColour = 0xFFFFFFFF;

  // Which keyboard the machine has: the board's key-code protocol, or Simple Text Input Ex only.
  enum class Keyboard { kKeyCode, kTextInputEx };

  explicit GuiStage(Keyboard keyboard = Keyboard::kKeyCode) : keyboard_(keyboard) {}
  GuiStage(const GuiStage&) = delete;
  GuiStage& operator=(const GuiStage&) = delete;

  // Sets the framework up on `firmware`: screen, root views, cursor, redraw, pointer; then one
  // pass. Returns false when the back buffer cannot be made.
  bool Start(FakeFirmware* firmware);

  // One pass of the modal loop (the main loop's pass without the front end's steps), and the
  // drawing that the next pass would begin with.
  void Pass();
  void Passes(int count);
  // Virtual time passes, then one pass.
  void Wait(uint64_t milliseconds);

  // Keys, by scan code or character.
  void Press(uint16_t scan_code, char16_t character = 0, uint8_t toggle_state = 0);
  // The pointer: each call is one new state for the next pass.
  void MovePointer(int32_t x, int32_t y);
  void PressLeft();
  void ReleaseLeft();
  void PressRight();
  void ReleaseRight();
  void PressThird();
  void ReleaseThird();
  void TurnWheel(bool up);
  // Press, pass, release, pass at (x, y).
  void Click(int32_t x, int32_t y);

  // What the screen shows.
  uint32_t Pixel(int32_t x, int32_t y) const { return screen_.Pixel(x, y); }
  const std::vector<FakeGraphicsOutput::BLIT>& Blits() const { return screen_.Blits(); }
  void ClearBlits() { screen_.ClearBlits(); }
  // Draws every layer again, repaints the whole screen and returns the index of the first pixel
  // that differs from what partial redraw had shown, or -1 when none does.
  int64_t FirstPixelUnlikeFullRepaint();
  bool WriteScreenPng(const std::string& path) const;
  // The texts that text elements show now, as shown (colour escapes removed), in drawing order:
  // those of visible views with room for them whose ancestors are visible too.
  std::vector<std::u16string> ShownTexts() const;

  CView* ContentRoot() const;
  CView* ScreenView() const;
  CView* CursorView() const;
  FakeFirmware& stage_firmware() { return *firmware_; }
  FakeKeyCode& key_code() { return key_code_; }
  FakePointerDevice& pointer_device() { return pointer_device_; }

 private:
  void SetButton(uint8_t POINTER_STATE::*button, bool pressed);

  Keyboard keyboard_;
  FakeFirmware* firmware_ = nullptr;
  FakeGraphicsOutput screen_{kScreenWidth, kScreenHeight};
  FakeKeyCode key_code_;
  FakePointerDevice pointer_device_;
  ScenarioPointer pointer_{&pointer_device_};
};

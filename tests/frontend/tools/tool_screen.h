// The tools' windows on a fake screen and keyboard, worded from the driver's own strings: a test
// scripts the keys a person presses and asks afterwards what the screen showed as each key was
// pressed. A tool still waiting long after the last key is stuck: Esc and Enter then take it
// down, so that the test ends and can say so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fake/fake_firmware.h"
#include "tests/gui/gui_stage.h"
#include "uefi/simple_text.h"

struct TOOL_KEY {
  uint16_t scan;
  char16_t character;
};
inline constexpr TOOL_KEY kToolEnter = {SCAN_NULL, CHAR_CARRIAGE_RETURN};
inline constexpr TOOL_KEY kToolEscape = {SCAN_ESC, 0};
inline constexpr TOOL_KEY kToolF2 = {SCAN_F2, 0};
constexpr TOOL_KEY ToolLetter(char16_t c) { return {SCAN_NULL, c}; }

class ToolScreen {
 public:
  // The screen, the front end's calls and its shared dialog, in English.
  bool Start(FakeFirmware* firmware);
  void Stop();

  // Replaces the keys still to come.
  void Script(std::vector<TOOL_KEY> keys);
  bool KeysLeft() const;
  // Whether any screen a key was pressed on showed `text` within one of its texts.
  bool Saw(const std::u16string& text) const;
  // Whether one such screen showed all of `texts`, each within one of its texts.
  bool SawTogether(const std::vector<std::u16string>& texts) const;
  // Forgets the screens seen.
  void Forget();
  bool Stuck() const;

  GuiStage& stage() { return stage_; }

 private:
  GuiStage stage_;
  std::vector<uint8_t> strings_;
};

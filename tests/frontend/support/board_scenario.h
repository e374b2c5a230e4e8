// Setup over the reference board as a person meets it: entered as POST enters it, with the
// board's forms, variables and strings on the fake firmware, a screen, a keyboard and the
// pointer device. A scenario is a list of steps; each runs on its own loop pass, a few passes
// after the one before, so that the keys it pressed have been read and drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/item_tree.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/board_info.h"
#include "uefi/hii_config_access.h"
#include "uefi/unicode_collation.h"

class BoardScenario : public EngineTest {
 protected:
  // Setup opens in the Advanced mode unless `qx_mode`; the driver's strings are the build's, in
  // all their languages.
  void SetUpBoard(bool qx_mode);
  // The steps of SetUpBoard, for a fixture that gives the driver strings of its own between
  // them. First a keyboard on the console, "en-US" and the built driver file.
  void GivenKeyboardAndLanguage();
  // Then the board's variables, the engine, the board's forms, the screen and the pointer
  // device, whose every poll is one loop pass.
  void StartBoard(bool qx_mode);
  void SetStoredSetupByte(UINTN offset, uint8_t value);
  std::vector<uint8_t> Stored(const CHAR16* name, const EFI_GUID& guid);

  // Three active boot options A, B and C in "BootOrder"; `hidden` is marked hidden.
  void GivenBootOptions(uint16_t hidden = 0);

  // Runs setup; the steps run one after another once the first page has been drawn.
  void RunSetup(std::vector<std::function<void()>> steps);

  // What a person does.
  void Press(uint16_t scan_code, CHAR16 character = 0);
  // The item's widget reports an activation with `extra` (none for a plain press).
  static void Activate(const ITEM_RECORD* record, int32_t* extra = nullptr);
  static void ActivateWith(const ITEM_RECORD* record, int32_t value) { Activate(record, &value); }
  // Leaves a picture of the screen as it is now, "board_<name>.png" in the test's folder.
  void Picture(const std::string& name) const;
  // The texts shown on the screen now.
  std::vector<std::u16string> ShownTexts() const;

  // One loop pass.
  virtual void OnPass();

  static constexpr int kPassLimit = 400;
  static constexpr int kPassesPerStep = 3;
  static BoardScenario* gScenario;
  CPU_INFO_PROTOCOL cpu_ = {3600, 1000, 36000, 2400, 8192};
  FakeGraphicsOutput screen_{1024, 768};
  FakePointerDevice pointer_;
  FakeKeyCode key_code_;
  std::vector<std::function<void()>> steps_;
  int passes_ = 0;
  EFI_UNICODE_COLLATION_PROTOCOL collation_{};
  BoardFormsDriver board_forms_;
  EFI_HII_HANDLE hii_ = nullptr;
};

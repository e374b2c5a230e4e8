// The reference board's setup on the fake firmware, entered as POST enters it: the engine with
// the built setup data and the driver's whole string package, the board's variables and forms, a
// 1024 x 768 screen, the board's keyboard (over the console, so that a modal wait reads the same
// keys) and its pointer device. A test gets a call once a loop pass and whenever a wait would
// find nothing to wake it, and plays a person from there.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tests/browser/support/engine_test.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/pointer_device.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/hii_config_access.h"
#include "uefi/key_code.h"
#include "uefi/unicode_collation.h"

class KeyCodeOverConsole;

class BoardSetup : public EngineTest {
 public:
  BoardSetup();
  ~BoardSetup() override;

 protected:
  static constexpr uint32_t kScreenWidth = 1024;
  static constexpr uint32_t kScreenHeight = 768;

  // Starts the engine and registers the board's forms over what NVRAM holds now (the board's
  // defaults fill in what is missing). False, with a test failure, when a step fails.
  bool StartBoard();
  // Runs setup until the front end leaves; `on_pass` runs once a loop pass, `on_idle` when a
  // wait has nothing left to wake it (it answers whether it gave the wait something).
  EFI_STATUS RunSetup(std::function<void()> on_pass, std::function<bool()> on_idle = nullptr);
  // The same calls while something else (POST) runs the front end.
  void OnEveryPass(std::function<void()> on_pass, std::function<bool()> on_idle);
  // Ends the run at the next loop pass.
  static void LeaveSetup();

  // Three active boot options, Boot0001 to Boot0003, in that order.
  void GivenBootOptions();
  // The boot options of `kBootOptions` that NVRAM still holds, with BootOrder listing them.
  int StoredBootOptions();
  static constexpr int kBootOptions = 3;
  // The device path of Boot000n, which names its loader file.
  static std::vector<uint8_t> BootOptionPath(int number);

  // Boots the machine as the platform does, F2 pressed once POST waits. Each setup pass calls
  // `in_setup` with the pass's number from 1; when it answers true the process ends with
  // "reached setup" on stderr, and status 0 when no test failure was reported. An option booted
  // instead ends it with "booted". `at_end` runs before either. For EXPECT_EXIT.
  [[noreturn]] void BootToSetup(std::function<bool(int)> in_setup,
                                std::function<void()> at_end = nullptr);
  // Passes that walk the first page with the arrow keys, done after `passes`.
  std::function<bool(int)> WalkFirstPage(int passes);

  // Ends a boot's process: the failures reported since `failures_before` and `how` on stderr.
  [[noreturn]] static void EndBoot(const char* how, int failures_before);
  // Test failures reported so far in this test: a child of a fork compares against the count
  // it started with, as the parent's failures come along.
  static int FailuresSoFar();

  FakePointerDevice& pointer() { return pointer_; }
  FakeGraphicsOutput& screen() { return screen_; }
  // The number of strings in every string package of the HII database.
  size_t HiiStringCount();

 private:
  void InstallBoardForms();

  FakeGraphicsOutput screen_{kScreenWidth, kScreenHeight};
  FakePointerDevice pointer_;
  std::unique_ptr<KeyCodeOverConsole> key_code_;
  KEY_CODE_PROTOCOL keyboard_{};
  EFI_UNICODE_COLLATION_PROTOCOL collation_{};
  std::vector<uint8_t> driver_strings_;
  BoardFormsDriver board_forms_;
  std::function<void()> on_pass_;
};

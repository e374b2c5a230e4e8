// POST on the fake firmware as the platform's boot phase, the person at the keyboard and the
// booted images meet it: the engine started with the built setup data, keys through the board's
// key-code protocol, boot options written as an operating system writes them, and a front end
// that records each setup entry. An image or a setup run that never comes back (the machine is
// the operating system's from then on) ends the process, so those flows run as exit tests whose
// transcript the test matches.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/engine/front_end_services.h"
#include "tests/browser/support/engine_test.h"
#include "uefi/unicode_collation.h"

struct KEY_CODE_PROTOCOL;
class KeyCodeOverConsole;

// What the test's front end saw each time POST entered it.
struct SETUP_ENTRY {
  uint64_t post_state;
  uint64_t at_milliseconds;
};

// What happened during one POST, in order: "booted N", "setup", and what tests add.
std::string& Transcript();
std::vector<SETUP_ENTRY>& SetupEntries();
// Whether the front end keeps the machine once entered (ending the process), or cannot start.
bool& FrontEndKeepsMachine();
// Runs when the front end is entered, before it keeps the machine; tests note what they see.
std::function<void()>& SetupObserver();
uint64_t VirtualMilliseconds();
// Writes the transcript to stderr and ends the process, as a system that took the machine over.
[[noreturn]] void EndWithTranscript();

class PostFlowTest : public EngineTest {
 public:
  PostFlowTest();
  ~PostFlowTest() override;

 protected:
  void SetUp() override;
  void TearDown() override;
  // Variables the platform left before the driver loads.
  virtual void BeforeDriverLoads() {}

  static std::vector<uint8_t> FilePathFor(const std::u16string& file);
  void PutBootOption(uint16_t number, bool active, const std::u16string& description);
  void PutOrder(const std::vector<uint16_t>& order);
  void PutVariable(const std::u16string& name, const EFI_GUID& guid, uint32_t attributes,
                   const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Stored(const std::u16string& name, const EFI_GUID& guid) const;
  uint32_t StoredU32(const std::u16string& name, const EFI_GUID& guid) const;
  // "Setup" at its full size with the given bytes set.
  void PutSetup(const std::vector<std::pair<size_t, uint8_t>>& bytes);

  // The option's image writes "booted N" into the transcript and returns `status`, or, with
  // `takes_over`, writes the transcript to stderr and ends the process as a booted system does.
  void ScriptImage(uint16_t number, EFI_STATUS status = EFI_SUCCESS, bool takes_over = false);
  // How often the console was written a text containing `text`.
  size_t TimesShown(const std::u16string& text);

 private:
  EFI_UNICODE_COLLATION_PROTOCOL collation_{};
  std::unique_ptr<KeyCodeOverConsole> key_code_;
  // The driver's front end with its setup run replaced by the recording one.
  FRONT_END_SERVICES recording_front_end_{};
  const FRONT_END_SERVICES* installed_front_end_ = nullptr;
};

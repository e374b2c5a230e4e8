// How much pool setup holds at once: the board's forms registered as its forms driver does, then
// setup entered as POST enters it at 1024 x 768, its first page shown and left. The figure is the
// fake firmware's pool peak over the run; the host's libraries allocate from the C library here,
// so the heap they still hold at the end is reported beside it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "gui/framework/application.h"
#include "post/flow/post_status.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"

namespace {

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
// Passes of the loop before the run is left: the first page is drawn by then.
constexpr int kPassesShown = 5;
constexpr uint32_t kPlatformLangAttributes = 7;

// The machine at setup's entry: the engine started, the board's forms registered, a screen, the
// board's keyboard and pointer. Each pass of the loop that finds no key counts; the run is left
// after a few.
class BoardSetup final : public EngineTest {
 public:
  bool Enter() {
    SetUp();
    firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                   kKeyCodeProtocolGuid, key_code_.Protocol());
    firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kPlatformLangAttributes,
                               {'e', 'n', '-', 'U', 'S', 0});
    GivenBuiltDriverFile();
    GivenDriverStrings({{"en-US", {{1, u"English"}}}});
    if (StartEngine() != EFI_SUCCESS || !RegisterBoardForms()) return false;
    firmware().protocols().InstallPlatformProtocol(nullptr, kGraphicsOutputProtocolGuid,
                                                   screen_.Protocol());
    firmware().protocols().InstallPlatformProtocol(nullptr, kPointerDeviceProtocolGuid,
                                                   pointer_.Protocol());
    gSetup = this;
    read_key_ = key_code_.Protocol()->read_key;
    key_code_.Protocol()->read_key = [](KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key)
                                         EFIAPI -> EFI_STATUS {
      const EFI_STATUS status = gSetup->read_key_(self, key);
      if (status == EFI_NOT_READY && ++gSetup->passes_ >= kPassesShown) {
        CApplication::GetInstance()->Quit();
      }
      return status;
    };
    SetPostState(kPostSetupRunning);
    return true;
  }
  EFI_STATUS Run() { return RunGraphicalSetup(); }
  FakePool& pool() { return firmware().pool(); }

 private:
  void TestBody() override {}

  bool RegisterBoardForms() { return board_forms_.Install(BootServices(), FOYER_BOARD_STRINGS); }

  static BoardSetup* gSetup;
  FakeGraphicsOutput screen_{kScreenWidth, kScreenHeight};
  FakePointerDevice pointer_;
  FakeKeyCode key_code_;
  KEY_CODE_READ_KEY read_key_ = nullptr;
  BoardFormsDriver board_forms_;
  int passes_ = 0;
};

BoardSetup* BoardSetup::gSetup = nullptr;

// One run only: the framework's singletons live as long as the driver, as they do in firmware.
void BM_PeakPoolInSetup(benchmark::State& state) {
  for (auto _ : state) {
    auto* setup = new BoardSetup();
    if (!setup->Enter()) {
      state.SkipWithError("the board's forms could not be registered");
      return;
    }
    const size_t heap_before = mallinfo2().uordblks;
    setup->pool().ResetPeak();
    if (setup->Run() != EFI_SUCCESS) {
      state.SkipWithError("setup did not run");
      return;
    }
    state.counters["peak_pool_bytes"] = static_cast<double>(setup->pool().PeakBytes());
    state.counters["library_heap_bytes"] = static_cast<double>(mallinfo2().uordblks - heap_before);
  }
}
BENCHMARK(BM_PeakPoolInSetup)->Iterations(1);

}  // namespace

// How much pool setup holds at once: the board's forms registered as its forms driver does, then
// setup entered as POST enters it at 1024 x 768, its first page shown and left. The figure is the
// fake firmware's pool peak over the run; the host's libraries allocate from the C library here,
// so the heap they still hold at the end is reported beside it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_state.h"
#include "gui/framework/application.h"
#include "reference-board/forms/board_package_list.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/key_code.h"
#include "tests/fake/pointer_device.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/hii_config_access.h"
#include "uefi/key_code.h"

namespace {

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
// Passes of the loop before the run is left: the first page is drawn by then.
constexpr int kPassesShown = 5;
constexpr uint32_t kPlatformLangAttributes = 7;
constexpr EFI_GUID kBoardDriverPath = {7, 7, 7, {7}};

EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**,
                          CHAR16**) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                           EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

std::vector<uint8_t> BoardStrings() {
  std::ifstream file(FOYER_BOARD_STRINGS, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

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
    gPostState = kPostSetupRunning;
    return true;
  }
  EFI_STATUS Run() { return RunGraphicalSetup(); }
  FakePool& pool() { return firmware().pool(); }

 private:
  void TestBody() override {}

  bool RegisterBoardForms() {
    access_ = {Extract, Route, Callback};
    path_ = DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, kBoardDriverPath).Build();
    if (BootServices()->install_multiple_protocol_interfaces(
            &driver_, &kDevicePathProtocolGuid, path_.data(), &kHiiConfigAccessProtocolGuid,
            &access_, nullptr) != EFI_SUCCESS) {
      return false;
    }
    const auto list = BuildBoardPackageList(BoardStrings());
    EFI_HII_HANDLE hii = nullptr;
    return list.has_value() &&
           gHiiDatabase->new_package_list(
               gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list->data()),
               driver_, &hii) == EFI_SUCCESS;
  }

  static BoardSetup* gSetup;
  FakeGraphicsOutput screen_{kScreenWidth, kScreenHeight};
  FakePointerDevice pointer_;
  FakeKeyCode key_code_;
  KEY_CODE_READ_KEY read_key_ = nullptr;
  EFI_HII_CONFIG_ACCESS_PROTOCOL access_{};
  std::vector<uint8_t> path_;
  EFI_HANDLE driver_ = nullptr;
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

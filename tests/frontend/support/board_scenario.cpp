#include "tests/frontend/support/board_scenario.h"

#include <cstring>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/front_end_start.h"
#include "frontend/item_events.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "post/boot/boot_options.h"
#include "post/flow/post_status.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "reference-board/forms/board_variables.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/variables.h"
#include "tests/gui/png_writer.h"
#include "tests/support/board_forms_driver.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"

BoardScenario* BoardScenario::gScenario = nullptr;

namespace {

constexpr uint32_t kNv = 7;

}  // namespace

void BoardScenario::SetUpBoard(bool qx_mode) {
  GivenKeyboardAndLanguage();
  firmware().SetDriverPackageList(ReadFileBytes(FOYER_DRIVER_STRINGS));
  StartBoard(qx_mode);
  firmware().protocols().InstallPlatformProtocol(nullptr, kCpuInfoProtocolGuid, &cpu_);
}

void BoardScenario::GivenKeyboardAndLanguage() {
  EngineTest::SetUp();
  firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                 kKeyCodeProtocolGuid, key_code_.Protocol());
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kNv,
                             {'e', 'n', '-', 'U', 'S', 0});
  GivenBuiltDriverFile();
}

void BoardScenario::StartBoard(bool qx_mode) {
  ASSERT_EQ(CreateBoardVariables(SystemTable()->runtime_services), EFI_SUCCESS);
  SetStoredSetupByte(kSetupStartInQxOffset, qx_mode ? 1 : 0);
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  ASSERT_TRUE(board_forms_.Install(BootServices(), FOYER_BOARD_STRINGS));
  hii_ = board_forms_.Handle();
  firmware().protocols().InstallPlatformProtocol(nullptr, kGraphicsOutputProtocolGuid,
                                                 screen_.Protocol());
  gScenario = this;
  pointer_.Protocol()->poll = [](POINTER_DEVICE_PROTOCOL*) EFIAPI -> EFI_STATUS {
    gScenario->OnPass();
    return EFI_SUCCESS;
  };
  firmware().protocols().InstallPlatformProtocol(nullptr, kPointerDeviceProtocolGuid,
                                                 pointer_.Protocol());
}

void BoardScenario::SetStoredSetupByte(UINTN offset, uint8_t value) {
  const FakeVariableStore::VARIABLE* setup =
      firmware().variables().Find(u"Setup", kSetupVariableGuid);
  ASSERT_NE(setup, nullptr);
  ASSERT_LT(offset, setup->data.size());
  std::vector<uint8_t> data = setup->data;
  data[offset] = value;
  firmware().variables().Put(u"Setup", kSetupVariableGuid, setup->attributes, std::move(data));
}

std::vector<uint8_t> BoardScenario::Stored(const CHAR16* name, const EFI_GUID& guid) {
  const FakeVariableStore::VARIABLE* variable = firmware().variables().Find(name, guid);
  return variable != nullptr ? variable->data : std::vector<uint8_t>{};
}

void BoardScenario::GivenBootOptions(uint16_t hidden) {
  for (uint16_t number : {1, 2, 3}) {
    const char letter = static_cast<char>('A' + number - 1);
    const uint8_t attributes = number == hidden ? 0x9 : 0x1;
    // Active (and perhaps hidden), a one-letter description and an end-of-path node.
    const std::vector<uint8_t> option = {
        attributes, 0, 0, 0, 4, 0, static_cast<uint8_t>(letter), 0, 0, 0, 0x7F, 0xFF, 4, 0};
    const std::u16string name =
        u"Boot000" + std::u16string(1, static_cast<char16_t>(u'0' + number));
    firmware().variables().Put(name, kGlobalVariableGuid, kNv, option);
  }
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNv, {1, 0, 2, 0, 3, 0});
  collation_.metai_match = FakeMetaiMatch;
  firmware().protocols().InstallPlatformProtocol(nullptr, kUnicodeCollation2ProtocolGuid,
                                                 &collation_);
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
}

void BoardScenario::RunSetup(std::vector<std::function<void()>> steps) {
  steps_ = std::move(steps);
  SetPostState(kPostSetupRunning);
  EXPECT_EQ(RunGraphicalSetup(), EFI_SUCCESS);
}

void BoardScenario::OnPass() {
  ++passes_;
  // The first page is drawn by the third pass.
  constexpr int kFirstStepPass = 3;
  const int step = passes_ - kFirstStepPass;
  if (step >= 0 && step % kPassesPerStep == 0) {
    const size_t index = static_cast<size_t>(step / kPassesPerStep);
    if (index < steps_.size()) {
      steps_[index]();
    } else {
      CApplication::GetInstance()->Quit();
    }
  }
  if (passes_ >= kPassLimit) CApplication::GetInstance()->Quit();
}

void BoardScenario::Press(uint16_t scan_code, CHAR16 character) {
  key_code_.Press({.scan_code = scan_code, .unicode_char = character});
}

void BoardScenario::Activate(const ITEM_RECORD* record, int32_t* extra) {
  ASSERT_NE(record, nullptr);
  WIDGET_EVENT event = {kEventActivated};
  HandleItemEvent(reinterpret_cast<uint64_t>(record), &event, extra);
}

std::vector<std::u16string> BoardScenario::ShownTexts() const {
  return ::ShownTexts(CRootElement::GetInstance()->GetScreenView());
}

void BoardScenario::Picture(const std::string& name) const {
  EXPECT_TRUE(
      WritePng("board_" + name + ".png", screen_.Width(), screen_.Height(), screen_.Screen()));
}

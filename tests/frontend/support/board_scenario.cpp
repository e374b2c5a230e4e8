#include "tests/frontend/support/board_scenario.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/post_services.h"
#include "frontend/item_events.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "post/boot/boot_options.h"
#include "reference-board/forms/board_nvram.h"
#include "reference-board/forms/board_package_list.h"
#include "reference-board/forms/board_variables.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/variables.h"
#include "tests/gui/png_writer.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"

BoardScenario* BoardScenario::gScenario = nullptr;

namespace {

constexpr UINTN kSetupByteQxMode = 436;
constexpr uint32_t kNv = 7;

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

void CollectShownTexts(const CView* view, std::vector<std::u16string>* texts) {
  if (!view->IsVisible()) return;
  const CElement* delegate = view->GetDelegate();
  if (delegate != nullptr && delegate->IsKindOf(CTextElement::kClassInfo)) {
    const auto* text = static_cast<const CTextElement*>(delegate);
    if (!text->GetShownText().empty()) texts->push_back(text->GetShownText());
  }
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    CollectShownTexts(child, texts);
  }
}

std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

void BoardScenario::SetUpBoard(bool qx_mode) {
  EngineTest::SetUp();
  firmware().protocols().InstallPlatformProtocol(SystemTable()->console_in_handle,
                                                 kKeyCodeProtocolGuid, key_code_.Protocol());
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kNv,
                             {'e', 'n', '-', 'U', 'S', 0});
  GivenBuiltDriverFile();
  // The driver's own strings as the build made them, in all their languages.
  firmware().SetDriverPackageList(FileBytes(FOYER_DRIVER_STRINGS));
  ASSERT_EQ(CreateBoardVariables(SystemTable()->runtime_services), EFI_SUCCESS);
  SetStoredSetupByte(kSetupByteQxMode, qx_mode ? 1 : 0);
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  access_ = {Extract, Route, Callback};
  path_ = DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, {7, 7, 7, {7}}).Build();
  ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &driver_, &kDevicePathProtocolGuid, path_.data(), &kHiiConfigAccessProtocolGuid,
                &access_, nullptr),
            EFI_SUCCESS);
  const auto list = BuildBoardPackageList(FileBytes(FOYER_BOARD_STRINGS));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(gHiiDatabase->new_package_list(
                gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list->data()),
                driver_, &hii_),
            EFI_SUCCESS);
  firmware().protocols().InstallPlatformProtocol(nullptr, kCpuInfoProtocolGuid, &cpu_);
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
  const FakeVariableStore::VARIABLE* setup = firmware().variables().Find(u"Setup", kBoardSetupGuid);
  ASSERT_NE(setup, nullptr);
  ASSERT_LT(offset, setup->data.size());
  std::vector<uint8_t> data = setup->data;
  data[offset] = value;
  firmware().variables().Put(u"Setup", kBoardSetupGuid, setup->attributes, std::move(data));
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
  gPostState = kPostSetupRunning;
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
  WIDGET_EVENT event = {kEventActivate};
  HandleItemEvent(reinterpret_cast<uint64_t>(record), &event, extra);
}

std::vector<std::u16string> BoardScenario::ShownTexts() const {
  std::vector<std::u16string> texts;
  CollectShownTexts(CRootElement::GetInstance()->GetScreenView(), &texts);
  return texts;
}

void BoardScenario::Picture(const std::string& name) const {
  EXPECT_TRUE(
      WritePng("board_" + name + ".png", screen_.Width(), screen_.Height(), screen_.Screen()));
}

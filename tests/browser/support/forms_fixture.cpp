#include "tests/browser/support/forms_fixture.h"

#include <cstring>

#include "browser/engine/form_table_builders.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/ifr_stacks.h"
#include "browser/engine/language_list.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/device_path_bytes.h"
#include "uefi/device_path.h"

namespace {

std::vector<uint8_t>* gStore = nullptr;
FormsFixture::DRIVER_CALLBACKS* gCallbacks = nullptr;

EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request,
                          CHAR16** progress, CHAR16** results) {
  return gHiiConfigRouting->block_to_config(gHiiConfigRouting, request, gStore->data(),
                                            gStore->size(), results, progress);
}
EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration,
                        CHAR16** progress) {
  UINTN size = gStore->size();
  return gHiiConfigRouting->config_to_block(gHiiConfigRouting, configuration, gStore->data(), &size,
                                            progress);
}
EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action,
                           EFI_QUESTION_ID question, uint8_t, EFI_IFR_TYPE_VALUE* value,
                           EFI_BROWSER_ACTION_REQUEST*) {
  gCallbacks->calls.push_back({action, question, value != nullptr ? value->u64 : 0});
  return action == EFI_BROWSER_ACTION_CHANGING ? gCallbacks->changing_answer
                                               : gCallbacks->other_answer;
}

char kEnglishAscii[] = "en-US";
CHAR16 kEnglish[] = u"en-US";
LANGUAGE_ENTRY gEnglishOnly[] = {{kEnglishAscii, kEnglish, kEnglish, 0}};

}  // namespace

void FormsFixture::SetUp() {
  FirmwareTest::SetUp();
  KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  gLanguageList = gEnglishOnly;
  gLanguageCount = 1;
  std::memcpy(gPlatformLanguage, kEnglishAscii, sizeof(kEnglishAscii));
  gStore = &store_;
  gCallbacks = &callbacks_;
  access_ = {Extract, Route, Callback};
  path_ = DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, {9, 9, 9, {9}}).Build();
  ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &driver_, &kDevicePathProtocolGuid, path_.data(), &kHiiConfigAccessProtocolGuid,
                &access_, nullptr),
            EFI_SUCCESS);
  STRING_PACKAGE strings;
  strings.language = "en-US";
  strings.strings = Strings();
  std::vector<std::vector<uint8_t>> packages = {BuildStringPackage(strings)};
  for (const STRING_PACKAGE& more : MoreStrings()) packages.push_back(BuildStringPackage(more));
  const std::vector<uint8_t> list = BuildPackageList(kFormSetGuid, packages);
  ASSERT_EQ(gHiiDatabase->new_package_list(
                gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                driver_, &hii_),
            EFI_SUCCESS);
  gSetupTables = {};
  ASSERT_EQ(ResetFormTableBuilders(), EFI_SUCCESS);
  const VARIABLE_RECORD platform = {};
  for (UINTN slot = 0; slot < kPlatformVariables; ++slot) {
    ASSERT_EQ(AddVariableRecord(&platform), EFI_SUCCESS);
  }
}

void FormsFixture::TearDown() {
  CloseRefreshEvents();
  ForgetIfrArea(package_.data());
  for (VARIABLE_CACHE_ENTRY& entry : cache_) FreeAndNull(&entry.buffer);
  gVariableCache = nullptr;
  gVariableCacheCount = 0;
  FreeFormTableBuilders();
  FreeMergedFormTables();
  gExpressionStack.Release();
  gScopeStack.Release();
  gLanguageList = nullptr;
  gLanguageCount = 0;
  FirmwareTest::TearDown();
}

void FormsFixture::Parse(const std::vector<uint8_t>& package) {
  ForgetIfrArea(package_.data());
  package_ = package;
  FORMSET_ENTRY entry = {};
  entry.package = package_.data();
  entry.handle = hii_;
  ASSERT_EQ(ParseFormSet(&entry), EFI_SUCCESS);
  ASSERT_EQ(MergeFormTableBuilders(), EFI_SUCCESS);
  cache_.assign(VariableCount(), VARIABLE_CACHE_ENTRY{});
  gVariableCache = cache_.data();
  gVariableCacheCount = cache_.size();
}

CONTROL_RECORD* FormsFixture::Control(UINTN page_index, UINTN index) {
  PAGE_RECORD* page = nullptr;
  EXPECT_EQ(GetPageRecord(page_index, &page), EFI_SUCCESS);
  return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                           page->ControlOffsets()[index]);
}

#include "browser/engine/setup_browser_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "browser/engine/form_browser.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/variable_cache.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/ffs_builder.h"
#include "tests/fake/hii_database.h"
#include "uefi/board_contract.h"
#include "uefi/form_browser.h"
#include "uefi/post_manager.h"
#include "uefi/simple_text.h"

namespace {

constexpr EFI_GUID kForeignSectionGuid = {
    0x2EBE0275, 0x6458, 0x4AF9, {0x91, 0xED, 0xD3, 0xF4, 0xED, 0xB1, 0x00, 0xAA}};
constexpr uint16_t kBootFlowForm = 10004;
constexpr UINTN kBootFlowPage = 3;
constexpr size_t kVariableSlots = 55;  // the fixed slots; the platform's own variables follow

const std::vector<PACKAGE_STRINGS> kEnglish = {{"en-US", {{1, u"English"}}}};

std::u16string NameOf(const VARIABLE_RECORD& record) { return record.name; }

class SetupBrowserEntryTest : public EngineTest {};

// Another driver's form browser, on a handle of its own, installed before ours starts.
struct FOREIGN_FORM_BROWSER {
  EFI_FORM_BROWSER2_PROTOCOL protocol = {};
  EFI_HANDLE handle = nullptr;
};

EFI_STATUS InstallForeignFormBrowser(EFI_BOOT_SERVICES* boot_services,
                                     FOREIGN_FORM_BROWSER* browser) {
  return boot_services->install_protocol_interface(&browser->handle, &kFormBrowser2ProtocolGuid,
                                                   EFI_NATIVE_INTERFACE, &browser->protocol);
}

TEST_F(SetupBrowserEntryTest, LoadsTheSetupDataAfterAForeignSection) {
  std::vector<uint8_t> setup_data = BuiltSetupData();
  // Tokens other than the driver's own are replaced at entry.
  const uint32_t screen =
      reinterpret_cast<const SETUP_DATA*>(setup_data.data())->screen_strings_offset;
  for (size_t i = 0; i < 3; ++i) setup_data[screen + 8 + 2 * i] = static_cast<uint8_t>(70 + i);
  GivenDriverFile({FreeformSection(kForeignSectionGuid, std::vector<uint8_t>(40, 0x5A)),
                   SetupDataSection(setup_data)});
  GivenDriverStrings(kEnglish);

  ASSERT_EQ(StartEngine(), EFI_SUCCESS);

  const std::vector<EFI_HANDLE> post = firmware().protocols().HandlesWith(kPostManagerProtocolGuid);
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(firmware().protocols().HandlesWith(kFormBrowser2ProtocolGuid), post);
  EXPECT_EQ(firmware().protocols().HandlesWith(kBootLogoStatusProtocolGuid), post);
  EXPECT_EQ(firmware().hii_database().Lists().size(), 1u);

  EXPECT_EQ(gSetupTables.screen_strings->title_token, 3);
  EXPECT_EQ(gSetupTables.screen_strings->version_token, 4);
  EXPECT_EQ(gSetupTables.screen_strings->third_line_token, 22);

  PAGE_RECORD* page = nullptr;
  ASSERT_EQ(GetPageRecord(0, &page), EFI_SUCCESS);
  EXPECT_EQ(page->control_count, 1u);
  const auto* filler = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                               page->ControlOffsets()[0]);
  EXPECT_EQ(page->ControlOffsets()[0], 0u);
  EXPECT_EQ(filler->control_type, kControlPlaceholder);
  // The platform's pages follow, from its forms: the group page, QuickPicks, then Main.
  ASSERT_EQ(GetPageRecord(kBootFlowPage, &page), EFI_SUCCESS);
  EXPECT_EQ(page->form_id, kBootFlowForm);
  EXPECT_EQ(page->formset_index, 1);
  EXPECT_EQ(page->control_count, 0u);
  EXPECT_EQ(GetPageRecord(gSetupTables.page_list->count, &page), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(IsModalPage(kBootFlowPage));

  const auto* formset = reinterpret_cast<const FORMSET_GUID_ENTRY*>(
      reinterpret_cast<uint8_t*>(gSetupTables.formset_list) +
      gSetupTables.formset_list->Offsets()[1]);
  EXPECT_EQ(formset->guid, kSetupFormSetGuid);
  EXPECT_EQ(formset->form_class, 1);
  EXPECT_EQ(gSetupTables.package_lengths[0].package_length, 0u);

  ASSERT_GT(VariableCount(), kVariableSlots);
  EXPECT_EQ(gVariableCacheCount, VariableCount());
  const VARIABLE_RECORD* setup = GetVariableRecord(0);
  EXPECT_EQ(NameOf(*setup), u"Setup");
  EXPECT_EQ(setup->size, 455);
  EXPECT_EQ(setup->flags, kVariablePlainNvram);
  EXPECT_EQ(NameOf(*GetVariableRecord(1)), u"PlatformLang");
  EXPECT_EQ(NameOf(*GetVariableRecord(5)), u"OkaZubSetup");
  EXPECT_EQ(GetVariableRecord(5)->attributes, 3u);
  EXPECT_EQ(NameOf(*GetVariableRecord(18)), u"DynamicPageCount");
  EXPECT_EQ(GetVariableRecord(18)->flags, kVariablePlainNvram);
  std::set<std::u16string> names;
  for (size_t slot = 0; slot < kVariableSlots; ++slot)
    names.insert(NameOf(*GetVariableRecord(slot)));
  EXPECT_EQ(names.size(), kVariableSlots) << "every slot has a name of its own";

  const OFFSET_LIST* keyed = gSetupTables.variable_keyed_list;
  std::set<uint32_t> codes;
  for (uint32_t i = 0; i < keyed->count; ++i) {
    const auto* record = reinterpret_cast<const VARIABLE_KEYED_RECORD*>(
        reinterpret_cast<const uint8_t*>(keyed) + keyed->Offsets()[i]);
    codes.insert(record->code);
  }
  // Code 0 is the shell's row, which boots a file rather than naming a list.
  EXPECT_EQ(codes, (std::set<uint32_t>{0, 1, 2, 3, 5, 7, 8, 14, 16, 17, 18}));
}

TEST_F(SetupBrowserEntryTest, TakesThePlaceOfAnotherDriversFormBrowser) {
  FOREIGN_FORM_BROWSER foreign;
  ASSERT_EQ(InstallForeignFormBrowser(BootServices(), &foreign), EFI_SUCCESS);
  GivenBuiltDriverFile();
  GivenDriverStrings(kEnglish);

  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  void* interface = nullptr;
  const std::vector<EFI_HANDLE> handles =
      firmware().protocols().HandlesWith(kFormBrowser2ProtocolGuid);
  ASSERT_EQ(handles.size(), 1u);
  ASSERT_EQ(BootServices()->handle_protocol(handles[0], &kFormBrowser2ProtocolGuid, &interface),
            EFI_SUCCESS);
  EXPECT_EQ(interface, &gFormBrowser2Interface);
}

TEST_F(SetupBrowserEntryTest, CleanUpCopesWithNothingBuiltAndFreesWhatItFinds) {
  EXPECT_EQ(SetupBrowserCleanup(EFI_ABORTED), EFI_ABORTED);
  PAGE_RECORD* page = nullptr;
  EXPECT_EQ(GetPageRecord(0, &page), EFI_NOT_READY);
  EXPECT_FALSE(IsModalPage(0));

  GivenBuiltDriverFile();
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  ASSERT_NE(gVariableCache, nullptr);
  EXPECT_EQ(SetupBrowserCleanup(EFI_SUCCESS), EFI_SUCCESS);
  EXPECT_EQ(gVariableCache, nullptr);
  EXPECT_EQ(gVariableCacheCount, 0u);
  EXPECT_EQ(SetupBrowserCleanup(EFI_SUCCESS), EFI_SUCCESS) << "a second clean-up finds nothing";
  EXPECT_NE(gSetupTables.page_list, nullptr) << "the setup data lives as long as the driver";
}

EFI_REGISTER_PROTOCOL_NOTIFY gRegisterProtocolNotify = nullptr;

// A firmware that cannot watch for text output.
EFI_STATUS EFIAPI RefuseTextOutputNotify(const EFI_GUID* protocol, EFI_EVENT event,
                                         void** registration) {
  if (*protocol == kSimpleTextOutputProtocolGuid) return EFI_OUT_OF_RESOURCES;
  return gRegisterProtocolNotify(protocol, event, registration);
}

TEST_F(SetupBrowserEntryTest, FailsWhenTheConsolesCannotBeWatchedAndLeavesNothingBehind) {
  GivenBuiltDriverFile();
  GivenDriverStrings(kEnglish);
  gRegisterProtocolNotify = BootServices()->register_protocol_notify;
  BootServices()->register_protocol_notify = RefuseTextOutputNotify;

  EXPECT_EQ(StartEngine(), EFI_OUT_OF_RESOURCES);
  ExpectNothingLeftBehind();
  BootServices()->register_protocol_notify = gRegisterProtocolNotify;
}

EFI_INSTALL_PROTOCOL_INTERFACE gInstallProtocolInterface = nullptr;

// A firmware that has no room for the POST-manager protocol.
EFI_STATUS EFIAPI RefusePostManager(EFI_HANDLE* handle, const EFI_GUID* protocol,
                                    EFI_INTERFACE_TYPE type, void* interface) {
  if (*protocol == kPostManagerProtocolGuid) return EFI_OUT_OF_RESOURCES;
  return gInstallProtocolInterface(handle, protocol, type, interface);
}

TEST_F(SetupBrowserEntryTest, WithoutThePostManagerProtocolLoadsAndInstallsNothingElse) {
  FOREIGN_FORM_BROWSER foreign;
  ASSERT_EQ(InstallForeignFormBrowser(BootServices(), &foreign), EFI_SUCCESS);
  GivenBuiltDriverFile();
  gInstallProtocolInterface = BootServices()->install_protocol_interface;
  BootServices()->install_protocol_interface = RefusePostManager;

  EXPECT_EQ(StartEngine(), EFI_SUCCESS);
  BootServices()->install_protocol_interface = gInstallProtocolInterface;
  void* interface = nullptr;
  ASSERT_EQ(BootServices()->locate_protocol(&kFormBrowser2ProtocolGuid, nullptr, &interface),
            EFI_SUCCESS);
  EXPECT_EQ(interface, &foreign.protocol) << "the other driver's form browser stays";
  EXPECT_EQ(BootServices()->locate_protocol(&kBootLogoStatusProtocolGuid, nullptr, &interface),
            EFI_NOT_FOUND);
  ASSERT_EQ(BootServices()->uninstall_protocol_interface(foreign.handle, &kFormBrowser2ProtocolGuid,
                                                         &foreign.protocol),
            EFI_SUCCESS);
}

TEST_F(SetupBrowserEntryTest, WithoutSetupDataLeavesTheConsoleClearWithTheCursorOff) {
  GivenDriverFile({FreeformSection(kForeignSectionGuid, std::vector<uint8_t>(24, 1))});
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = SystemTable()->con_out;
  console->output_string(console, const_cast<CHAR16*>(u"POST"));
  console->enable_cursor(console, true);

  EXPECT_EQ(StartEngine(), EFI_NOT_FOUND);
  EXPECT_FALSE(firmware().console().Shows(u"POST"));
  EXPECT_FALSE(console->mode->cursor_visible);
}

struct FailureCase {
  const char* what;
  bool with_setup_data;
  bool config_routing;
  void (*corrupt)(std::vector<uint8_t>&);
  EFI_STATUS status;
};

void EmptyVariableList(std::vector<uint8_t>& setup_data) {
  const uint32_t list =
      reinterpret_cast<const SETUP_DATA*>(setup_data.data())->variable_list_offset;
  std::memset(setup_data.data() + list, 0, sizeof(uint32_t));
}

void PageListPastTheEnd(std::vector<uint8_t>& setup_data) {
  const auto end = static_cast<uint32_t>(setup_data.size());
  std::memcpy(setup_data.data() + offsetof(SETUP_DATA, page_list_offset), &end, 4);
}

class EntryFailure : public EngineTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  FakeFirmware::OPTIONS FirmwareOptions() const override {
    FakeFirmware::OPTIONS options;
    options.config_routing = GetParam().config_routing;
    return options;
  }
};

TEST_P(EntryFailure, FailsWithItsStatusAndLeavesNothingBehind) {
  const FailureCase& c = GetParam();
  std::vector<std::vector<uint8_t>> sections = {
      FreeformSection(kForeignSectionGuid, std::vector<uint8_t>(24, 1))};
  if (c.with_setup_data) {
    std::vector<uint8_t> setup_data = BuiltSetupData();
    if (c.corrupt != nullptr) c.corrupt(setup_data);
    sections.push_back(SetupDataSection(setup_data));
  }
  GivenDriverFile(sections);
  GivenDriverStrings(kEnglish);

  EXPECT_EQ(StartEngine(), c.status);
  ExpectNothingLeftBehind();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryFailure,
    ::testing::Values(
        FailureCase{"NoSetupDataSection", false, true, nullptr, EFI_NOT_FOUND},
        FailureCase{"NoConfigRouting", true, false, nullptr, EFI_NOT_FOUND},
        FailureCase{"EmptyVariableList", true, true, EmptyVariableList, EFI_VOLUME_CORRUPTED},
        FailureCase{"PageListPastTheEnd", true, true, PageListPastTheEnd, EFI_VOLUME_CORRUPTED}),
    [](const auto& info) { return std::string(info.param.what); });

// Every allocation of the entry in turn fails; whatever the entry then does, a failed load
// leaves nothing behind, and another driver's form browser is back in place.
class AllocationFailure : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(AllocationFailure, AFailedLoadLeavesNothingBehind) {
  FOREIGN_FORM_BROWSER foreign;
  ASSERT_EQ(InstallForeignFormBrowser(BootServices(), &foreign), EFI_SUCCESS);
  GivenBuiltDriverFile();
  GivenDriverStrings(kEnglish);
  const uint64_t mark = firmware().pool().Mark();
  firmware().pool().FailNthAllocation(GetParam());

  const EFI_STATUS status = StartEngine();
  if (status == EFI_SUCCESS) {
    EXPECT_GE(firmware().pool().AllocationCount() - mark, 1u);
    return;
  }
  EXPECT_EQ(gSetupTables.base, nullptr);
  EXPECT_TRUE(firmware().hii_database().Lists().empty());
  EXPECT_TRUE(firmware().protocols().HandlesWith(kPostManagerProtocolGuid).empty());
  EXPECT_TRUE(firmware().protocols().HandlesWith(kBootLogoStatusProtocolGuid).empty());
  const std::vector<EFI_HANDLE> browsers =
      firmware().protocols().HandlesWith(kFormBrowser2ProtocolGuid);
  ASSERT_EQ(browsers.size(), 1u);
  void* interface = nullptr;
  BootServices()->handle_protocol(browsers[0], &kFormBrowser2ProtocolGuid, &interface);
  EXPECT_EQ(interface, &foreign.protocol);
  EXPECT_TRUE(LeakedEvents().empty());
  EXPECT_TRUE(firmware().pool().LiveBlocks(mark).empty());
}

INSTANTIATE_TEST_SUITE_P(EachAllocation, AllocationFailure, ::testing::Range(1, 10));

}  // namespace

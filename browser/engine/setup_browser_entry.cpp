#include "browser/engine/setup_browser_entry.h"

#include "browser/engine/control_callbacks.h"
#include "browser/engine/form_browser.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/string_display_width.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/hii_language.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "browser/text/screen_buffer.h"
#include "browser/variables/variable_cache.h"
#include "uefi/simple_text.h"

EFI_HANDLE gEngineProtocolHandle = nullptr;

namespace {

// A form browser that another driver had installed, taken away at entry.
struct REMOVED_FORM_BROWSER {
  EFI_HANDLE handle;  // null when the form browser was the last protocol on its handle
  void* interface;
};
REMOVED_FORM_BROWSER gRemovedFormBrowser = {};

UINTN ProtocolCount(EFI_HANDLE handle) {
  EFI_GUID** protocols = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBootServices->protocols_per_handle(handle, &protocols, &count))) return 0;
  gBootServices->free_pool(protocols);
  return count;
}

void RegisterOwnStrings() {
  EFI_HII_PACKAGE_LIST_HEADER* package_list = nullptr;
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  if (EFI_ERROR(gBootServices->open_protocol(gImageHandle, &kHiiPackageListProtocolGuid,
                                             reinterpret_cast<void**>(&package_list), gImageHandle,
                                             nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL)) ||
      EFI_ERROR(gBootServices->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&database))) ||
      EFI_ERROR(database->new_package_list(database, package_list, nullptr, &gEngineHiiHandle))) {
    // The engine runs without strings of its own.
    gEngineHiiHandle = nullptr;
  }
}

void RemoveOwnStrings() {
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  if (gEngineHiiHandle != nullptr &&
      !EFI_ERROR(gBootServices->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr,
                                                reinterpret_cast<void**>(&database)))) {
    database->remove_package_list(database, gEngineHiiHandle);
  }
  gEngineHiiHandle = nullptr;
}

void SetToken(uint16_t& token, uint16_t value) {
  if (token != value) token = value;
}

// The text-mode page screen shows the driver's own title, version and third line.
void ForceScreenStringTokens() {
  SETUP_SCREEN_STRINGS* strings = gSetupTables.screen_strings;
  SetToken(strings->title_token, kStrScreenTitle);
  SetToken(strings->version_token, kStrVersionLine);
  SetToken(strings->third_line_token, kStrScreenSubtitle);
}

// The default of HOOK_DRIVER_ENTRY: POST's text geometry.
void PostTextGeometry() { gPostServices->init_text_geometry(); }

struct INSTALLED_PROTOCOL {
  const EFI_GUID* guid;
  const void* interface;
  bool installed;
};

// POST's two interfaces are taken from its table as the entry installs them.
INSTALLED_PROTOCOL gInstalledProtocols[] = {
    {&kPostManagerProtocolGuid, nullptr, false},
    {&kFormBrowser2ProtocolGuid, &gFormBrowser2Interface, false},
    {&kBootLogoStatusProtocolGuid, nullptr, false},
};
constexpr size_t kPostManagerProtocol = 0;
constexpr size_t kBootLogoStatusProtocol = 2;

void UninstallProtocols() {
  for (INSTALLED_PROTOCOL& protocol : gInstalledProtocols) {
    if (protocol.installed &&
        !EFI_ERROR(gBootServices->uninstall_protocol_interface(
            gEngineProtocolHandle, protocol.guid, const_cast<void*>(protocol.interface)))) {
      protocol.installed = false;
    }
  }
  gEngineProtocolHandle = nullptr;
  // The form browser that was there before this driver comes back.
  if (gRemovedFormBrowser.interface != nullptr) {
    EFI_HANDLE handle = gRemovedFormBrowser.handle;
    gBootServices->install_protocol_interface(&handle, &kFormBrowser2ProtocolGuid,
                                              EFI_NATIVE_INTERFACE, gRemovedFormBrowser.interface);
    gRemovedFormBrowser = {};
  }
}

bool Install(INSTALLED_PROTOCOL& protocol) {
  if (protocol.interface == nullptr) return false;
  protocol.installed = !EFI_ERROR(gBootServices->install_protocol_interface(
      &gEngineProtocolHandle, protocol.guid, EFI_NATIVE_INTERFACE,
      const_cast<void*>(protocol.interface)));
  return protocol.installed;
}

// All three on one new handle; the form browser replaces one that another driver installed.
// Without the POST-manager protocol nothing else is installed, and the driver still goes on to
// watch the consoles; the other two are best effort.
void InstallProtocols() {
  gInstalledProtocols[kPostManagerProtocol].interface = gPostServices->post_manager;
  gInstalledProtocols[kBootLogoStatusProtocol].interface = gPostServices->boot_logo_status;
  if (!Install(gInstalledProtocols[kPostManagerProtocol])) return;
  RemoveFormBrowserProtocol(nullptr);
  for (size_t i = kPostManagerProtocol + 1; i < std::size(gInstalledProtocols); ++i) {
    Install(gInstalledProtocols[i]);
  }
}

// Undoes the steps of an entry that fails, latest first.
class EntryRollback {
 public:
  ~EntryRollback() {
    if (done_) return;
    UninstallProtocols();
    if (post_entered_) gPostServices->release();
    if (setup_data_loaded_) {
      SetupBrowserCleanup(EFI_SUCCESS);
      UnloadSetupData();
    }
    FreeScreenBuffers();
    ReleasePlatformLanguage();
    RemoveOwnStrings();
  }

  void SetupDataLoaded() { setup_data_loaded_ = true; }
  void PostEntered() { post_entered_ = true; }
  EFI_STATUS Succeed() {
    done_ = true;
    return EFI_SUCCESS;
  }

 private:
  bool setup_data_loaded_ = false;
  bool post_entered_ = false;
  bool done_ = false;
};

}  // namespace

EFI_STATUS SetupBrowserEntry(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  KeepFirmwareServices(image_handle, system_table);
  EntryRollback rollback;
  RegisterOwnStrings();

  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;
  status = InitScreenBuffers();
  if (EFI_ERROR(status)) return status;
  status = LoadSetupData(gImageHandle);
  if (EFI_ERROR(status)) return SetupBrowserCleanup(status);
  rollback.SetupDataLoaded();
  status = SetSetupDataPointers();
  if (EFI_ERROR(status)) return status;
  ForceScreenStringTokens();
  status = BuildVariableCache(nullptr);
  if (EFI_ERROR(status)) return status;

  rollback.PostEntered();
  CallHook(HOOK_DRIVER_ENTRY, HookEntry<PostTextGeometry>);
  gPostServices->enter_driver_loaded();

  InstallProtocols();
  status = gPostServices->register_console_notifications();
  if (EFI_ERROR(status)) return status;
  return rollback.Succeed();
}

EFI_STATUS SetupBrowserCleanup(EFI_STATUS status) {
  CloseRefreshEvents();
  SendFormOpenClose(kCallbackFormClose);
  FreeVariableCache();
  ReleaseFormTables();
  FreeGlyphWidthCache();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console =
      gSystemTable != nullptr ? gSystemTable->con_out : nullptr;
  if (console != nullptr) {
    console->reset(console, false);
    console->clear_screen(console);
    console->enable_cursor(console, false);
  }
  return status;
}

void RemoveFormBrowserProtocol(EFI_HANDLE) {
  UINTN size = 0;
  if (gBootServices->locate_handle(ByProtocol, &kFormBrowser2ProtocolGuid, nullptr, &size,
                                   nullptr) != EFI_BUFFER_TOO_SMALL ||
      size < sizeof(EFI_HANDLE)) {
    return;
  }
  const PoolPtr<EFI_HANDLE> handles(AllocatePool<EFI_HANDLE>(size));
  void* interface = nullptr;
  if (handles == nullptr ||
      EFI_ERROR(gBootServices->locate_handle(ByProtocol, &kFormBrowser2ProtocolGuid, nullptr, &size,
                                             handles.get())) ||
      EFI_ERROR(gBootServices->locate_protocol(&kFormBrowser2ProtocolGuid, nullptr, &interface))) {
    return;
  }
  // A handle goes away with its last protocol, so a failed load can only put the form browser
  // back on its own handle when that handle carries something else too.
  const EFI_HANDLE handle = handles.get()[0];
  const bool handle_survives = ProtocolCount(handle) > 1;
  if (EFI_ERROR(gBootServices->uninstall_protocol_interface(handle, &kFormBrowser2ProtocolGuid,
                                                            interface))) {
    return;
  }
  gRemovedFormBrowser = {handle_survives ? handle : nullptr, interface};
}

#include "tests/frontend/tools/tool_screen.h"

#include <fstream>
#include <iterator>

#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "uefi/global_variable.h"
#include "uefi/hii_database.h"

namespace {

// Passes without a key before the script calls the tool stuck.
constexpr int kIdlePassesAllowed = 2000;
constexpr uint32_t kStoredAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// The script is reached from the key-code protocol's read, which knows no test.
struct SCRIPT {
  std::vector<TOOL_KEY> keys;
  std::vector<std::vector<std::u16string>> seen;
  KEY_CODE_READ_KEY read_key = nullptr;
  GuiStage* stage = nullptr;
  int idle = 0;
  bool stuck = false;
  bool key_taken = false;
};
SCRIPT gScript;

EFI_STATUS EFIAPI ReadScriptedKey(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key) {
  const EFI_STATUS status = gScript.read_key(self, key);
  // A pass reads on until nothing is pending: the next key waits for the next pass, which shows
  // what the last one did.
  if (status != EFI_NOT_READY || gScript.key_taken) {
    gScript.key_taken = status != EFI_NOT_READY;
    return status;
  }
  KEY_CODE_RECORD next = {};
  if (!gScript.keys.empty()) {
    gScript.idle = 0;
    next.scan_code = gScript.keys.front().scan;
    next.unicode_char = gScript.keys.front().character;
    gScript.keys.erase(gScript.keys.begin());
    gScript.seen.push_back(gScript.stage->ShownTexts());
  } else if (++gScript.idle > kIdlePassesAllowed) {
    gScript.stuck = true;
    const bool escape = gScript.idle % 2 == 0;
    next.scan_code = escape ? SCAN_ESC : SCAN_NULL;
    next.unicode_char = escape ? 0 : CHAR_CARRIAGE_RETURN;
  } else {
    return status;
  }
  gScript.stage->key_code().Press(next);
  return status;
}

}  // namespace

bool ToolScreen::Start(FakeFirmware* firmware) {
  if (!stage_.Start(firmware)) return false;
  firmware->variables().Put(u"PlatformLang", kGlobalVariableGuid, kStoredAttributes,
                            {'e', 'n', '-', 'U', 'S', 0});
  std::ifstream file(FOYER_DRIVER_STRINGS, std::ios::binary);
  strings_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  EFI_BOOT_SERVICES* boot_services = firmware->SystemTable()->boot_services;
  if (strings_.empty() ||
      EFI_ERROR(boot_services->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&database))) ||
      EFI_ERROR(database->new_package_list(
          database, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(strings_.data()), nullptr,
          &gEngineHiiHandle))) {
    return false;
  }
  LoadPlatformLanguages();
  InstallFrontEndCalls();
  BuildConfirmDialog();
  gScript = {};
  gScript.stage = &stage_;
  KEY_CODE_PROTOCOL* protocol = stage_.key_code().Protocol();
  gScript.read_key = protocol->read_key;
  protocol->read_key = &ReadScriptedKey;
  return true;
}

void ToolScreen::Stop() {
  if (gConfirmDialog != nullptr) DestroyNodeWidgets(gConfirmDialog);
  FreePlatformLanguages();
  RemoveFrontEndCalls();
  gScript = {};
}

void ToolScreen::Script(std::vector<TOOL_KEY> keys) { gScript.keys = std::move(keys); }

bool ToolScreen::KeysLeft() const { return !gScript.keys.empty(); }

namespace {

bool Shows(const std::vector<std::u16string>& screen, const std::u16string& text) {
  for (const std::u16string& shown : screen) {
    if (shown.find(text) != std::u16string::npos) return true;
  }
  return false;
}

}  // namespace

bool ToolScreen::Saw(const std::u16string& text) const { return SawTogether({text}); }

bool ToolScreen::SawTogether(const std::vector<std::u16string>& texts) const {
  for (const std::vector<std::u16string>& screen : gScript.seen) {
    bool all = true;
    for (const std::u16string& text : texts) all = all && Shows(screen, text);
    if (all) return true;
  }
  return false;
}

void ToolScreen::Forget() {
  gScript.seen.clear();
  gScript.stuck = false;
}

bool ToolScreen::Stuck() const { return gScript.stuck; }

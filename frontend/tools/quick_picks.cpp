#include "frontend/tools/quick_picks.h"

#include <algorithm>
#include <cstring>

#include "browser/engine/condition_lookup.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "uefi/system_table.h"

std::vector<QPICK_ENTRY> gQuickPicks;
bool gQuickPicksChanged = true;

namespace {

// A built-in favourite: the prompt token of the control and the form id of its page.
struct DEFAULT_QUICK_PICK {
  uint16_t prompt_token;
  uint16_t form_id;
};
constexpr DEFAULT_QUICK_PICK kDefaultQuickPicks[] = {
    {1943, 10009}, {1985, 10009}, {1807, 10009}, {1811, 10009}, {1810, 10009}, {1814, 10009},
    {1817, 10009}, {1906, 10009}, {195, 10038},  {499, 10010},  {2822, 10010}, {39, 10015},
    {2274, 10015}, {37, 10082},   {1742, 10082}, {1188, 10015},
};

// Whether a stored list was looked for in this boot, and what was found.
enum StoredListState : uint8_t {
  kStoredListUntested = 0,
  kStoredListAbsent = 1,
  kStoredListPresent = 2,
};
StoredListState gStoredListState = kStoredListUntested;
bool gRestoringDefaults = false;
bool gLoaded = false;

constexpr uint32_t kClearedAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t kListAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void WriteCleared(uint8_t value) {
  gRuntimeServices->set_variable(const_cast<CHAR16*>(kQuickPicksClearedVariable),
                                 const_cast<EFI_GUID*>(&kQuickPicksVariableGuid),
                                 kClearedAttributes, sizeof(value), &value);
}

bool StoredListExists() {
  UINTN size = 0;
  const EFI_STATUS status = gRuntimeServices->get_variable(
      const_cast<CHAR16*>(kQuickPicksVariable), const_cast<EFI_GUID*>(&kQuickPicksVariableGuid),
      nullptr, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL;
}

CONTROL_RECORD* ControlAt(const PAGE_RECORD& page, UINTN index) {
  return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                           page.ControlOffsets()[index]);
}

bool IsNeverShown(const CONTROL_RECORD* control) {
  const VARIABLE_KEYED_RECORD* list = nullptr;
  return GetConditionVariable(control, &list) == kDynamicTemplateValue;
}

// The pages that the defaults are looked for on.
bool TakesDefaults(const PAGE_RECORD* page) {
  if (page->hii_handle == kFormSetAbsent || page->control_count == 0) return false;
  if (page->form_id == kFormHidden || page->form_id == kFormGroup) return false;
  if (page->form_id == kFormOnePage && !gShowFormOnePage) {
    const EFI_GUID* guid = PageFormSetGuid(page);
    if (guid != nullptr && std::memcmp(guid, &kOnePageFormSetGuid, sizeof(EFI_GUID)) == 0) {
      return false;
    }
  }
  return true;
}

bool IsDefault(const PAGE_RECORD& page, const CONTROL_RECORD& control) {
  for (const DEFAULT_QUICK_PICK& row : kDefaultQuickPicks) {
    if (row.form_id == page.form_id && row.prompt_token == control.prompt_token) return true;
  }
  return false;
}

bool Contains(const QPICK_ENTRY& entry) {
  return std::any_of(gQuickPicks.begin(), gQuickPicks.end(), [&](const QPICK_ENTRY& other) {
    return std::memcmp(&other, &entry, sizeof(entry)) == 0;
  });
}

}  // namespace

QPICK_ENTRY QuickPickOf(const PAGE_RECORD& page, const CONTROL_RECORD& control) {
  const FOCUS_KEYS keys = ControlFocusKeys(&control);
  return {keys.first, keys.second, page.form_id};
}

void AddDefaultQuickPicks() {
  if (gStoredListState == kStoredListPresent && !gRestoringDefaults) return;
  if (gStoredListState == kStoredListUntested) {
    if (StoredListExists()) {
      gStoredListState = kStoredListPresent;
      if (!gRestoringDefaults) return;
    } else {
      gStoredListState = kStoredListAbsent;
      gQuickPicks.clear();
    }
  }
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 0; GetPageRecord(index, &page) == EFI_SUCCESS; ++index) {
    if (!TakesDefaults(page)) continue;
    for (UINTN i = 0; i < page->control_count; ++i) {
      if (gQuickPicks.size() >= kDefaultQuickPicksLimit) return;
      const CONTROL_RECORD* control = ControlAt(*page, i);
      if (IsNeverShown(control) || !IsDefault(*page, *control)) continue;
      const QPICK_ENTRY entry = QuickPickOf(*page, *control);
      if (!Contains(entry)) gQuickPicks.push_back(entry);
    }
  }
  gQuickPicksChanged = true;
}

void LoadQuickPicks() {
  if (!gLoaded) {
    gLoaded = true;
    UINTN size = 0;
    void* stored = ReadNvramVariable(kQuickPicksVariable, &kQuickPicksVariableGuid, nullptr, &size);
    if (stored != nullptr) {
      // A stored list replaces whatever the defaults put in; a partial entry at the end is cut.
      gQuickPicks.assign(size / sizeof(QPICK_ENTRY), {});
      // A list shorter than one entry leaves none, and no buffer to copy into.
      if (!gQuickPicks.empty()) {
        std::memcpy(gQuickPicks.data(), stored, gQuickPicks.size() * sizeof(QPICK_ENTRY));
      }
      FreePoolBuffer(stored);
    }
  }
  gQuickPicksChanged = true;
}

// The tree-map window is not built yet: F3 leaves the pages as they are.
void OpenQuickPicks() {}

bool AddQuickPickEntry(const QPICK_ENTRY& entry) {
  if (Contains(entry)) return false;
  gQuickPicks.push_back(entry);
  gQuickPicksChanged = true;
  WriteCleared(0);
  return true;
}

bool RemoveQuickPickEntry(const QPICK_ENTRY& entry) {
  const auto found = std::find_if(
      gQuickPicks.begin(), gQuickPicks.end(),
      [&](const QPICK_ENTRY& other) { return std::memcmp(&other, &entry, sizeof(entry)) == 0; });
  if (found == gQuickPicks.end()) return false;
  gQuickPicks.erase(found);
  gQuickPicksChanged = true;
  return true;
}

void DeleteAllQuickPickEntries() {
  WriteCleared(1);
  gQuickPicks.clear();
  gQuickPicksChanged = true;
}

void RecoverDefaultQuickPickEntries() {
  DeleteAllQuickPickEntries();
  gRestoringDefaults = true;
  AddDefaultQuickPicks();
  gRestoringDefaults = false;
  gQuickPicksChanged = true;
  WriteCleared(0);
}

bool FindQuickPickControl(const QPICK_ENTRY& entry, PAGE_RECORD** page_out,
                          CONTROL_RECORD** control_out) {
  PAGE_RECORD* page = FindPageRecord(entry.form_id);
  if (page == nullptr) return false;
  for (UINTN i = 0; i < page->control_count; ++i) {
    CONTROL_RECORD* control = ControlAt(*page, i);
    const FOCUS_KEYS keys = ControlFocusKeys(control);
    if (keys.first != entry.first_key || keys.second != entry.second_key) continue;
    if (IsNeverShown(control)) return false;
    *page_out = page;
    *control_out = control;
    return true;
  }
  return false;
}

EFI_STATUS SaveQuickPicks() {
  if (!gLoaded) return EFI_SUCCESS;
  return gRuntimeServices->set_variable(
      const_cast<CHAR16*>(kQuickPicksVariable), const_cast<EFI_GUID*>(&kQuickPicksVariableGuid),
      kListAttributes, gQuickPicks.size() * sizeof(QPICK_ENTRY), gQuickPicks.data());
}

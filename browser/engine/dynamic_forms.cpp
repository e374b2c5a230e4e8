#include "browser/engine/dynamic_forms.h"

#include <cstring>

#include "browser/engine/form_table_builders.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/removed_page_reuse.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/variables/page_value_services.h"

RE_ADD_STATE gReAddState = {};
PAGE_NODE_DROP_LIST gWithdrawnPages = {};

namespace {

constexpr UINTN kDropListStep = 8;

PAGE_RECORD* PageAt(UINTN index) {
  PAGE_RECORD* page = nullptr;
  return EFI_ERROR(GetPageRecord(index, &page)) ? nullptr : page;
}

CONTROL_RECORD* ControlOf(const PAGE_RECORD& page, UINTN i) {
  return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page.ControlOffsets()[i]);
}

UINTN PageCount() { return gSetupTables.page_list != nullptr ? gSetupTables.page_list->count : 0; }

void ListNodeToDrop(ITEM_NODE* node) {
  PAGE_NODE_DROP_LIST& list = gWithdrawnPages;
  if (list.count == list.capacity) {
    const UINTN grown = list.capacity + kDropListStep;
    auto* nodes = static_cast<ITEM_NODE**>(
        ReallocPool(list.nodes, list.capacity * sizeof(ITEM_NODE*), grown * sizeof(ITEM_NODE*)));
    if (nodes == nullptr) return;
    list.nodes = nodes;
    list.capacity = grown;
  }
  list.nodes[list.count++] = node;
}

// Closes the refresh event of a control that goes; its copy stays, cut off from the package, so
// that a refresh already queued for it finds nothing to read.
void RetireRefreshEvents(const CONTROL_RECORD& control) {
  for (UINTN i = 0; i < gRefreshEventCount; ++i) {
    REFRESH_EVENT_ENTRY& entry = gRefreshEvents[i];
    CONTROL_RECORD* copy = entry.control;
    if (copy == nullptr || copy->hii_handle != control.hii_handle ||
        copy->question_opcode != control.question_opcode ||
        copy->condition_opcode != control.condition_opcode) {
      continue;
    }
    if (entry.event != nullptr && !EFI_ERROR(gBootServices->close_event(entry.event))) {
      entry.event = nullptr;
    }
    copy->hii_handle = kFormSetAbsent;
    copy->question_opcode = 0;
    copy->condition_opcode = 0;
  }
}

void RetireControl(CONTROL_RECORD* control, uint32_t offset, bool withdraw) {
  if (withdraw) NoteFreedControl(offset);
  if ((control->flags & kControlRefreshGroup) != 0) RetireRefreshEvents(*control);
  control->hii_handle = kFormSetAbsent;
  control->question_opcode = 0;
  control->condition_opcode = 0;
}

// Every page and control of the handle lets go of its package copy, which may then be freed.
void RetirePages(EFI_HII_HANDLE handle, bool withdraw) {
  const auto owner = reinterpret_cast<uint64_t>(handle);
  if (withdraw) ForgetFreedControls();
  for (UINTN index = 0; index < PageCount(); ++index) {
    PAGE_RECORD* page = PageAt(index);
    if (page == nullptr) continue;
    if (index == 0) {
      // Page 0 lists the form set with a submenu record of its own.
      for (UINTN i = 0; i < page->control_count; ++i) {
        CONTROL_RECORD* control = ControlOf(*page, i);
        if (control->hii_handle == owner)
          RetireControl(control, page->ControlOffsets()[i], withdraw);
      }
      continue;
    }
    if (page->hii_handle != owner) continue;
    for (UINTN i = 0; i < page->control_count; ++i) {
      RetireControl(ControlOf(*page, i), page->ControlOffsets()[i], withdraw);
    }
    if (!withdraw) continue;
    ITEM_NODE* node = gFrontEndServices->find_page_node(index);
    uint64_t node_handle = 0;
    uint16_t node_form = 0;
    if (node != nullptr && gFrontEndServices->get_page_node_form(node, &node_handle, &node_form) &&
        node_handle == owner && node_form == page->form_id) {
      ListNodeToDrop(node);
    }
    if (index == gCurrentPageIndex) {
      gReAddState.shown_page_withdrawn = true;
      gReAddState.shown_handle = owner;
      gReAddState.shown_form_id = page->form_id;
    }
    page->hii_handle = kFormSetWithdrawn;
  }
}

// The working tables back into the builders, which the merge left in place with the same layout.
void ReopenTableBuilders() {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  std::memcpy(b.controls.data, gSetupTables.control_area, b.controls.used);
  for (UINTN index = 0; index < PageCount() && index < BuilderPageCount(); ++index) {
    const PAGE_RECORD* page = PageAt(index);
    std::memcpy(BuilderPage(index), page, PAGE_RECORD::SizeFor(page->control_count));
  }
  for (UINTN slot = 0; slot < VariableCount() && slot < BuilderVariableCount(); ++slot) {
    std::memcpy(BuilderVariable(slot), GetVariableRecord(slot), sizeof(VARIABLE_RECORD));
  }
}

EFI_STATUS ReparseDynamicPages(FORMSET_ENTRY* entry) {
  ReopenTableBuilders();
  const EFI_STATUS parsed = ParseFormSet(entry);
  const EFI_STATUS merged = MergeFormTableBuilders();
  if (!EFI_ERROR(merged)) gFrontEndServices->rebind_page_nodes(gSetupTables.page_list);
  return EFI_ERROR(merged) ? merged : parsed;
}

void Reparse(FORMSET_ENTRY* entry, bool counts) {
  const UINTN previous = VariableCount();
  GetFormSetClass(entry);
  entry->parsed = false;
  const EFI_STATUS status = ReparseDynamicPages(entry);
  GrowVariableCache(entry->handle, previous);
  if (status == EFI_SUCCESS && counts) ++gFormRegistration.dynamic_count;
  WriteDynamicPageCount();
}

}  // namespace

bool IsPageNodeListedToDrop(const ITEM_NODE* node) {
  for (UINTN i = 0; i < gWithdrawnPages.count; ++i) {
    if (gWithdrawnPages.nodes[i] == node) return true;
  }
  return false;
}

void AddDynamicPackage(EFI_HII_HANDLE handle, uint8_t* package, UINTN size) {
  if (!gFormRegistration.registered) {
    FreeFormsPackageCopy(&package);
    return;
  }
  if (package == nullptr) package = FindFormSetInPackageList(handle, &size);
  if (package == nullptr) return;
  FORM_REGISTRATION& r = gFormRegistration;
  auto* entries =
      static_cast<FORMSET_ENTRY*>(ReallocPool(r.entries, r.entry_count * sizeof(FORMSET_ENTRY),
                                              (r.entry_count + 1) * sizeof(FORMSET_ENTRY)));
  if (entries == nullptr) {
    FreeFormsPackageCopy(&package);
    return;
  }
  r.entries = entries;
  FORMSET_ENTRY& entry = r.entries[r.entry_count++];
  entry = {};
  entry.package = package;
  entry.handle = handle;
  entry.size = size;
  Reparse(&entry, true);
}

EFI_STATUS UpdateDynamicPackage(EFI_HII_HANDLE handle, uint8_t* package, UINTN size) {
  FORMSET_ENTRY* entry = FindFormSetEntry(handle);
  if (entry == nullptr || package == nullptr) {
    FreeFormsPackageCopy(&package);
    return EFI_NOT_FOUND;
  }
  // A form set that was withdrawn counts again; one that changed in place was counted before.
  const bool withdrawn = entry->package == nullptr;
  if (!withdrawn) RetirePages(handle, false);
  FreeFormsPackageCopy(&entry->package);
  entry->package = package;
  entry->size = size;
  Reparse(entry, withdrawn);
  return EFI_SUCCESS;
}

void RemoveDynamicPackage(EFI_HII_HANDLE handle) {
  FORMSET_ENTRY* entry = FindFormSetEntry(handle);
  if (!gFormRegistration.registered || entry == nullptr) return;
  RetirePages(handle, true);
  if (gFormRegistration.dynamic_count != 0) {
    --gFormRegistration.dynamic_count;
    WriteDynamicPageCount();
  }
  FreeFormsPackageCopy(&entry->package);
  entry->form_class = 0;
  entry->form_subclass = 0;
  entry->size = 0;
  entry->parsed = false;
}

EFI_STATUS RefreshAfterCallback() {
  if (!gFormRegistration.registered || gSetupTables.page_list == nullptr) return EFI_UNSUPPORTED;
  if (gReAddState.active && gReAddState.handle != nullptr) {
    GrowVariableCache(gReAddState.handle, VariableCount());
    gReAddState.handle = nullptr;
    gReAddState.active = false;
  }
  ForgetFreedControls();
  for (UINTN index = 0; index < PageCount(); ++index) {
    PAGE_RECORD* page = PageAt(index);
    if (page != nullptr && page->hii_handle == kFormSetWithdrawn) page->hii_handle = kFormSetAbsent;
  }
  return EFI_SUCCESS;
}

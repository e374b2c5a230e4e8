#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/cross_form_references.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/forms_package_check.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/package_notifications.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/variables/page_value_services.h"
#include "browser/variables/variable_cache.h"
#include "platform/byte_reader.h"
#include "uefi/board_contract.h"

FORM_REGISTRATION gFormRegistration = {};

namespace {

constexpr UINTN kRefLength = sizeof(EFI_IFR_REF);
constexpr UINTN kEnginePackageBase = 27;
constexpr size_t kEnginePackageGuidOffset = 6;
constexpr uint32_t kDynamicPageCountAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint16_t kDroppedPage = 0xFFFF;
constexpr UINTN kPageZeroFillerAt = 7;
constexpr EFI_HII_DATABASE_NOTIFY_TYPE kNotifyTypes[] = {EFI_HII_DATABASE_NOTIFY_NEW_PACK,
                                                         EFI_HII_DATABASE_NOTIFY_REMOVE_PACK,
                                                         EFI_HII_DATABASE_NOTIFY_ADD_PACK};

// Setup-data pages that the board lists on page 0 as submenus of their own.
struct PROMOTED_PAGE {
  EFI_GUID formset;
  uint16_t form_id;
};
constexpr PROMOTED_PAGE kPromotedPages[] = {
    {kSetupFormSetGuid, 10003}, {kSetupFormSetGuid, 10004}, {kSetupFormSetGuid, 10009},
    {kSetupFormSetGuid, 10010}, {kSetupFormSetGuid, 10013}, {kSetupFormSetGuid, 10015},
    {kSetupFormSetGuid, 10017}, {kSetupFormSetGuid, 10018},
};

const SETUP_DATA& Header() { return *reinterpret_cast<const SETUP_DATA*>(gSetupTables.base); }

UINTN SetupDataPageCount() { return gSetupTables.built_page_list->count; }

const PAGE_RECORD* SetupDataPage(UINTN index) {
  return reinterpret_cast<const PAGE_RECORD*>(gSetupTables.base +
                                              gSetupTables.built_page_list->Offsets()[index]);
}

const CONTROL_RECORD* SetupDataControl(uint32_t offset) {
  return reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area + offset);
}

UINTN SetupDataFormSetCount() { return gSetupTables.built_formset_list->count; }

const FORMSET_GUID_ENTRY* SetupDataFormSet(UINTN index) {
  const OFFSET_LIST* list = gSetupTables.built_formset_list;
  if (index >= list->count) return nullptr;
  return reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                     list->Offsets()[index]);
}

// IFR opcodes are byte-packed: the GUID is copied out, never referenced in place.
EFI_GUID FormSetGuidOf(const FORMSET_ENTRY& entry) {
  EFI_GUID guid;
  std::memcpy(&guid,
              entry.package + sizeof(EFI_HII_PACKAGE_HEADER) + offsetof(EFI_IFR_FORM_SET, guid),
              sizeof(guid));
  return guid;
}

const uint8_t* FormSetOpcode(const FORMSET_ENTRY& entry) {
  return entry.package + sizeof(EFI_HII_PACKAGE_HEADER);
}

uint32_t PackageLength(const uint8_t* package) {
  EFI_HII_PACKAGE_HEADER header = {};
  std::memcpy(&header, package, sizeof(header));
  return header.length;
}

// True when the form set holds a form (or form map) with this id.
bool HoldsForm(const FORMSET_ENTRY& entry, uint16_t form_id) {
  const uint8_t* end = entry.package + PackageLength(entry.package);
  for (const uint8_t* op = FormSetOpcode(entry); op < end; op = IfrNext(op)) {
    const uint8_t code = IfrOpCode(op);
    if ((code == EFI_IFR_FORM_OP || code == EFI_IFR_FORM_MAP_OP) &&
        IfrU16(op, sizeof(EFI_IFR_OP_HEADER)) == form_id) {
      return true;
    }
  }
  return false;
}

// The index of the live entry that holds the setup-data page's form, or entry_count.
UINTN FindFormSetOfPage(const FORMSET_GUID_ENTRY& formset, uint16_t form_id) {
  for (UINTN i = 0; i < gFormRegistration.entry_count; ++i) {
    const FORMSET_ENTRY& entry = gFormRegistration.entries[i];
    if (entry.package == nullptr || !(FormSetGuidOf(entry) == formset.guid) ||
        entry.form_class != formset.form_class || entry.form_subclass != formset.form_subclass) {
      continue;
    }
    if (HoldsForm(entry, form_id)) return i;
  }
  return gFormRegistration.entry_count;
}

EFI_STATUS CollectFormHandles() {
  EFI_HII_HANDLE* handles = nullptr;
  UINTN count = 0;
  PoolPtr<EFI_HII_HANDLE> listed;
  if (gSendFormRequest.active) {
    handles = gSendFormHandles;
    count = gSendFormHandleCount;
  } else {
    UINTN size = 0;
    EFI_STATUS status = gHiiDatabase->list_package_lists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL,
                                                         nullptr, &size, nullptr);
    if (status == EFI_NOT_FOUND) return EFI_SUCCESS;
    if (status != EFI_BUFFER_TOO_SMALL) return status;
    listed.reset(static_cast<EFI_HII_HANDLE*>(AllocZeroedBuffer(size)));
    if (listed == nullptr) return EFI_OUT_OF_RESOURCES;
    status = gHiiDatabase->list_package_lists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, nullptr,
                                              &size, listed.get());
    if (EFI_ERROR(status)) return status;
    handles = listed.get();
    count = size / sizeof(EFI_HII_HANDLE);
  }
  gFormRegistration.entries =
      static_cast<FORMSET_ENTRY*>(AllocZeroedBuffer((count + 1) * sizeof(FORMSET_ENTRY)));
  if (gFormRegistration.entries == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < count; ++i) {
    UINTN size = 0;
    uint8_t* package = FindFormSetInPackageList(handles[i], &size);
    if (package == nullptr) continue;
    FORMSET_ENTRY& entry = gFormRegistration.entries[gFormRegistration.entry_count++];
    entry.package = package;
    entry.handle = handles[i];
    entry.size = size;
    GetFormSetClass(&entry);
  }
  return EFI_SUCCESS;
}

// The engine's buffer of references: a forms-package header and a form-set opcode's room, then
// one reference per listed setup-data page and one per promoted page.
EFI_STATUS MakeEnginePackage() {
  const UINTN size = kEnginePackageBase + 2 * kRefLength * SetupDataPageCount();
  auto* package = static_cast<uint8_t*>(AllocZeroedBuffer(size));
  if (package == nullptr) return EFI_OUT_OF_RESOURCES;
  AddIfrArea(package, size);
  std::memcpy(package + kEnginePackageGuidOffset, &Header().formset_guid, sizeof(EFI_GUID));
  FORMSET_ENTRY& own = gFormRegistration.setup_data_entry;
  own = {};
  own.package = package;
  own.handle = gFormRegistration.entry_count != 0 ? gFormRegistration.entries[0].handle : nullptr;
  own.parsed = true;
  gFormRegistration.engine_package_size = size;
  gFormRegistration.engine_package_used = kEnginePackageBase;
  return EFI_SUCCESS;
}

// Writes a 15-byte reference into the engine's buffer; its offset in the buffer, or 0.
UINTN AddEngineReference(uint16_t prompt, uint16_t help, uint16_t form_id) {
  FORM_REGISTRATION& r = gFormRegistration;
  if (r.engine_package_used + kRefLength > r.engine_package_size) return 0;
  EFI_IFR_REF ref = {};
  ref.header.op_code = EFI_IFR_REF_OP;
  ref.header.length_and_scope = kRefLength;
  ref.question.header.prompt = prompt;
  ref.question.header.help = help;
  ref.form_id = form_id;
  const UINTN at = r.engine_package_used;
  std::memcpy(r.setup_data_entry.package + at, &ref, sizeof(ref));
  r.engine_package_used += kRefLength;
  return at;
}

// A pointer stored in the setup data as an offset into `base` of `size` bytes; null outside.
uint64_t Rebase(uint64_t offset, const uint8_t* base, UINTN size) {
  if (offset == 0 || offset >= size) return 0;
  return reinterpret_cast<uint64_t>(base + offset);
}

// References of the setup-data pages whose form set is live, by their positions in the engine's
// buffer: page 0's controls that name such a position lead to the live form set.
struct LISTED_REFERENCE {
  UINTN position;
  EFI_HII_HANDLE handle;
};

EFI_STATUS CopyPageZero(const LISTED_REFERENCE* listed, UINTN listed_count) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  const PAGE_RECORD* source = SetupDataPage(0);
  PAGE_RECORD header = *source;
  header.hii_handle = kFormSetAbsent;
  header.control_count = 0;
  b.page_zero.used = 0;
  EFI_STATUS status = AppendTableBuffer(&b.page_zero, &header, sizeof(header), sizeof(header));
  const FORMSET_ENTRY& own = gFormRegistration.setup_data_entry;
  for (UINTN i = 0; i < source->control_count && !EFI_ERROR(status); ++i) {
    const uint32_t offset = source->ControlOffsets()[i];
    UINTN copied = 0;  // page 0's form-set entries share the filler at offset 0
    if (offset != 0) {
      const CONTROL_RECORD* control = SetupDataControl(offset);
      const PoolPtr<CONTROL_RECORD> copy(
          static_cast<CONTROL_RECORD*>(AllocatePoolBuffer(control->Size())));
      if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
      std::memcpy(copy.get(), control, control->Size());
      const uint64_t position = control->question_opcode;
      copy->question_opcode = 0;
      copy->condition_opcode = 0;
      for (UINTN j = 0; j < listed_count; ++j) {
        if (listed[j].position != position) continue;
        copy->question_opcode =
            Rebase(position, own.package, gFormRegistration.engine_package_size);
        copy->hii_handle = reinterpret_cast<uint64_t>(listed[j].handle);
      }
      status = AddControlRecord(copy.get(), control->Size(), &copied);
    }
    if (!EFI_ERROR(status)) status = AppendTableEntry(&b.page_zero, static_cast<uint32_t>(copied));
  }
  return status;
}

bool IsPromoted(const FORMSET_GUID_ENTRY* formset, uint16_t form_id) {
  if (formset == nullptr) return false;
  for (const PROMOTED_PAGE& row : kPromotedPages) {
    if (row.formset == formset->guid && row.form_id == form_id) return true;
  }
  return false;
}

EFI_STATUS PromoteOnPageZero(const PAGE_RECORD& page, UINTN page_index) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  EFI_STATUS status = AppendTableEntry(&b.page_zero, 0);
  if (!EFI_ERROR(status) && b.page_zero_formset_entries == kPageZeroFillerAt) {
    status = AppendTableEntry(&b.page_zero, 0);
  }
  CONTROL_RECORD submenu = {};
  submenu.hii_handle = page.hii_handle;
  submenu.control_type = kControlSubmenu;
  submenu.target_page_index = static_cast<uint16_t>(page_index);
  submenu.flags = kControlParsed;
  const UINTN at = AddEngineReference(page.title_token, 0, page.form_id);
  submenu.question_opcode =
      at == 0 ? 0 : reinterpret_cast<uint64_t>(gFormRegistration.setup_data_entry.package + at);
  UINTN offset = 0;
  if (!EFI_ERROR(status)) status = AddControlRecord(&submenu, sizeof(submenu), &offset);
  if (!EFI_ERROR(status)) status = AppendTableEntry(&b.page_zero, static_cast<uint32_t>(offset));
  if (!EFI_ERROR(status)) ++b.page_zero_formset_entries;
  return status;
}

// Copies one setup-data page, bound to the live entry (or to none), into the page builder. The
// controls of a page that page 0 lists through its form set lose the mark of a parsed record.
EFI_STATUS CopySetupDataPage(const PAGE_RECORD& source, FORMSET_ENTRY* live, bool listed) {
  TABLE_BUFFER page = {};
  PAGE_RECORD header = source;
  header.control_count = 0;
  header.hii_handle = live != nullptr ? reinterpret_cast<uint64_t>(live->handle) : kFormSetAbsent;
  header.page_id = static_cast<uint16_t>(BuilderPageCount());
  EFI_STATUS status = AppendTableBuffer(&page, &header, sizeof(header), sizeof(header));
  for (UINTN i = 0; i < source.control_count && !EFI_ERROR(status); ++i) {
    const CONTROL_RECORD* control = SetupDataControl(source.ControlOffsets()[i]);
    CONTROL_RECORD* copy = static_cast<CONTROL_RECORD*>(AllocatePoolBuffer(control->Size()));
    if (copy == nullptr) {
      status = EFI_OUT_OF_RESOURCES;
      break;
    }
    std::memcpy(copy, control, control->Size());
    copy->page_index = header.page_id;
    if (listed) copy->flags &= ~kControlParsed;
    if (live != nullptr) {
      const UINTN length = PackageLength(live->package);
      copy->hii_handle = reinterpret_cast<uint64_t>(live->handle);
      copy->question_opcode = Rebase(control->question_opcode, live->package, length);
      copy->condition_opcode = Rebase(control->condition_opcode, live->package, length);
      BindBuiltControl(copy, live->package + length);
      VARIABLE_RECORD* variable = BuilderVariable(copy->variable_slot);
      if (variable != nullptr && variable->hii_handle == 0) variable->hii_handle = copy->hii_handle;
    } else {
      // Without its form set the page has no IFR to lead to.
      copy->question_opcode = 0;
      copy->condition_opcode = 0;
    }
    UINTN offset = 0;
    status = AddControlRecord(copy, copy->Size(), &offset);
    FreePoolBuffer(copy);
    if (!EFI_ERROR(status)) status = AppendTableEntry(&page, static_cast<uint32_t>(offset));
  }
  if (!EFI_ERROR(status)) {
    status = AddPageRecord(reinterpret_cast<PAGE_RECORD*>(page.data), page.used);
  }
  FreeTableBuffer(&page);
  return status;
}

// After pages were dropped, the kept setup-data pages and their controls take their new indices.
void RenumberSetupDataPages(const uint16_t* new_index, UINTN count) {
  auto renumber = [&](uint16_t index) -> uint16_t {
    if (index == kNoTargetPage || index >= count) return index;
    return new_index[index] == kDroppedPage ? 0 : new_index[index];
  };
  for (UINTN old = 1; old < count; ++old) {
    if (new_index[old] == kDroppedPage) continue;
    PAGE_RECORD* page = BuilderPage(new_index[old]);
    page->parent_page = renumber(page->parent_page);
    for (UINTN i = 0; i < page->control_count; ++i) {
      CONTROL_RECORD* control = BuilderControl(page->ControlOffsets()[i]);
      control->target_page_index = renumber(control->target_page_index);
    }
  }
}

// A setup-data form set whose live package differs from the one the build saw is parsed again.
bool IsOutdated(const PAGE_RECORD& page, const FORMSET_ENTRY& live) {
  const FORMSET_GUID_ENTRY* formset = SetupDataFormSet(page.formset_index);
  if (page.formset_index == 0 || formset == nullptr || !(formset->guid == FormSetGuidOf(live)) ||
      formset->form_class != live.form_class || formset->form_subclass != live.form_subclass) {
    return false;
  }
  const PACKAGE_LENGTH_ENTRY* lengths = gSetupTables.package_lengths;
  const UINTN entries = static_cast<UINTN>(gSetupTables.package_lengths_end - lengths);
  const UINTN index = page.formset_index - 1;
  const uint32_t recorded = index < entries ? lengths[index].package_length : 0;
  return recorded != PackageLength(live.package);
}

EFI_STATUS CopySetupDataTables() {
  EFI_STATUS status = EFI_SUCCESS;
  const UINTN variables = gSetupTables.built_variable_list->count;
  for (UINTN slot = 0; slot < variables && !EFI_ERROR(status); ++slot) {
    const OFFSET_LIST* list = gSetupTables.built_variable_list;
    status = AddVariableRecord(reinterpret_cast<const VARIABLE_RECORD*>(
        reinterpret_cast<const uint8_t*>(list) + list->Offsets()[slot]));
  }
  for (UINTN i = 1; i < SetupDataFormSetCount() && !EFI_ERROR(status); ++i) {
    status = AddFormSetGuidEntry(SetupDataFormSet(i));
  }
  if (EFI_ERROR(status)) return status;
  const UINTN pages = SetupDataPageCount();
  FreeAndNull(&gSetupDataFormSetGuids);
  gSetupDataFormSetGuids = static_cast<EFI_GUID*>(AllocZeroedBuffer(pages * sizeof(EFI_GUID)));
  if (gSetupDataFormSetGuids == nullptr) return EFI_OUT_OF_RESOURCES;
  gSetupDataFormSetGuidCount = pages;
  for (UINTN i = 0; i < pages; ++i) {
    const FORMSET_GUID_ENTRY* formset = SetupDataFormSet(SetupDataPage(i)->formset_index);
    if (formset != nullptr) gSetupDataFormSetGuids[i] = formset->guid;
  }
  return EFI_SUCCESS;
}

EFI_STATUS BuildFromSetupData() {
  const UINTN pages = SetupDataPageCount();
  PoolPtr<LISTED_REFERENCE> listed(
      static_cast<LISTED_REFERENCE*>(AllocZeroedBuffer((pages + 1) * sizeof(LISTED_REFERENCE))));
  PoolPtr<uint16_t> new_index(static_cast<uint16_t*>(AllocZeroedBuffer(pages * sizeof(uint16_t))));
  PoolPtr<bool> page_listed(static_cast<bool*>(AllocZeroedBuffer(pages * sizeof(bool))));
  if (listed == nullptr || new_index == nullptr || page_listed == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN listed_count = 0;
  UINTN parentless = 0;
  for (UINTN i = 1; i < pages; ++i) {
    const PAGE_RECORD* page = SetupDataPage(i);
    if (page->parent_page != 0) continue;
    ++parentless;
    const FORMSET_GUID_ENTRY* formset = SetupDataFormSet(page->formset_index);
    if (formset == nullptr) continue;
    const UINTN live = FindFormSetOfPage(*formset, page->form_id);
    if (live == gFormRegistration.entry_count) continue;
    page_listed.get()[i] = true;
    const uint8_t* formset_op = FormSetOpcode(gFormRegistration.entries[live]);
    const UINTN at =
        AddEngineReference(IfrU16(formset_op, offsetof(EFI_IFR_FORM_SET, form_set_title)),
                           IfrU16(formset_op, offsetof(EFI_IFR_FORM_SET, help)), page->form_id);
    if (at != 0) listed.get()[listed_count++] = {at, gFormRegistration.entries[live].handle};
  }
  EFI_STATUS status = CopySetupDataTables();
  if (!EFI_ERROR(status)) status = CopyPageZero(listed.get(), listed_count);
  gFormTableBuilders.page_zero_formset_entries = parentless;
  for (UINTN i = 1; i < pages && !EFI_ERROR(status); ++i) {
    const PAGE_RECORD* page = SetupDataPage(i);
    const FORMSET_GUID_ENTRY* formset = SetupDataFormSet(page->formset_index);
    const UINTN found = formset == nullptr ? gFormRegistration.entry_count
                                           : FindFormSetOfPage(*formset, page->form_id);
    FORMSET_ENTRY* live =
        found == gFormRegistration.entry_count ? nullptr : &gFormRegistration.entries[found];
    if (live != nullptr && IsOutdated(*page, *live)) {
      new_index.get()[i] = kDroppedPage;
      if (!live->parsed) ParseFormSet(live);
      continue;
    }
    if (live != nullptr) live->parsed = true;
    const UINTN index = BuilderPageCount();
    new_index.get()[i] = static_cast<uint16_t>(index);
    status = CopySetupDataPage(*page, live, page_listed.get()[i]);
    if (!EFI_ERROR(status) && IsPromoted(formset, page->form_id)) {
      status = PromoteOnPageZero(*BuilderPage(index), index);
    }
  }
  if (!EFI_ERROR(status)) RenumberSetupDataPages(new_index.get(), pages);
  return status;
}

EFI_STATUS RegisterNotifications() {
  for (UINTN i = 0; i < std::size(kNotifyTypes); ++i) {
    const EFI_STATUS status = gHiiDatabase->register_package_notify(
        gHiiDatabase, EFI_HII_PACKAGE_FORMS, nullptr, PackageNotifyCallback, kNotifyTypes[i],
        &gFormRegistration.notify_handles[i]);
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

void ResolveAllReferences() {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  for (UINTN index = 0; index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page))) continue;
    for (UINTN i = 0; i < page->control_count; ++i) {
      auto* control =
          reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page->ControlOffsets()[i]);
      // Page 0's form-set entries and records without IFR refer to nothing.
      if (control->question_opcode == 0) continue;
      ResolveCrossFormReferences(page, control);
    }
  }
}

}  // namespace

uint8_t* FindFormSetInPackageList(EFI_HII_HANDLE handle, UINTN* size) {
  *size = 0;
  UINTN needed = 0;
  EFI_STATUS status = gHiiDatabase->export_package_lists(gHiiDatabase, handle, &needed, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || needed < sizeof(EFI_HII_PACKAGE_LIST_HEADER)) {
    return nullptr;
  }
  const PoolPtr<uint8_t> list(static_cast<uint8_t*>(AllocZeroedBuffer(needed)));
  if (list == nullptr) return nullptr;
  status = gHiiDatabase->export_package_lists(
      gHiiDatabase, handle, &needed, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(list.get()));
  if (EFI_ERROR(status)) return nullptr;
  ByteReader reader(ByteSpan(list.get(), needed));
  reader.Skip(sizeof(EFI_GUID));
  const uint32_t list_length = reader.Le32();
  if (reader.Failed() || list_length > needed) return nullptr;
  ByteReader packages(ByteSpan(list.get(), list_length));
  packages.Skip(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  while (!packages.Failed() && !packages.AtEnd()) {
    const size_t start = packages.Position();
    const uint32_t length = packages.Le24();
    const uint8_t type = packages.Le8();
    if (packages.Failed() || type == EFI_HII_PACKAGE_END ||
        length < sizeof(EFI_HII_PACKAGE_HEADER)) {
      return nullptr;
    }
    packages.Skip(length - sizeof(EFI_HII_PACKAGE_HEADER));
    if (packages.Failed()) return nullptr;
    if (type != EFI_HII_PACKAGE_FORMS) continue;
    const ByteSpan forms(list.get() + start, length);
    // A malformed package is left out: nothing of it is ever walked.
    if (length <= sizeof(EFI_HII_PACKAGE_HEADER) ||
        forms[sizeof(EFI_HII_PACKAGE_HEADER)] != EFI_IFR_FORM_SET_OP ||
        !IsValidFormsPackage(forms)) {
      return nullptr;
    }
    auto* copy = static_cast<uint8_t*>(AllocatePoolBuffer(length));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, forms.data(), length);
    AddIfrArea(copy, length);
    *size = needed;
    return copy;
  }
  return nullptr;
}

void FreeFormsPackageCopy(uint8_t** package) {
  ForgetIfrArea(*package);
  FreeAndNull(package);
}

void GetFormSetClass(FORMSET_ENTRY* entry) {
  entry->form_class = 0;
  entry->form_subclass = 0;
  const uint8_t* end = entry->package + PackageLength(entry->package);
  UINTN depth = 0;
  for (const uint8_t* op = FormSetOpcode(*entry); op < end; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_END_OP) {
      if (depth == 0 || --depth == 0) return;
      continue;
    }
    if (IfrOpensScope(op)) ++depth;
    if (IfrOpCode(op) != EFI_IFR_GUID_OP || depth != 1) continue;
    const uint8_t extension = IfrU8(op, kIfrExtendOpCodeOffset);
    if (extension == kIfrExtendClass) entry->form_class = IfrU16(op, kIfrExtendValueOffset);
    if (extension == kIfrExtendSubclass) {
      entry->form_subclass = IfrU16(op, kIfrExtendValueOffset);
      return;
    }
  }
}

FORMSET_ENTRY* FindFormSetEntry(EFI_HII_HANDLE handle) {
  for (UINTN i = 0; i < gFormRegistration.entry_count; ++i) {
    if (gFormRegistration.entries[i].handle == handle) return &gFormRegistration.entries[i];
  }
  return nullptr;
}

void WriteDynamicPageCount() {
  uint64_t count = gFormRegistration.dynamic_count;
  gRuntimeServices->set_variable(const_cast<CHAR16*>(u"DynamicPageCount"),
                                 const_cast<EFI_GUID*>(&kDynamicPageCountGuid),
                                 kDynamicPageCountAttributes, sizeof(count), &count);
  RefreshCacheEntry(kDynamicPageCountSlot);
}

namespace {

// The form sets brought variables of their own: every cache gets an empty entry for each, which
// is loaded from its store when it is first read.
void ResizeCachesToVariables() {
  const UINTN count = VariableCount();
  if (gVariableCache != nullptr && GrowCache(&gVariableCache, gVariableCacheCount, count)) {
    gVariableCacheCount = count;
  }
  if (gStandardDefaultsCache == nullptr || gManufacturingDefaultsCache == nullptr ||
      count <= gDefaultsCacheCount) {
    return;
  }
  if (GrowCache(&gStandardDefaultsCache, gDefaultsCacheCount, count) &&
      GrowCache(&gManufacturingDefaultsCache, gDefaultsCacheCount, count)) {
    gDefaultsCacheCount = count;
  }
}

}  // namespace

EFI_STATUS RegisterFormsPackages() {
  if (gSetupTables.base == nullptr) return EFI_NOT_READY;
  ReleaseFormTables();
  EFI_STATUS status = RegisterNotifications();
  if (!EFI_ERROR(status)) status = ResetFormTableBuilders();
  if (!EFI_ERROR(status)) status = CollectFormHandles();
  if (!EFI_ERROR(status)) status = MakeEnginePackage();
  if (EFI_ERROR(status)) return status;
  gFormRegistration.registered = true;
  status = BuildFromSetupData();
  if (EFI_ERROR(status)) return status;
  for (UINTN i = 0; i < gFormRegistration.entry_count; ++i) {
    FORMSET_ENTRY& entry = gFormRegistration.entries[i];
    if (entry.parsed || entry.package == nullptr) continue;
    if (ParseFormSet(&entry) == EFI_SUCCESS) ++gFormRegistration.dynamic_count;
  }
  WriteDynamicPageCount();
  status = MergeFormTableBuilders();
  if (EFI_ERROR(status)) return status;
  ResizeCachesToVariables();
  ResolveAllReferences();
  return EFI_SUCCESS;
}

void ReleaseFormTables() {
  DiscardPackageNotifications();
  for (EFI_HANDLE& handle : gFormRegistration.notify_handles) {
    if (handle != nullptr && gHiiDatabase != nullptr) {
      gHiiDatabase->unregister_package_notify(gHiiDatabase, handle);
    }
    handle = nullptr;
  }
  // Controls and their refresh events point into the package copies: they go first.
  CloseRefreshEvents();
  for (UINTN i = 0; i < gFormRegistration.entry_count; ++i) {
    FreeFormsPackageCopy(&gFormRegistration.entries[i].package);
  }
  FreeAndNull(&gFormRegistration.entries);
  FreeFormsPackageCopy(&gFormRegistration.setup_data_entry.package);
  gFormRegistration = {};
  gSetupTables.page_base = gSetupTables.base;
  gSetupTables.page_list = gSetupTables.built_page_list;
  gSetupTables.variable_list = gSetupTables.built_variable_list;
  gSetupTables.formset_list = gSetupTables.built_formset_list;
  gSetupTables.first_formset = gSetupTables.built_first_formset;
  if (gSetupTables.base != nullptr) {
    gSetupTables.control_area = gSetupTables.base + Header().control_area_offset;
  }
  FreeMergedFormTables();
  FreeFormTableBuilders();
  FreeAndNull(&gSetupDataFormSetGuids);
  gSetupDataFormSetGuidCount = 0;
}

void SendFormOpenClose(UINTN kind) {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  if (pages == nullptr || !gFormRegistration.registered) return;
  const bool was_allowed = gBrowserCallbackAllowed;
  gBrowserCallbackAllowed = true;
  for (UINTN index = 0; index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page))) continue;
    for (UINTN i = 0; i < page->control_count; ++i) {
      const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                    page->ControlOffsets()[i]);
      if ((control->flags & kControlInteractive) == 0 || control->hii_handle == kFormSetAbsent ||
          control->hii_handle == kFormSetWithdrawn) {
        continue;
      }
      SaveControlOldValue(nullptr);
      ProcessControlCallback(control, control->question_id, 0, kind);
    }
  }
  gBrowserCallbackAllowed = was_allowed;
}

#include "browser/engine/ifr_parse.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/engine_error.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/forms_package_check.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/removed_page_reuse.h"
#include "browser/engine/value_refresh.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"

namespace {

constexpr CHAR16 kSetupVariableName[] = u"Setup";
constexpr CHAR16 kSetupVariableNameLower[] = u"setup";
constexpr uint32_t kSetupVariableAttributes = 7;
constexpr CHAR16 kTooManyControls[] = u"Reached Zub Maximum supported Controls";
constexpr UINTN kPageFirstSize = 40;
constexpr UINTN kRefreshUnitsPerSecond = 5;
constexpr UINTN kRefreshLongInterval = 52;
constexpr UINTN kRefreshCountMax = 255;
constexpr UINTN kClockRefreshCount = 5;
constexpr UINTN kActionRefreshCount = 1;
constexpr UINTN kPageZeroFillerAt = 7;
constexpr size_t kRefTargetQuestionLength = 16;  // longer references name a target question
constexpr size_t kRefFormIdOffset = offsetof(EFI_IFR_REF, form_id);
constexpr size_t kRefQuestionIdOffset = offsetof(EFI_IFR_REF2, question_id);

// A growable pool array for the parser's own lists, whose sizes come from the package.
template <typename T>
class PoolList {
 public:
  PoolList() = default;
  PoolList(const PoolList&) = delete;
  PoolList& operator=(const PoolList&) = delete;
  ~PoolList() { FreeTableBuffer(&buffer_); }
  bool Append(const T& item) {
    return !EFI_ERROR(AppendTableBuffer(&buffer_, &item, sizeof(T), sizeof(T) * 16));
  }
  UINTN Size() const { return buffer_.used / sizeof(T); }
  void Truncate(UINTN size) {
    if (size < Size()) buffer_.used = size * sizeof(T);
  }
  T& operator[](UINTN i) { return reinterpret_cast<T*>(buffer_.data)[i]; }
  std::span<T> Span() { return {reinterpret_cast<T*>(buffer_.data), Size()}; }
  void Release() { FreeTableBuffer(&buffer_); }

 private:
  TABLE_BUFFER buffer_ = {};
};

struct VARSTORE_MAP_ENTRY {
  uint32_t store_id;
  uint16_t slot;
  EFI_HII_HANDLE handle;
};

// One form set's forms with their parents and page indices, built before its forms are parsed.
using FORM_REFERENCE_TABLE = PoolList<FORM_REFERENCE>;

// What lives only while one form set is parsed.
struct FORMSET_PARSE {
  EFI_HII_HANDLE handle;
  const uint8_t* end;
  EFI_GUID guid;
  EFI_STRING_ID title;
  bool driver_health;
  bool user_credential;
  uint16_t form_class;
  uint16_t form_subclass;
  const uint8_t* formset_condition;
  PoolList<VARSTORE_MAP_ENTRY> stores;
  FORM_REFERENCE_TABLE references;
  EFI_STATUS result;
};

// What lives while one form (or the nested conditions of one question) is walked.
struct FORM_WALK {
  FORMSET_PARSE* formset;
  TABLE_BUFFER* page;
  uint16_t page_index;
  bool standard_form_map;
  bool nested;               // walking a question's scope for its inconsistent-if or no-submit-if
  uint8_t nested_condition;  // the condition opcode that the nested walk makes records of
  EFI_QUESTION_ID nested_question;
  uint32_t nested_slot;
  bool locked;
  const uint8_t* condition_start;
  UINTN condition_depth;
  uint16_t nested_opcodes;
};

// What a question's scope gives its record.
struct QUESTION_SCAN {
  uint32_t slot;
  uint32_t flags;
  uint16_t width;
  bool width_declared;
  uint8_t default_count;
  uint16_t device_path_token;
  uint8_t standard[kIfrMaxOpcodeLength];
  uint8_t manufacturing[kIfrMaxOpcodeLength];
  PoolList<uint8_t> default_entries;  // {u16 id, value of `kIfrMaxOpcodeLength` bytes}
  bool has_refresh_group;
  EFI_GUID refresh_group;
  bool has_inconsistent_if;
  bool has_no_submit_if;
};
constexpr UINTN kDefaultEntryBytes = sizeof(uint16_t) + kIfrMaxOpcodeLength;

void WidenName(const uint8_t* ascii, CHAR16* name) {
  UINTN i = 0;
  for (; ascii[i] != 0 && i + 1 < kVariableNameCharacters; ++i) name[i] = ascii[i];
  name[i] = 0;
}

bool SameName(const CHAR16* a, const CHAR16* b) {
  for (UINTN i = 0; i < kVariableNameCharacters; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

void CopyName(CHAR16* to, const CHAR16* from) {
  UINTN i = 0;
  for (; from != nullptr && from[i] != 0 && i + 1 < kVariableNameCharacters; ++i) to[i] = from[i];
  to[i] = 0;
}

// ---- Variables ----------------------------------------------------------------------------------

bool FindFormSetSetupVariable(const EFI_GUID& guid, UINTN* slot) {
  for (UINTN i = 0; i < BuilderVariableCount(); ++i) {
    const VARIABLE_RECORD* record = BuilderVariable(i);
    if (record->guid == guid && (SameName(record->name, kSetupVariableName) ||
                                 SameName(record->name, kSetupVariableNameLower))) {
      *slot = i;
      return true;
    }
  }
  return false;
}

bool Takes(const VARIABLE_RECORD* record, UINTN slot, EFI_HII_HANDLE handle, uint16_t size) {
  if (IsPlainNvramVariable(slot, record)) return true;
  return record->hii_handle == 0 && record->size == size;
}

// The slot of the record that a store declaration takes over, or the count for a new record;
// *as_is when slot 0 is taken without change.
UINTN FindStoreRecord(uint8_t op_code, const VARIABLE_RECORD& store, EFI_HII_HANDLE handle,
                      bool* as_is) {
  const auto owner = reinterpret_cast<uint64_t>(handle);
  *as_is = false;
  for (UINTN slot = 0; slot < BuilderVariableCount(); ++slot) {
    const VARIABLE_RECORD* record = BuilderVariable(slot);
    if (!(record->guid == store.guid)) continue;
    if (op_code == EFI_IFR_VARSTORE_NAME_VALUE_OP) {
      // Only a name/value store of the same owner is taken over, never a buffer or EFI store.
      if ((record->flags & kVariableNameValueStore) != 0 && record->hii_handle == owner &&
          record->store_id == store.store_id) {
        return slot;
      }
      continue;
    }
    if (!SameName(record->name, store.name)) continue;
    if (record->hii_handle == owner) return slot;
    if (op_code == EFI_IFR_VARSTORE_EFI_OP && slot == 0) return slot;
    if (slot == 0) {
      *as_is = true;
      return slot;
    }
    if (Takes(record, slot, handle, store.size)) return slot;
  }
  return BuilderVariableCount();
}

EFI_STATUS AddVariableStore(FORMSET_PARSE& parse, const uint8_t* op) {
  VARIABLE_RECORD store = {};
  switch (IfrOpCode(op)) {
    case EFI_IFR_VARSTORE_OP:
      store.guid = IfrGuid(op, offsetof(EFI_IFR_VARSTORE, guid));
      store.store_id = IfrU16(op, offsetof(EFI_IFR_VARSTORE, var_store_id));
      store.size = IfrU16(op, offsetof(EFI_IFR_VARSTORE, size));
      WidenName(op + sizeof(EFI_IFR_VARSTORE), store.name);
      break;
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      store.guid = IfrGuid(op, offsetof(EFI_IFR_VARSTORE_NAME_VALUE, guid));
      store.store_id = IfrU16(op, offsetof(EFI_IFR_VARSTORE_NAME_VALUE, var_store_id));
      store.flags = kVariableNameValueStore;
      break;
    default:
      store.guid = IfrGuid(op, offsetof(EFI_IFR_VARSTORE_EFI, guid));
      store.store_id = IfrU16(op, offsetof(EFI_IFR_VARSTORE_EFI, var_store_id));
      store.attributes = IfrU32(op, offsetof(EFI_IFR_VARSTORE_EFI, attributes));
      store.size = IfrU16(op, offsetof(EFI_IFR_VARSTORE_EFI, size));
      store.flags = kVariablePlainNvram;
      WidenName(op + sizeof(EFI_IFR_VARSTORE_EFI), store.name);
      break;
  }
  store.hii_handle = reinterpret_cast<uint64_t>(parse.handle);
  bool as_is = false;
  UINTN slot = FindStoreRecord(IfrOpCode(op), store, parse.handle, &as_is);
  if (slot == BuilderVariableCount()) {
    const EFI_STATUS status = AddVariableRecord(&store);
    if (EFI_ERROR(status)) return status;
  } else if (!as_is) {
    VARIABLE_RECORD* record = BuilderVariable(slot);
    record->hii_handle = store.hii_handle;
    record->flags = store.flags;
    record->store_id = store.store_id;
    if (IfrOpCode(op) == EFI_IFR_VARSTORE_NAME_VALUE_OP) {
      record->name[0] = 0;
    } else {
      record->size = store.size;
    }
  }
  return parse.stores.Append({store.store_id, static_cast<uint16_t>(slot), parse.handle})
             ? EFI_SUCCESS
             : EFI_OUT_OF_RESOURCES;
}

// The slot of the record that holds a name/value question's own name, made when missing.
EFI_STATUS BindNameValueQuestion(UINTN store_slot, EFI_HII_HANDLE handle, const uint8_t* question,
                                 UINTN* slot) {
  *slot = store_slot;
  const PoolPtr<CHAR16> name(
      GetHiiString(handle, IfrU16(question, kIfrVarStoreInfoOffset), nullptr));
  if (name == nullptr) return EFI_SUCCESS;
  const auto size = static_cast<uint16_t>(GetStorageWidth(question));
  VARIABLE_RECORD* store = BuilderVariable(store_slot);
  if (store->name[0] == 0) {
    CopyName(store->name, name.get());
    store->size = size;
    return EFI_SUCCESS;
  }
  VARIABLE_RECORD named = *store;
  CopyName(named.name, name.get());
  for (UINTN i = 0; i < BuilderVariableCount(); ++i) {
    const VARIABLE_RECORD* record = BuilderVariable(i);
    if (record->guid == named.guid && (record->flags & kVariableNameValueStore) != 0 &&
        record->hii_handle == named.hii_handle && SameName(record->name, named.name)) {
      *slot = i;
      return EFI_SUCCESS;
    }
  }
  named.size = size;
  const EFI_STATUS status = AddVariableRecord(&named);
  if (!EFI_ERROR(status)) *slot = gFormTableBuilders.last_variable_slot;
  return status;
}

EFI_STATUS GetQuestionVariableSlot(FORMSET_PARSE& parse, const uint8_t* question, UINTN* slot) {
  const uint16_t store_id = IfrU16(question, kIfrVarStoreIdOffset);
  *slot = 0;
  for (UINTN i = 0; i < parse.stores.Size(); ++i) {
    if (parse.stores[i].store_id != store_id || parse.stores[i].handle != parse.handle) continue;
    *slot = parse.stores[i].slot;
    const VARIABLE_RECORD* record = BuilderVariable(*slot);
    if (record != nullptr && (record->flags & kVariableNameValueStore) != 0) {
      return BindNameValueQuestion(*slot, parse.handle, question, slot);
    }
    return EFI_SUCCESS;
  }
  return EFI_SUCCESS;
}

uint16_t GetFormSetGuidIndex(const EFI_GUID& guid, uint16_t form_class, uint16_t form_subclass,
                             EFI_STATUS* status) {
  for (UINTN i = 0; i < BuilderFormSetCount(); ++i) {
    const FORMSET_GUID_ENTRY* entry = BuilderFormSet(i);
    if (entry->guid == guid && entry->form_class == form_class &&
        entry->form_subclass == form_subclass) {
      return static_cast<uint16_t>(i);
    }
  }
  const auto index = static_cast<uint16_t>(BuilderFormSetCount());
  const FORMSET_GUID_ENTRY entry = {guid, form_class, form_subclass};
  *status = AddFormSetGuidEntry(&entry);
  return index;
}

// ---- Form references ----------------------------------------------------------------------------

FORM_REFERENCE* FindReference(FORMSET_PARSE& parse, uint16_t form_id) {
  for (UINTN i = 0; i < parse.references.Size(); ++i) {
    if (parse.references[i].form_id == form_id) return &parse.references[i];
  }
  return nullptr;
}

FORM_REFERENCE* FindReferenceOfPage(FORMSET_PARSE& parse, uint16_t page_index) {
  for (UINTN i = 0; i < parse.references.Size(); ++i) {
    if (parse.references[i].page_index == page_index && page_index != 0) {
      return &parse.references[i];
    }
  }
  return nullptr;
}

uint16_t GetPageIndexOfForm(FORMSET_PARSE& parse, uint16_t form_id) {
  const FORM_REFERENCE* reference = FindReference(parse, form_id);
  return reference == nullptr ? 0 : reference->page_index;
}

bool IsForm(uint8_t op_code) {
  return op_code == EFI_IFR_FORM_OP || op_code == EFI_IFR_FORM_MAP_OP;
}

bool ReferencesForm(const uint8_t* op) {
  return IfrOpCode(op) == EFI_IFR_REF_OP && IfrLength(op) >= sizeof(EFI_IFR_REF);
}

// Follows the parents from `reference`; a chain that comes back to a page already seen before
// it reaches the first form's page is cut there.
void CutParentCycle(FORMSET_PARSE& parse, FORM_REFERENCE* start, uint16_t first_page) {
  const UINTN limit = parse.references.Size();
  uint16_t page = start->parent_page;
  for (UINTN steps = 0; page != 0 && page != first_page; ++steps) {
    const FORM_REFERENCE* parent = FindReferenceOfPage(parse, page);
    if (parent == nullptr) return;
    if (steps > limit || parent == start) {
      start->parent_page = first_page;
      return;
    }
    page = parent->parent_page;
  }
}

EFI_STATUS BuildFormReferenceTable(FORMSET_PARSE& parse, const uint8_t* ifr, uint16_t first_page) {
  for (const uint8_t* op = ifr; op < parse.end; op = IfrNext(op)) {
    uint16_t form_id = 0;
    if (IsForm(IfrOpCode(op))) {
      form_id = IfrU16(op, offsetof(EFI_IFR_FORM, form_id));
    } else if (ReferencesForm(op)) {
      form_id = IfrU16(op, kRefFormIdOffset);
    } else {
      continue;
    }
    if (FindReference(parse, form_id) == nullptr && !parse.references.Append({form_id, 0, 0})) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  uint16_t next_page = first_page;
  uint16_t first_form = 0;
  bool first_seen = false;
  uint16_t holding_form = 0;
  for (const uint8_t* op = ifr; op < parse.end; op = IfrNext(op)) {
    if (IsForm(IfrOpCode(op))) {
      holding_form = IfrU16(op, offsetof(EFI_IFR_FORM, form_id));
      if (!first_seen) {
        first_form = holding_form;
        first_seen = true;
      }
      FORM_REFERENCE* reference = FindReference(parse, holding_form);
      if (reference->page_index == 0) reference->page_index = next_page++;
    } else if (ReferencesForm(op) && first_seen) {
      const uint16_t target = IfrU16(op, kRefFormIdOffset);
      if (target == first_form || target == holding_form) continue;
      FindReference(parse, target)->parent_page = FindReference(parse, holding_form)->page_index;
    }
  }
  for (UINTN i = 0; i < parse.references.Size(); ++i) {
    if (parse.references[i].parent_page != 0) {
      CutParentCycle(parse, &parse.references[i], first_page);
    }
  }
  return EFI_SUCCESS;
}

// ---- Refresh events -----------------------------------------------------------------------------

PoolList<CONTROL_RECORD*> gPendingRefreshes;

// A driver may signal its group from inside its own callback, while the engine is in the middle
// of a change: the notify only queues the control, once however often it is signalled, and the
// main loop reads it again between passes.
void EFIAPI RefreshEventNotify(EFI_EVENT event, void* context) {
  auto* control = static_cast<CONTROL_RECORD*>(context);
  for (UINTN i = 0; i < gPendingRefreshes.Size(); ++i) {
    if (gPendingRefreshes[i] == control) return;
  }
  gPendingRefreshes.Append(control);
}

EFI_STATUS CreateRefreshEvent(const CONTROL_RECORD* control, const EFI_GUID& group) {
  auto* copy = static_cast<CONTROL_RECORD*>(AllocatePoolBuffer(sizeof(CONTROL_RECORD)));
  if (copy == nullptr) return EFI_UNSUPPORTED;
  std::memcpy(copy, control, sizeof(*copy));
  EFI_EVENT event = nullptr;
  if (gBootServices == nullptr ||
      EFI_ERROR(gBootServices->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RefreshEventNotify,
                                               copy, &group, &event))) {
    FreePoolBuffer(copy);
    return EFI_UNSUPPORTED;
  }
  auto* grown = static_cast<REFRESH_EVENT_ENTRY*>(
      ReallocPool(gRefreshEvents, gRefreshEventCount * sizeof(REFRESH_EVENT_ENTRY),
                  (gRefreshEventCount + 1) * sizeof(REFRESH_EVENT_ENTRY)));
  if (grown == nullptr) {
    gBootServices->close_event(event);
    FreePoolBuffer(copy);
    return EFI_UNSUPPORTED;
  }
  gRefreshEvents = grown;
  gRefreshEvents[gRefreshEventCount++] = {event, copy};
  return EFI_SUCCESS;
}

// ---- Questions ----------------------------------------------------------------------------------

uint16_t ControlTypeOf(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_REF_OP:
      return kControlSubmenu;
    case EFI_IFR_TEXT_OP:
      return kControlText;
    case EFI_IFR_DATE_OP:
      return kControlDate;
    case EFI_IFR_TIME_OP:
      return kControlTime;
    case EFI_IFR_ONE_OF_OP:
      return kControlOneOf;
    case EFI_IFR_SUBTITLE_OP:
      return kControlSubtitle;
    case EFI_IFR_INCONSISTENT_IF_OP:
      return kControlInconsistentIf;
    case EFI_IFR_CHECKBOX_OP:
      return kControlCheckbox;
    case EFI_IFR_NUMERIC_OP:
      return kControlNumeric;
    case EFI_IFR_PASSWORD_OP:
      return kControlPassword;
    case EFI_IFR_ORDERED_LIST_OP:
      return kControlOrderedList;
    case EFI_IFR_STRING_OP:
      return kControlString;
    case EFI_IFR_NO_SUBMIT_IF_OP:
      return kControlNoSubmitIf;
    case EFI_IFR_ACTION_OP:
      return kControlAction;
    case EFI_IFR_RESET_BUTTON_OP:
      return kControlResetButton;
    case EFI_IFR_RULE_OP:
      return kControlRule;
    default:
      return kControlPlaceholder;
  }
}

bool MakesRecord(uint8_t op_code) {
  return op_code != EFI_IFR_INCONSISTENT_IF_OP && op_code != EFI_IFR_NO_SUBMIT_IF_OP &&
         ControlTypeOf(op_code) != kControlPlaceholder;
}

bool HasStatementHeader(uint8_t op_code) {
  return IsIfrQuestion(op_code) || op_code == EFI_IFR_TEXT_OP || op_code == EFI_IFR_SUBTITLE_OP;
}

uint32_t RefreshCount(UINTN units) {
  return static_cast<uint32_t>(units) << kControlRefreshCountShift;
}

// The control flags of an action whose enclosing suppress-if compares with the refresh value.
bool TestsActionRefresh(const uint8_t* condition) {
  if (condition == nullptr || IfrOpCode(condition) != EFI_IFR_SUPPRESS_IF_OP) return false;
  const uint8_t* test = IfrNext(condition);
  return IfrOpCode(test) == EFI_IFR_EQ_ID_VAL_OP &&
         IfrU16(test, offsetof(EFI_IFR_EQ_ID_VAL, value)) == kActionRefreshTestValue;
}

// Copies a default value of `width` bytes into `slot`, cut or zero-padded to the record's width
// when the record is written.
void StoreDefault(uint8_t* slot, const uint8_t* value, UINTN width) {
  std::memset(slot, 0, kIfrMaxOpcodeLength);
  std::memcpy(slot, value, width < kIfrMaxOpcodeLength ? width : kIfrMaxOpcodeLength);
}

EFI_STATUS ScanQuestionScope(FORM_WALK& walk, const uint8_t* question, QUESTION_SCAN* scan) {
  FORMSET_PARSE& parse = *walk.formset;
  const uint8_t op_code = IfrOpCode(question);
  uint8_t question_flags = 0;
  EFI_STATUS status = EFI_SUCCESS;
  UINTN slot = 0;
  switch (op_code) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_ORDERED_LIST_OP:
    case EFI_IFR_ACTION_OP:
      status = GetQuestionVariableSlot(parse, question, &slot);
      scan->slot = static_cast<uint32_t>(slot);
      question_flags = IfrU8(question, kIfrQuestionFlagsOffset);
      break;
    case EFI_IFR_REF_OP:
      question_flags = IfrU8(question, kIfrQuestionFlagsOffset);
      break;
    default:
      break;
  }
  if (EFI_ERROR(status)) return status;
  const uint8_t body = IfrU8(question, kIfrQuestionBodyOffset);
  switch (op_code) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      scan->width = static_cast<uint16_t>(1u << (body & EFI_IFR_NUMERIC_SIZE));
      scan->width_declared = true;
      break;
    case EFI_IFR_CHECKBOX_OP:
      scan->standard[0] = (body & EFI_IFR_CHECKBOX_DEFAULT) != 0;
      scan->manufacturing[0] = (body & EFI_IFR_CHECKBOX_DEFAULT_MFG) != 0;
      scan->width = 1;
      scan->width_declared = true;
      break;
    case EFI_IFR_ORDERED_LIST_OP:
      scan->width = body;
      scan->width_declared = true;
      break;
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
      if ((body & EFI_QF_DATE_STORAGE) == QF_DATE_STORAGE_TIME) {
        scan->flags |= RefreshCount(kClockRefreshCount);
      }
      break;
    case EFI_IFR_ACTION_OP:
      if (TestsActionRefresh(walk.condition_start))
        scan->flags |= RefreshCount(kActionRefreshCount);
      break;
    default:
      break;
  }

  const uint8_t* end = question + IfrScopeLength(question, parse.end);
  const bool scans = IsIfrQuestion(op_code) && IfrOpensScope(question);
  for (const uint8_t* op = IfrNext(question); scans && op < end; op = IfrNext(op)) {
    switch (IfrOpCode(op)) {
      case EFI_IFR_ONE_OF_OPTION_OP: {
        const uint8_t flags = IfrU8(op, offsetof(EFI_IFR_ONE_OF_OPTION, flags));
        uint8_t value[kIfrMaxOpcodeLength] = {};
        UINTN width = scan->width;
        ReadIfrValue(IfrU8(op, offsetof(EFI_IFR_ONE_OF_OPTION, type)), op + kIfrOptionValueOffset,
                     &width, value, sizeof(value), op);
        if ((flags & EFI_IFR_OPTION_DEFAULT) != 0) StoreDefault(scan->standard, value, width);
        if ((flags & EFI_IFR_OPTION_DEFAULT_MFG) != 0) {
          StoreDefault(scan->manufacturing, value, width);
        }
        break;
      }
      case EFI_IFR_DEFAULT_OP: {
        const uint8_t type = IfrU8(op, offsetof(EFI_IFR_DEFAULT, type));
        const uint16_t id = IfrU16(op, offsetof(EFI_IFR_DEFAULT, default_id));
        UINTN width = type == EFI_IFR_TYPE_BUFFER ? IfrLength(op) - kIfrDefaultValueOffset
                                                  : IfrTypeWidth(type);
        uint8_t value[kIfrMaxOpcodeLength] = {};
        if (IfrOpensScope(op) && type > EFI_IFR_TYPE_BUFFER) {
          scan->flags |= kControlDefaultByExpression;
        } else {
          ReadIfrValue(type, op + kIfrDefaultValueOffset, &width, value, sizeof(value), op);
          if (id == EFI_HII_DEFAULT_CLASS_STANDARD) StoreDefault(scan->standard, value, width);
          if (id == kManufacturingDefaultId) StoreDefault(scan->manufacturing, value, width);
        }
        if (width == 0 && type == EFI_IFR_TYPE_OTHER) scan->flags |= kControlDefaultByExpression;
        if (!scan->width_declared && width > scan->width)
          scan->width = static_cast<uint16_t>(width);
        uint8_t entry[kDefaultEntryBytes] = {};
        std::memcpy(entry, &id, sizeof(id));
        std::memcpy(entry + sizeof(id), value, sizeof(value));
        for (const uint8_t byte : entry) {
          if (!scan->default_entries.Append(byte)) return EFI_OUT_OF_RESOURCES;
        }
        ++scan->default_count;
        break;
      }
      case EFI_IFR_LOCKED_OP:
        question_flags |= EFI_IFR_FLAG_READ_ONLY;
        break;
      case EFI_IFR_REFRESH_OP: {
        // One-of and checkbox questions are never read again on a timer.
        if (op_code == EFI_IFR_ONE_OF_OP || op_code == EFI_IFR_CHECKBOX_OP) break;
        const UINTN interval = IfrU8(op, offsetof(EFI_IFR_REFRESH, refresh_interval));
        const UINTN units =
            interval >= kRefreshLongInterval ? kRefreshCountMax : interval * kRefreshUnitsPerSecond;
        scan->flags = (scan->flags & ~kControlRefreshCountMask) | RefreshCount(units);
        break;
      }
      case EFI_IFR_REFRESH_ID_OP:
        scan->refresh_group = IfrGuid(op, offsetof(EFI_IFR_REFRESH_ID, refresh_event_group_id));
        scan->has_refresh_group = true;
        scan->flags |= kControlRefreshGroup;
        break;
      case EFI_IFR_VARSTORE_DEVICE_OP:
        scan->device_path_token = IfrU16(op, offsetof(EFI_IFR_VARSTORE_DEVICE, device_path));
        break;
      case EFI_IFR_INCONSISTENT_IF_OP:
        if (!walk.nested) scan->has_inconsistent_if = true;
        break;
      case EFI_IFR_NO_SUBMIT_IF_OP:
        if (!walk.nested) scan->has_no_submit_if = true;
        break;
      default:
        break;
    }
  }

  if ((question_flags & EFI_IFR_FLAG_READ_ONLY) != 0) scan->flags |= kControlReadOnly;
  if ((question_flags & EFI_IFR_FLAG_CALLBACK) != 0) scan->flags |= kControlInteractive;
  if ((question_flags & EFI_IFR_FLAG_RESET_REQUIRED) != 0) scan->flags |= kControlResetRequired;
  VARIABLE_RECORD* variable = BuilderVariable(scan->slot);
  if (IsIfrQuestion(op_code) && op_code != EFI_IFR_REF_OP && variable != nullptr &&
      variable->flags != 0) {
    variable->varstore_info = IfrU16(question, kIfrVarStoreInfoOffset);
  }
  return EFI_SUCCESS;
}

// True when a question of a standard form map has a read, write or map expression.
bool HasStoreExpressions(const uint8_t* question, const uint8_t* end) {
  const uint8_t* scope_end = question + IfrScopeLength(question, end);
  for (const uint8_t* op = IfrNext(question); op < scope_end; op = IfrNext(op)) {
    const uint8_t op_code = IfrOpCode(op);
    if (op_code == EFI_IFR_MAP_OP || op_code == EFI_IFR_READ_OP || op_code == EFI_IFR_WRITE_OP) {
      return true;
    }
  }
  return false;
}

bool HasVendorCheckboxMark(const uint8_t* question, const uint8_t* end) {
  const uint8_t* scope_end = question + IfrScopeLength(question, end);
  for (const uint8_t* op = IfrNext(question); op < scope_end; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_GUID_OP &&
        IfrGuid(op, offsetof(EFI_IFR_GUID, guid)) == kVendorCheckboxGuid) {
      return true;
    }
  }
  return false;
}

UINTN ParseFormBody(FORM_WALK& walk, const uint8_t* start, EFI_STATUS* status);

// Makes the record of a statement, question, rule, nested condition or placeholder at `op`.
EFI_STATUS MakeControlRecord(FORM_WALK& walk, const uint8_t* op) {
  FORMSET_PARSE& parse = *walk.formset;
  const uint8_t op_code = IfrOpCode(op);
  const bool condition_record = walk.nested && op_code == walk.nested_condition;
  QUESTION_SCAN scan = {};
  if (!condition_record && op_code != EFI_IFR_RULE_OP) {
    const EFI_STATUS status = ScanQuestionScope(walk, op, &scan);
    if (EFI_ERROR(status)) return status;
  }
  const uint16_t width = scan.width;
  const UINTN size = CONTROL_RECORD::SizeFor(width, scan.default_count);
  const PoolPtr<CONTROL_RECORD> record(static_cast<CONTROL_RECORD*>(AllocZeroedBuffer(size)));
  if (record == nullptr) return EFI_OUT_OF_RESOURCES;

  record->hii_handle = reinterpret_cast<uint64_t>(parse.handle);
  record->variable_slot = condition_record ? walk.nested_slot : scan.slot;
  record->page_index = walk.page_index;
  record->target_page_index = kNoTargetPage;
  record->flags = kControlParsed | scan.flags;
  if (walk.locked) record->flags |= kControlReadOnly;
  record->nested_opcode_count = walk.nested_opcodes;
  record->value_width = width;
  record->default_width = width;
  record->device_path_token = scan.device_path_token;
  record->default_count = scan.default_count;
  record->condition_opcode = reinterpret_cast<uint64_t>(
      parse.formset_condition != nullptr ? parse.formset_condition : walk.condition_start);
  record->control_type = ControlTypeOf(op_code);
  if (condition_record) {
    record->question_id = walk.nested_question;
    record->condition_opcode = reinterpret_cast<uint64_t>(op);
  } else if (op_code == EFI_IFR_RULE_OP) {
    record->question_id = IfrU8(op, offsetof(EFI_IFR_RULE, rule_id));
    record->condition_opcode = reinterpret_cast<uint64_t>(op);
    record->question_opcode = reinterpret_cast<uint64_t>(op);
  } else {
    record->question_opcode = reinterpret_cast<uint64_t>(op);
  }
  if (HasStatementHeader(op_code)) {
    record->prompt_token = IfrU16(op, kIfrPromptOffset);
    record->help_token = IfrU16(op, kIfrHelpOffset);
  }
  if (IsIfrQuestion(op_code) && op_code != EFI_IFR_RESET_BUTTON_OP) {
    record->question_id = IfrU16(op, kIfrQuestionIdOffset);
  }
  if (op_code == EFI_IFR_REF_OP) {
    if (IfrLength(op) >= sizeof(EFI_IFR_REF)) {
      record->target_page_index = GetPageIndexOfForm(parse, IfrU16(op, kRefFormIdOffset));
    }
    if (IfrLength(op) > kRefTargetQuestionLength) {
      record->reference_question_id = IfrU16(op, kRefQuestionIdOffset);
    }
  }
  if (op_code == EFI_IFR_CHECKBOX_OP && HasVendorCheckboxMark(op, parse.end)) {
    record->control_type = kControlVendorCheckbox;
  }
  if (walk.standard_form_map && IfrOpensScope(op) && HasStoreExpressions(op, parse.end)) {
    record->flags |= kControlHasExpressions;
  }

  uint8_t* area = record->DefaultArea();
  std::memcpy(area, scan.manufacturing, width < kIfrMaxOpcodeLength ? width : kIfrMaxOpcodeLength);
  std::memcpy(area + width, scan.standard,
              width < kIfrMaxOpcodeLength ? width : kIfrMaxOpcodeLength);
  for (UINTN i = 0; i < scan.default_count; ++i) {
    uint8_t* entry = area + 2 * UINTN{width} + i * (UINTN{width} + sizeof(uint16_t));
    const uint8_t* scanned = &scan.default_entries[i * kDefaultEntryBytes];
    std::memcpy(entry, scanned, sizeof(uint16_t));
    std::memcpy(entry + sizeof(uint16_t), scanned + sizeof(uint16_t),
                width < kIfrMaxOpcodeLength ? width : kIfrMaxOpcodeLength);
  }

  if (scan.has_refresh_group) {
    const EFI_STATUS status = CreateRefreshEvent(record.get(), scan.refresh_group);
    if (EFI_ERROR(status)) return status;
  }
  UINTN offset = 0;
  EFI_STATUS status = AddControlRecord(record.get(), size, &offset);
  if (!EFI_ERROR(status)) status = AppendTableEntry(walk.page, static_cast<uint32_t>(offset));
  if (EFI_ERROR(status)) return status;

  // The conditions inside a question make records of their own, after the question's.
  for (const uint8_t nested : {EFI_IFR_INCONSISTENT_IF_OP, EFI_IFR_NO_SUBMIT_IF_OP}) {
    const bool found =
        nested == EFI_IFR_INCONSISTENT_IF_OP ? scan.has_inconsistent_if : scan.has_no_submit_if;
    if (!found) continue;
    FORM_WALK inner = walk;
    inner.nested = true;
    inner.nested_condition = nested;
    inner.nested_question = record->question_id;
    inner.nested_slot = record->variable_slot;
    inner.condition_start = nullptr;
    inner.condition_depth = 0;
    const uint8_t* saved_condition = parse.formset_condition;
    parse.formset_condition = nullptr;
    ParseFormBody(inner, IfrNext(op), &status);
    parse.formset_condition = saved_condition;
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

bool IsPlaceholder(uint8_t op_code) {
  return op_code == EFI_IFR_LOCKED_OP || op_code == EFI_IFR_MODAL_TAG_OP;
}

// Walks a form from its FORM opcode through the END that closes it, or (nested) the opcodes of
// a question's scope up to its END. Returns the bytes consumed.
UINTN ParseFormBody(FORM_WALK& walk, const uint8_t* start, EFI_STATUS* status) {
  const uint8_t* end = walk.formset->end;
  PoolList<uint8_t> scopes;  // the opcodes of the scopes open in this walk
  const uint8_t* op = start;
  while (op < end) {
    const uint8_t op_code = IfrOpCode(op);
    if (op_code == EFI_IFR_END_OP) {
      if (scopes.Size() == 0) break;  // the question's own END closes a nested walk
      const uint8_t closed = scopes[scopes.Size() - 1];
      scopes.Truncate(scopes.Size() - 1);
      if (IsIfrCondition(closed) && walk.condition_depth > 0 && --walk.condition_depth == 0) {
        walk.condition_start = nullptr;
      }
      op = IfrNext(op);
      if (!walk.nested && scopes.Size() == 0) break;  // the form's END
      continue;
    }
    if (IfrOpensScope(op) && !scopes.Append(op_code)) {
      *status = EFI_OUT_OF_RESOURCES;
      break;
    }
    const bool directly_in_form = !walk.nested && scopes.Size() == (IfrOpensScope(op) ? 2 : 1);
    const bool condition_record = walk.nested && op_code == walk.nested_condition;
    if (op_code == EFI_IFR_MODAL_TAG_OP && directly_in_form) {
      reinterpret_cast<PAGE_RECORD*>(walk.page->data)->flags |= kPageModal;
    }
    if (op_code == EFI_IFR_LOCKED_OP && directly_in_form) walk.locked = true;

    if (IsIfrCondition(op_code) && !condition_record) {
      if (walk.condition_depth++ == 0) walk.condition_start = op;
    } else if (op_code == EFI_IFR_VARSTORE_OP || op_code == EFI_IFR_VARSTORE_NAME_VALUE_OP ||
               op_code == EFI_IFR_VARSTORE_EFI_OP) {
      *status = AddVariableStore(*walk.formset, op);
      if (EFI_ERROR(*status)) break;
    } else if (condition_record ||
               (!walk.nested &&
                (MakesRecord(op_code) || (IsPlaceholder(op_code) && directly_in_form)))) {
      *status = MakeControlRecord(walk, op);
      if (EFI_ERROR(*status)) break;
      // A subtitle whose scope holds statements lets them be parsed as controls of their own.
      const bool skip = IfrOpensScope(op) && !(op_code == EFI_IFR_SUBTITLE_OP &&
                                               IfrOpCode(IfrNext(op)) != EFI_IFR_END_OP);
      if (skip) {
        // The END that closes the scope is found by walking, whatever its own length.
        const uint8_t* scope_end = op + IfrScopeLength(op, end);
        const uint8_t* closing = IfrNext(op);
        for (const uint8_t* nested = IfrNext(op); nested < scope_end; nested = IfrNext(nested)) {
          ++walk.nested_opcodes;
          closing = nested;
        }
        op = closing;  // the walk itself handles the END, so the scopes stay balanced
        continue;
      }
    }
    op = IfrNext(op);
  }
  return static_cast<UINTN>(op - start);
}

// ---- Pages --------------------------------------------------------------------------------------

EFI_STATUS StartPage(FORMSET_PARSE& parse, const uint8_t* form, const uint8_t** next) {
  PAGE_RECORD page = {};
  page.hii_handle = reinterpret_cast<uint64_t>(parse.handle);
  EFI_STATUS status = EFI_SUCCESS;
  page.formset_index =
      GetFormSetGuidIndex(parse.guid, parse.form_class, parse.form_subclass, &status);
  if (EFI_ERROR(status)) return status;
  page.form_id = IfrU16(form, offsetof(EFI_IFR_FORM, form_id));
  page.page_id = static_cast<uint16_t>(BuilderPageCount());
  const FORM_REFERENCE* reference = FindReferenceOfPage(parse, page.page_id);
  page.parent_page = reference == nullptr ? 0 : reference->parent_page;
  if (IfrOpCode(form) == EFI_IFR_FORM_OP) {
    page.title_token = IfrU16(form, offsetof(EFI_IFR_FORM, form_title));
  } else {
    if (IfrLength(form) < sizeof(EFI_IFR_FORM_MAP) + sizeof(EFI_IFR_FORM_MAP_METHOD)) {
      return EFI_INVALID_PARAMETER;
    }
    const UINTN methods =
        (IfrLength(form) - sizeof(EFI_IFR_FORM_MAP)) / sizeof(EFI_IFR_FORM_MAP_METHOD);
    page.title_token = IfrU16(form, sizeof(EFI_IFR_FORM_MAP));
    for (UINTN i = 0; i < methods; ++i) {
      const size_t at = sizeof(EFI_IFR_FORM_MAP) + i * sizeof(EFI_IFR_FORM_MAP_METHOD);
      if (IfrGuid(form, at + offsetof(EFI_IFR_FORM_MAP_METHOD, method_identifier)) ==
          EFI_HII_STANDARD_FORM_GUID) {
        page.title_token = IfrU16(form, at);
        page.flags |= kPageStandardFormMap;
        break;
      }
    }
  }
  if (!IsSetupDataFormSet(parse.guid) && page.parent_page == 0) {
    page.title_token = parse.title;
    const bool special = parse.driver_health || parse.user_credential;
    if (!gSendFormRequest.active) {
      if (!special) page.flags |= kPageDynamic;
      if (parse.driver_health) parse.result = EFI_ABORTED;
      page.flags |= kPageNotListed;
      if ((page.flags & kPageDynamic) != 0) page.parent_page = gDriverFormsPageIndex;
    } else {
      const bool asked =
          gSendFormRequest.formset_named ? gSendFormRequest.formset == parse.guid : !special;
      if (!asked) page.flags |= kPageNotListed;
    }
  }

  TABLE_BUFFER buffer = {};
  status = AppendTableBuffer(&buffer, &page, sizeof(page), kPageFirstSize);
  if (EFI_ERROR(status)) return status;
  FORM_WALK walk = {};
  walk.formset = &parse;
  walk.page = &buffer;
  walk.page_index = page.page_id;
  walk.standard_form_map = (page.flags & kPageStandardFormMap) != 0;
  *next = form + ParseFormBody(walk, form, &status);
  if (!EFI_ERROR(status)) {
    const auto* built = reinterpret_cast<const PAGE_RECORD*>(buffer.data);
    status = AddParsedPage(built, buffer.used, parse.references.Span());
    if (!EFI_ERROR(status) && built->control_count >= kMaxPageControls) {
      ShowEngineError(kTooManyControls);
    }
  }
  FreeTableBuffer(&buffer);
  return status;
}

bool IsListedOnPageZero(UINTN offset) {
  const PAGE_RECORD* page_zero = BuilderPage(0);
  for (UINTN i = 0; i < page_zero->control_count; ++i) {
    if (offset != 0 && page_zero->ControlOffsets()[i] == offset) return true;
  }
  return false;
}

// Lists the new form set on page 0 with a submenu record that leads to its first form. A form
// set announced again over its withdrawn self keeps the entry it had.
EFI_STATUS ListOnPageZero(FORMSET_PARSE& parse, uint16_t first_page) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  CONTROL_RECORD submenu = {};
  submenu.hii_handle = reinterpret_cast<uint64_t>(parse.handle);
  submenu.control_type = kControlSubmenu;
  submenu.target_page_index = first_page;
  submenu.flags = kControlParsed;
  UINTN offset = 0;
  EFI_STATUS status = AddControlRecord(&submenu, sizeof(submenu), &offset);
  if (EFI_ERROR(status) || IsListedOnPageZero(offset)) return status;
  status = AppendTableEntry(&b.page_zero, 0);
  if (!EFI_ERROR(status) && b.page_zero_formset_entries == kPageZeroFillerAt) {
    status = AppendTableEntry(&b.page_zero, 0);
  }
  if (!EFI_ERROR(status)) status = AppendTableEntry(&b.page_zero, static_cast<uint32_t>(offset));
  if (!EFI_ERROR(status)) ++b.page_zero_formset_entries;
  return status;
}

EFI_STATUS OpenFormSet(FORMSET_PARSE& parse, const uint8_t* op, const uint8_t* ifr) {
  const UINTN classes = IfrU8(op, offsetof(EFI_IFR_FORM_SET, flags)) & kFormSetClassGuidCountMask;
  const EFI_GUID first_class = IfrGuid(op, kFormSetClassGuidOffset);
  parse.driver_health = classes != 0 && first_class == EFI_HII_DRIVER_HEALTH_FORMSET_GUID;
  if (classes == 0 ||
      (!parse.driver_health && !(first_class == EFI_HII_PLATFORM_SETUP_FORMSET_GUID))) {
    return EFI_ABORTED;
  }
  for (UINTN i = 0; i < classes; ++i) {
    if (IfrGuid(op, kFormSetClassGuidOffset + i * sizeof(EFI_GUID)) ==
        EFI_HII_USER_CREDENTIAL_FORMSET_GUID) {
      parse.user_credential = true;
    }
  }
  parse.guid = IfrGuid(op, offsetof(EFI_IFR_FORM_SET, guid));
  parse.title = IfrU16(op, offsetof(EFI_IFR_FORM_SET, form_set_title));

  UINTN setup_slot = 0;
  if (!FindFormSetSetupVariable(parse.guid, &setup_slot)) {
    VARIABLE_RECORD setup = {};
    setup.guid = parse.guid;
    CopyName(setup.name, kSetupVariableName);
    setup.attributes = kSetupVariableAttributes;
    const EFI_STATUS status = AddVariableRecord(&setup);
    if (EFI_ERROR(status)) return status;
    setup_slot = gFormTableBuilders.last_variable_slot;
  }
  if (!parse.stores.Append({0, static_cast<uint16_t>(setup_slot), parse.handle})) {
    return EFI_OUT_OF_RESOURCES;
  }
  const auto first_page = static_cast<uint16_t>(BuilderPageCount());
  EFI_STATUS status = BuildFormReferenceTable(parse, ifr, first_page);
  if (!EFI_ERROR(status)) status = ListOnPageZero(parse, first_page);
  return status;
}

}  // namespace

void BindBuiltControl(CONTROL_RECORD* control, const uint8_t* end) {
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (question == nullptr) return;
  if (IfrOpCode(question) == EFI_IFR_CHECKBOX_OP) {
    const uint16_t kind =
        HasVendorCheckboxMark(question, end) ? kControlVendorCheckbox : kControlCheckbox;
    control->control_type =
        static_cast<uint16_t>((control->control_type & ~kControlTypeMask) | kind);
  }
  if ((control->flags & kControlRefreshGroup) == 0) return;
  const uint8_t* scope_end = question + IfrScopeLength(question, end);
  for (const uint8_t* op = IfrNext(question); op < scope_end; op = IfrNext(op)) {
    if (IfrOpCode(op) == EFI_IFR_REFRESH_ID_OP) {
      CreateRefreshEvent(control,
                         IfrGuid(op, offsetof(EFI_IFR_REFRESH_ID, refresh_event_group_id)));
      return;
    }
  }
}

void ReadIfrValue(uint8_t type, const uint8_t* value, UINTN* width, uint8_t* out, UINTN capacity,
                  const uint8_t* op) {
  UINTN size = 0;
  switch (type) {
    case EFI_IFR_TYPE_BUFFER:
    case EFI_IFR_TYPE_REF:
      size = *width;
      break;
    case EFI_IFR_TYPE_OTHER: {
      // The constant of an EFI_IFR_VALUE_OP in the opcode's scope.
      const uint8_t* nested = IfrNext(op);
      if (!IfrOpensScope(op) || IfrOpCode(nested) != EFI_IFR_VALUE_OP) break;
      const uint8_t* constant = IfrNext(nested);
      const uint8_t code = IfrOpCode(constant);
      if (code < EFI_IFR_UINT8_OP || code > EFI_IFR_UINT64_OP) break;
      size = UINTN{1} << (code - EFI_IFR_UINT8_OP);
      value = constant + sizeof(EFI_IFR_OP_HEADER);
      op = constant;
      break;
    }
    default:
      size = IfrTypeWidth(type);
      break;
  }
  if (capacity != 0) std::memset(out, 0, capacity);
  if (size > capacity) size = capacity;
  *width = size;
  // Only the bytes that the opcode holds are copied; the rest stays zero.
  const UINTN offset = static_cast<UINTN>(value - op);
  const UINTN held = IfrLength(op) > offset ? IfrLength(op) - offset : 0;
  std::memcpy(out, value, size < held ? size : held);
}

EFI_STATUS ParseFormSet(FORMSET_ENTRY* entry) {
  if (entry == nullptr || entry->package == nullptr) return EFI_INVALID_PARAMETER;
  EFI_HII_PACKAGE_HEADER header = {};
  std::memcpy(&header, entry->package, sizeof(header));
  if (header.type != EFI_HII_PACKAGE_FORMS) return EFI_UNSUPPORTED;
  if (!IsValidFormsPackage(ByteSpan(entry->package, header.length))) return EFI_VOLUME_CORRUPTED;
  AddIfrArea(entry->package, header.length);
  if (BuilderPageCount() == 0) {
    const EFI_STATUS status = ResetFormTableBuilders();
    if (EFI_ERROR(status)) return status;
  }

  FORMSET_PARSE parse = {};
  parse.handle = entry->handle;
  parse.end = entry->package + header.length;
  parse.form_class = entry->form_class;
  parse.form_subclass = entry->form_subclass;
  parse.result = EFI_SUCCESS;
  const uint8_t* ifr = entry->package + sizeof(header);
  if (ifr >= parse.end || IfrOpCode(ifr) != EFI_IFR_FORM_SET_OP) return EFI_UNSUPPORTED;
  EFI_STATUS status = EFI_SUCCESS;
  PoolList<uint8_t> scopes;  // the scopes open at form-set level
  UINTN condition_depth = 0;
  for (const uint8_t* op = ifr; op < parse.end && !EFI_ERROR(status);) {
    const uint8_t op_code = IfrOpCode(op);
    if (IsForm(op_code)) {
      status = StartPage(parse, op, &op);
      continue;
    }
    switch (op_code) {
      case EFI_IFR_FORM_SET_OP:
        status = OpenFormSet(parse, op, ifr);
        break;
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP:
        status = AddVariableStore(parse, op);
        break;
      case EFI_IFR_GUID_OP:
        if (IfrU8(op, kIfrExtendOpCodeOffset) == kIfrExtendClass) {
          parse.form_class = IfrU16(op, kIfrExtendValueOffset);
        } else if (IfrU8(op, kIfrExtendOpCodeOffset) == kIfrExtendSubclass) {
          parse.form_subclass = IfrU16(op, kIfrExtendValueOffset);
        }
        break;
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_GRAY_OUT_IF_OP:
      case EFI_IFR_DISABLE_IF_OP:
        // Every control of the forms that follow takes the outermost one as its condition.
        if (condition_depth++ == 0) parse.formset_condition = op;
        break;
      case EFI_IFR_END_OP: {
        if (scopes.Size() == 0) break;
        const uint8_t closed = scopes[scopes.Size() - 1];
        scopes.Truncate(scopes.Size() - 1);
        if (closed == EFI_IFR_FORM_SET_OP) {
          op = parse.end;
          continue;
        }
        if (IsIfrCondition(closed) && condition_depth > 0 && --condition_depth == 0) {
          parse.formset_condition = nullptr;
        }
        break;
      }
      default:
        break;
    }
    if (EFI_ERROR(status)) break;
    if (IfrOpensScope(op) && op_code != EFI_IFR_DEFAULTSTORE_OP && !scopes.Append(op_code)) {
      status = EFI_OUT_OF_RESOURCES;
      break;
    }
    op = IfrNext(op);
  }
  // A form set of another class is done with too; a failure in the middle leaves it to be
  // parsed again.
  if (!EFI_ERROR(status) || status == EFI_ABORTED) entry->parsed = true;
  return EFI_ERROR(status) ? status : parse.result;
}

void DropPendingRefreshes() { gPendingRefreshes.Release(); }

void ProcessPendingRefreshes() {
  for (;;) {
    // The refresh events append at TPL_CALLBACK: they wait while an entry is taken off.
    const EFI_TPL previous = gBootServices->raise_tpl(TPL_CALLBACK);
    const UINTN size = gPendingRefreshes.Size();
    CONTROL_RECORD* control = size == 0 ? nullptr : gPendingRefreshes[size - 1];
    gPendingRefreshes.Truncate(size == 0 ? 0 : size - 1);
    gBootServices->restore_tpl(previous);
    if (control == nullptr) break;
    if (EFI_ERROR(RefreshControlValue(control))) continue;
    if ((control->flags & kControlInteractive) != 0) {
      SaveControlOldValue(control);
      if (EFI_ERROR(ProcessControlCallback(control, control->question_id, 0, kCallbackChanging))) {
        continue;
      }
    }
    if (gCurrentPageIndex == control->page_index) RequestPageRedraw();
  }
}

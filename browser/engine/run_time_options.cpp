#include "browser/engine/run_time_options.h"

#include <cstring>
#include <vector>

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/language_list.h"
#include "browser/engine/option_list.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/string_tokens.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"
#include "uefi/global_variable.h"

namespace {

constexpr uint8_t kOptionFlagsChosen = 0x11;  // the position's default
constexpr uint8_t kOptionFlagsPlain = 0x01;
constexpr size_t kOptionValueWidth = sizeof(uint16_t);
constexpr uint8_t kEndOpLength = sizeof(EFI_IFR_OP_HEADER);
// A legacy group in "LegacyDevOrder" begins with its u32 device type and u16 length.
constexpr uint16_t kLegacyGroupHeaderBytes = 6;
constexpr UINTN kCopyTableStep = 8;

// The IFR copy of a control and where it was copied from, so that a rebuild starts again from
// the form set's bytes.
struct DETACHED_IFR {
  CONTROL_RECORD* control;
  uint8_t* buffer;
  uint64_t question;  // of the copy
  uint64_t original_question;
  uint64_t original_condition;
};

struct DETACHED_TABLE {
  DETACHED_IFR* rows = nullptr;
  UINTN count = 0;
  UINTN capacity = 0;
};
DETACHED_TABLE gDetached;

// One token per option, kNoStringToken for none, for the form set of `handle`.
struct TOKEN_CACHE {
  EFI_HII_HANDLE handle = nullptr;
  EFI_STRING_ID* tokens = nullptr;
  UINTN count = 0;
};
TOKEN_CACHE gBootTokens;
TOKEN_CACHE gDriverTokens;

DETACHED_IFR* FindDetached(const CONTROL_RECORD* control) {
  for (UINTN i = 0; i < gDetached.count; ++i) {
    if (gDetached.rows[i].control == control) return &gDetached.rows[i];
  }
  return nullptr;
}

// Points the control back at the form set's bytes when it still shows a copy of ours; a control
// that was parsed again since keeps its new bytes and the old copy goes.
void ReattachOriginal(CONTROL_RECORD* control) {
  DETACHED_IFR* row = FindDetached(control);
  if (row == nullptr) return;
  if (control->question_opcode == row->question) {
    control->question_opcode = row->original_question;
    control->condition_opcode = row->original_condition;
  }
  ForgetIfrArea(row->buffer);
  FreeAndNull(&row->buffer);
  *row = gDetached.rows[--gDetached.count];
}

bool Remember(CONTROL_RECORD* control, uint8_t* buffer, uint64_t question, uint64_t condition) {
  if (gDetached.count == gDetached.capacity) {
    const UINTN grown = gDetached.capacity + kCopyTableStep;
    void* rows = ReallocPool(gDetached.rows, gDetached.capacity * sizeof(DETACHED_IFR),
                             grown * sizeof(DETACHED_IFR));
    if (rows == nullptr) return false;
    gDetached.rows = static_cast<DETACHED_IFR*>(rows);
    gDetached.capacity = grown;
  }
  gDetached.rows[gDetached.count++] = {control, buffer, control->question_opcode, question,
                                       condition};
  return true;
}

// The scopes that the conditions in front of a question open and leave open over it.
UINTN OpenScopes(const uint8_t* condition, const uint8_t* question) {
  if (condition == nullptr || condition >= question) return 0;
  UINTN depth = 0;
  for (const uint8_t* op = condition; op < question && IfrLength(op) >= 2; op = IfrNext(op)) {
    if (IfrOpensScope(op)) ++depth;
    if (IfrOpCode(op) == EFI_IFR_END_OP && depth > 0) --depth;
  }
  return depth;
}

// Appends options shaped like the form set's first option of the question, then END, then
// the ENDs of the conditions around it, so that the detached copy is a whole scope.
class OPTION_WRITER {
 public:
  // EFI_NOT_FOUND when the question has no option to copy whose value holds 16 bits.
  EFI_STATUS Begin(CONTROL_RECORD* control, UINTN options) {
    ReattachOriginal(control);
    const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
    if (question == nullptr || IfrLength(question) == 0) return EFI_INVALID_PARAMETER;
    const uint8_t* first = IfrNext(question);
    if (!IfrOpensScope(question) || IfrOpCode(first) != EFI_IFR_ONE_OF_OPTION_OP ||
        IfrLength(first) < kIfrOptionValueOffset + kOptionValueWidth) {
      return EFI_NOT_FOUND;
    }
    template_length_ = IfrLength(first);
    std::memcpy(template_, first, template_length_);
    const uint64_t question_at = control->question_opcode;
    const uint64_t condition_at = control->condition_opcode;
    open_scopes_ = OpenScopes(reinterpret_cast<const uint8_t*>(condition_at), question);
    uint8_t* buffer = nullptr;
    next_ = DetachControlIfr(options * template_length_ + (1 + open_scopes_) * kEndOpLength,
                             control, &buffer);
    if (next_ == nullptr) return EFI_OUT_OF_RESOURCES;
    if (!Remember(control, buffer, question_at, condition_at)) {
      control->question_opcode = question_at;
      control->condition_opcode = condition_at;
      ForgetIfrArea(buffer);
      FreePoolBuffer(buffer);
      return EFI_OUT_OF_RESOURCES;
    }
    return EFI_SUCCESS;
  }

  void Add(EFI_STRING_ID token, uint8_t flags, uint16_t value) {
    std::memcpy(next_, template_, template_length_);
    std::memcpy(next_ + offsetof(EFI_IFR_ONE_OF_OPTION, option), &token, sizeof(token));
    next_[offsetof(EFI_IFR_ONE_OF_OPTION, flags)] = flags;
    std::memcpy(next_ + kIfrOptionValueOffset, &value, sizeof(value));
    next_ += template_length_;
  }

  void End() {
    for (UINTN end = 0; end <= open_scopes_; ++end) {
      next_[0] = EFI_IFR_END_OP;
      next_[1] = kEndOpLength;
      next_ += kEndOpLength;
    }
  }

 private:
  uint8_t template_[kIfrMaxOpcodeLength] = {};
  UINTN template_length_ = 0;
  UINTN open_scopes_ = 0;
  uint8_t* next_ = nullptr;
};

EFI_HII_HANDLE HandleOf(const CONTROL_RECORD* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
}

// The engine's "Disabled", as a string of the control's own package.
EFI_STRING_ID DisabledToken(EFI_HII_HANDLE handle) {
  const PoolPtr<CHAR16> text(GetHiiString(kEngineOwnPackage, kStrDisabled, nullptr));
  return text == nullptr ? kStringWriteFailed : AddOrUpdateString(handle, text.get());
}

void SetHelpFromQuestion(CONTROL_RECORD* control) {
  control->help_token = GetHelpToken(reinterpret_cast<const uint8_t*>(control->question_opcode));
}

bool IsHidden(const BOOT_OPTION& option) { return (option.attributes & LOAD_OPTION_HIDDEN) != 0; }

bool GrowTokens(TOKEN_CACHE* cache, UINTN count) {
  if (count <= cache->count) return true;
  void* grown = ReallocPool(cache->tokens, cache->count * sizeof(EFI_STRING_ID),
                            count * sizeof(EFI_STRING_ID));
  if (grown == nullptr) return false;
  cache->tokens = static_cast<EFI_STRING_ID*>(grown);
  for (UINTN i = cache->count; i < count; ++i) cache->tokens[i] = kNoStringToken;
  cache->count = count;
  return true;
}

EFI_STRING_ID CachedToken(TOKEN_CACHE* cache, UINTN option_count, EFI_HII_HANDLE handle,
                          UINTN index, const CHAR16* name) {
  if (name == nullptr) name = u"";
  if (handle != cache->handle || index >= option_count || !GrowTokens(cache, option_count)) {
    return AddOrUpdateString(handle, name);
  }
  EFI_STRING_ID& token = cache->tokens[index];
  if (!SetupChanges().settings_changed && token != kNoStringToken) {
    const PoolPtr<CHAR16> text(GetHiiString(handle, token, nullptr));
    if (text != nullptr) {
      if (std::memcmp(text.get(), name, (WideLength(name) + 1) * sizeof(CHAR16)) != 0) {
        const EFI_STRING_ID written = SetStringAllLanguages(handle, token, name);
        if (written != kStringWriteFailed) token = written;
      }
      return token;
    }
    // A cached string that no longer reads is made again.
  }
  const EFI_STRING_ID added = AddOrUpdateString(handle, name);
  token = added == kStringWriteFailed ? kNoStringToken : added;
  return added;
}

struct ORDER_SOURCE {
  BOOT_OPTION* options;
  UINTN count;
  uint16_t placeholder;
  TOKEN_CACHE* cache;
  EFI_STRING_ID (*token)(EFI_HII_HANDLE, UINTN);
};

EFI_STATUS BuildOrderOptions(CONTROL_RECORD* control, UINTN position, const ORDER_SOURCE& source) {
  OPTION_WRITER writer;
  EFI_STATUS status = writer.Begin(control, source.count + 1);
  if (EFI_ERROR(status)) return status;
  const EFI_HII_HANDLE handle = HandleOf(control);
  if (source.cache->handle != handle) {
    FreeAndNull(&source.cache->tokens);
    source.cache->count = 0;
    source.cache->handle = handle;
  }
  for (UINTN i = 0; i < source.count; ++i) {
    if (IsHidden(source.options[i])) continue;
    writer.Add(source.token(handle, i), i == position ? kOptionFlagsChosen : kOptionFlagsPlain,
               source.options[i].number);
  }
  writer.Add(DisabledToken(handle), kOptionFlagsPlain, source.placeholder);
  writer.End();
  SetHelpFromQuestion(control);
  return EFI_SUCCESS;
}

bool IsBootOption(const BOOT_OPTION* option) {
  return option != nullptr && gBootOptions != nullptr && option >= gBootOptions &&
         option < gBootOptions + gBootOptionCount;
}

// A string of a driver's package copied into the engine's own: a rebuilt list copies the same
// prompt again, and takes the copy it made before rather than a new token each time.
struct OWN_COPY {
  EFI_HII_HANDLE handle;
  EFI_STRING_ID token;
  EFI_STRING_ID copied;
};
std::vector<OWN_COPY> gOwnCopies;

// The engine's own copy of a string of the control's package, in each language of the list;
// 0 when it has none.
EFI_STRING_ID CopyToOwnPackage(EFI_HII_HANDLE handle, EFI_STRING_ID token) {
  const PoolPtr<CHAR16> text(GetHiiString(handle, token, nullptr));
  if (text == nullptr) return 0;
  OWN_COPY* earlier = nullptr;
  for (OWN_COPY& copy : gOwnCopies) {
    if (copy.handle == handle && copy.token == token) earlier = &copy;
  }
  // A package removed and another registered under its handle may say something else.
  if (earlier != nullptr) {
    const PoolPtr<CHAR16> copied(GetHiiString(kEngineOwnPackage, earlier->copied, nullptr));
    if (copied != nullptr &&
        CompareStringN(copied.get(), text.get(), WideLength(text.get()) + 1) == 0) {
      return earlier->copied;
    }
  }
  const EFI_STRING_ID copied = AddOrUpdateString(kEngineOwnPackage, text.get());
  if (copied == kStringWriteFailed) return 0;
  // Each language takes the package's own words, so that the copy follows a change of language.
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const PoolPtr<CHAR16> translated(GetHiiString(handle, token, gLanguageList[i].code));
    if (translated != nullptr) {
      HiiSetStringForLanguage(kEngineOwnPackage, copied, gLanguageList[i].code, translated.get());
    }
  }
  if (earlier != nullptr) {
    earlier->copied = copied;
  } else {
    gOwnCopies.push_back({handle, token, copied});
  }
  return copied;
}

bool HasPromptField(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return true;
    default:
      return false;
  }
}

}  // namespace

EFI_STRING_ID GetBootOptionToken(EFI_HII_HANDLE handle, UINTN option_index) {
  const CHAR16* name = option_index < gBootOptionCount
                           ? gBootOptionServices->boot_option_name(gBootOptions[option_index])
                           : nullptr;
  return CachedToken(&gBootTokens, gBootOptionCount, handle, option_index, name);
}

EFI_STRING_ID GetDriverOptionToken(EFI_HII_HANDLE handle, UINTN option_index) {
  const CHAR16* name =
      option_index < gDriverOptionCount ? gDriverOptions[option_index].description : nullptr;
  return CachedToken(&gDriverTokens, gDriverOptionCount, handle, option_index, name);
}

EFI_STATUS BuildBootOrderOptions(CONTROL_RECORD* control, UINTN position) {
  return BuildOrderOptions(
      control, position,
      {gBootOptions, gBootOptionCount, gBootOrderPlaceholder, &gBootTokens, GetBootOptionToken});
}

EFI_STATUS BuildDriverOrderOptions(CONTROL_RECORD* control, UINTN position) {
  return BuildOrderOptions(control, position,
                           {gDriverOptions, gDriverOptionCount, gDriverOrderPlaceholder,
                            &gDriverTokens, GetDriverOptionToken});
}

EFI_STATUS BuildLegacyOrderOptions(CONTROL_RECORD* control, UINTN position) {
  const BOOT_OPTION* group = gCurrentBbsGroup;
  if (!IsBootOption(group)) return EFI_NOT_FOUND;
  const UINTN devices = group->devices == nullptr ? 0 : group->device_count;
  OPTION_WRITER writer;
  const EFI_STATUS status = writer.Begin(control, devices + 1);
  if (EFI_ERROR(status)) return status;
  auto* question = reinterpret_cast<uint8_t*>(control->question_opcode);
  if (IfrOpCode(question) == EFI_IFR_ONE_OF_OP) {
    // The control addresses its group's entries: past the group's type and length.
    const auto offset = static_cast<uint16_t>(IfrU16(question, kIfrVarStoreInfoOffset) +
                                              group->group_offset + kLegacyGroupHeaderBytes);
    std::memcpy(question + kIfrVarStoreInfoOffset, &offset, sizeof(offset));
  }
  const EFI_HII_HANDLE handle = HandleOf(control);
  for (UINTN i = 0; i < devices; ++i) {
    writer.Add(AddOrUpdateString(handle, group->devices[i].name),
               i == position ? kOptionFlagsChosen : kOptionFlagsPlain, group->devices[i].bbs_index);
  }
  writer.Add(DisabledToken(handle), kOptionFlagsPlain, gBootOrderPlaceholder);
  writer.End();
  SetHelpFromQuestion(control);
  return EFI_SUCCESS;
}

EFI_STATUS BuildLanguageOptions(CONTROL_RECORD* control) {
  OPTION_WRITER writer;
  const EFI_STATUS status = writer.Begin(control, gLanguageCount);
  if (EFI_ERROR(status)) return status;
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    LANGUAGE_ENTRY& entry = gLanguageList[i];
    if (entry.display_name != nullptr) {
      const EFI_STRING_ID written =
          SetStringAllLanguages(kEngineOwnPackage, entry.name_token, entry.display_name);
      if (written != kStringWriteFailed) entry.name_token = written;
    }
    writer.Add(entry.name_token, kOptionFlagsPlain, static_cast<uint16_t>(i));
  }
  writer.End();
  auto* question = reinterpret_cast<uint8_t*>(control->question_opcode);
  const EFI_HII_HANDLE handle = HandleOf(control);
  if (handle == gEngineHiiHandle) return EFI_SUCCESS;  // moved by an earlier build
  const EFI_STRING_ID prompt = CopyToOwnPackage(handle, GetPromptToken(question));
  if (prompt != 0 && HasPromptField(IfrOpCode(question))) {
    std::memcpy(question + kIfrPromptOffset, &prompt, sizeof(prompt));
  }
  const EFI_STRING_ID help = CopyToOwnPackage(handle, GetHelpToken(question));
  if (help != 0) control->help_token = help;
  control->hii_handle = reinterpret_cast<uint64_t>(gEngineHiiHandle);
  return EFI_SUCCESS;
}

void FreeRunTimeOptions() {
  gOwnCopies.clear();
  gOwnCopies.shrink_to_fit();
  for (UINTN i = 0; i < gDetached.count; ++i) {
    ForgetIfrArea(gDetached.rows[i].buffer);
    FreePoolBuffer(gDetached.rows[i].buffer);
  }
  FreeAndNull(&gDetached.rows);
  gDetached = {};
  for (TOKEN_CACHE* cache : {&gBootTokens, &gDriverTokens}) {
    FreeAndNull(&cache->tokens);
    *cache = {};
  }
}

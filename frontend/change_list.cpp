#include "frontend/change_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "browser/engine/condition_lookup.h"
#include "browser/engine/control_conditions.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/option_list.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/string_tokens.h"
#include "browser/text/text_measure.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/ordered_list_value.h"
#include "frontend/pages/setup_page_builder.h"
#include "platform/byte_reader.h"
#include "post/boot/boot_options.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"
#include "uefi/ifr.h"

namespace {

// The board's own form sets, whose settings the list follows.
constexpr EFI_GUID kListedFormSets[] = {
    kSetupFormSetGuid,
    {0xB04535E3, 0x3004, 0x4946, {0x9E, 0xB7, 0x14, 0x94, 0x28, 0x98, 0x30, 0x53}},
};
// Forms whose settings are tools' state, not the user's settings.
constexpr uint16_t kUnlistedForms[] = {10075, 10005, 10074, 10039, 10025, 10022,
                                       10023, 10024, 10251, 10267, 10267};
// Of the pages hung under the driver forms, only this form is the board's own.
constexpr uint16_t kDynamicFormListed = 0x7000;

constexpr size_t kValueBytes = 16;

std::u16string_view Trim(std::u16string_view text) {
  text = TrimLeadingSpaces(text);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

std::u16string Owned(CHAR16* pool_text) {
  if (pool_text == nullptr) return {};
  std::u16string text(pool_text);
  FreePoolBuffer(pool_text);
  return text;
}

// The text without its colour escapes.
std::u16string Plain(const std::u16string& text) {
  if (text.empty()) return text;
  CHAR16* stripped = StripEscapeSequences(text.c_str());
  return stripped != nullptr ? Owned(stripped) : text;
}

std::u16string HiiText(EFI_HII_HANDLE handle, EFI_STRING_ID token) {
  if (token == kNoStringToken) return {};
  return Owned(GetHiiString(handle, token, nullptr));
}

const FORMSET_GUID_ENTRY* FormSetOf(const PAGE_RECORD& page) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || page.formset_index >= list->count) return nullptr;
  return reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                     list->Offsets()[page.formset_index]);
}

bool IsListedPage(const PAGE_RECORD& page) {
  if (page.hii_handle == 0 || page.form_id == 0) return false;
  if ((page.flags & kPageDynamic) != 0 && page.form_id != kDynamicFormListed) return false;
  const FORMSET_GUID_ENTRY* formset = FormSetOf(page);
  if (formset == nullptr) return false;
  if (std::none_of(std::begin(kListedFormSets), std::end(kListedFormSets),
                   [&](const EFI_GUID& guid) { return guid == formset->guid; })) {
    return false;
  }
  return std::find(std::begin(kUnlistedForms), std::end(kUnlistedForms), page.form_id) ==
         std::end(kUnlistedForms);
}

bool IsListedControl(const CONTROL_RECORD& control) {
  switch (control.control_type & kControlTypeMask) {
    case kControlOneOf:
    case kControlCheckbox:
    case kControlNumeric:
    case kControlString:
    case kControlOrderedList:
      break;
    default:
      return false;
  }
  if (QuestionOpcode(&control) == nullptr) return false;
  if (control.condition_opcode != 0) {
    const CONTROL_CONDITION condition = EvaluateControlConditions(&control);
    if (condition != kConditionShown && condition != kConditionGrayedOut) return false;
  }
  return GetConditionVariable(&control, nullptr) == kNoConditionValue;
}

// The control's value now and at entry, `width` bytes (at most kValueBytes) each.
struct VALUE_PAIR {
  uint8_t now[kValueBytes + 2];
  uint8_t at_entry[kValueBytes + 2];
};

void ReadValuePair(const CONTROL_RECORD& control, UINTN width, uint8_t* now, uint8_t* at_entry) {
  const UINTN offset = GetVariableOffset(&control);
  GetSetupValue(control.variable_slot, offset, width, now, false);
  if (gEntryValueCache != nullptr) {
    AccessCacheBuffer(kCacheRead, gEntryValueCache, gEntryValueCacheCount, control.variable_slot,
                      offset, width, at_entry);
  }
}

uint64_t AsNumber(const uint8_t* bytes, UINTN width) {
  uint64_t value = 0;
  std::memcpy(&value, bytes, std::min<UINTN>(width, sizeof(value)));
  return value;
}

// The option texts of the values now and at entry; a value no option has shows option 0.
bool OptionTexts(const CONTROL_RECORD& control, std::u16string* before, std::u16string* after) {
  OPTION_LIST options;
  if (EFI_ERROR(GetOptionList(&control, &options)) || options.count == 0) return false;
  const UINTN width = std::min<UINTN>(GetStorageWidth(QuestionOpcode(&control)), kValueBytes);
  VALUE_PAIR values = {};
  ReadValuePair(control, width, values.now, values.at_entry);
  auto text_of = [&](const uint8_t* bytes) {
    const UINTN index =
        FindOptionIndex(AsNumber(bytes, width), options.values.get(), options.count);
    return Plain(HiiText(options.handle, options.tokens.get()[index]));
  };
  *after = text_of(values.now);
  *before = text_of(values.at_entry);
  return true;
}

bool NumericTexts(const CONTROL_RECORD& control, std::u16string* before, std::u16string* after) {
  const uint8_t* op = QuestionOpcode(&control);
  const UINTN width = std::min<UINTN>(GetStorageWidth(op), sizeof(uint64_t));
  VALUE_PAIR values = {};
  ReadValuePair(control, width, values.now, values.at_entry);
  bool hexadecimal = IfrOpCode(op) != EFI_IFR_NUMERIC_OP;
  if (!hexadecimal) {
    const auto* numeric = reinterpret_cast<const EFI_IFR_NUMERIC_HEADER*>(op);
    hexadecimal = (numeric->flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_UINT_HEX;
  }
  *after = FormatNumericValue(hexadecimal, AsNumber(values.now, width));
  *before = FormatNumericValue(hexadecimal, AsNumber(values.at_entry, width));
  return true;
}

bool OrderTexts(const CONTROL_RECORD& control, std::u16string* before, std::u16string* after) {
  const UINTN width = OrderedListBytes(&control);
  if (width == 0 || width > kValueBytes) return false;
  VALUE_PAIR values = {};
  ReadValuePair(control, width, values.now, values.at_entry);
  *after = OrderedListText(&control, values.now);
  *before = OrderedListText(&control, values.at_entry);
  return true;
}

bool StringTexts(const CONTROL_RECORD& control, std::u16string* before, std::u16string* after) {
  const UINTN width = GetStorageWidth(QuestionOpcode(&control)) & ~UINTN{1};
  if (width == 0) return false;
  const UINTN buffer_size = width + sizeof(CHAR16);
  PoolPtr<CHAR16> now = AllocateZeroedPool<CHAR16>(buffer_size);
  PoolPtr<CHAR16> at_entry = AllocateZeroedPool<CHAR16>(buffer_size);
  if (now == nullptr || at_entry == nullptr) return false;
  ReadValuePair(control, width, reinterpret_cast<uint8_t*>(now.get()),
                reinterpret_cast<uint8_t*>(at_entry.get()));
  *after = Plain(now.get());
  *before = Plain(at_entry.get());
  return true;
}

bool ValueTexts(const CONTROL_RECORD& control, std::u16string* before, std::u16string* after) {
  switch (control.control_type & kControlTypeMask) {
    case kControlOneOf:
    case kControlCheckbox:
      return OptionTexts(control, before, after);
    case kControlNumeric:
      return NumericTexts(control, before, after);
    case kControlOrderedList:
      return OrderTexts(control, before, after);
    default:
      return StringTexts(control, before, after);
  }
}

// The name a boot or driver order gives an option number; a number that names no option stands
// for a place left empty, which the order's rows show as "Disabled".
std::u16string OrderEntryName(UINTN slot, uint16_t number) {
  if (slot == kBootOrderSlot) {
    if (const BOOT_OPTION* option = FindBootOption(number)) {
      const CHAR16* name = GetBootOptionName(*option);
      return name != nullptr ? name : u"";
    }
  } else {
    for (UINTN i = 0; i < gDriverOptionCount; ++i) {
      if (gDriverOptions[i].number != number) continue;
      if (gDriverOptions[i].description == nullptr) return {};
      return gDriverOptions[i].description;
    }
  }
  return HiiText(kEngineOwnPackage, kStrDisabled);
}

bool IsHiddenOrderEntry(UINTN slot, uint16_t number) {
  const BOOT_OPTION* options = slot == kBootOrderSlot ? gBootOptions : gDriverOptions;
  const UINTN count = slot == kBootOrderSlot ? gBootOptionCount : gDriverOptionCount;
  for (UINTN i = 0; options != nullptr && i < count; ++i) {
    if (options[i].number == number) return (options[i].attributes & LOAD_OPTION_HIDDEN) != 0;
  }
  return false;
}

// The boot and driver orders are edited through a row per place that the page builds from one
// template; the order reaches the list as a line per place whose option changed, under the
// prompt that place's row has. Hidden options keep their places behind the shown ones.
void AddOrderLines(const CONTROL_RECORD& template_control, std::vector<std::u16string>* lines) {
  const UINTN slot = template_control.variable_slot;
  if ((slot != kBootOrderSlot && slot != kDriverOrderSlot) ||
      (template_control.control_type & kControlTypeMask) != kControlOneOf ||
      gEntryValueCache == nullptr) {
    return;
  }
  UINTN size = 0;
  const PoolPtr<uint8_t> now(GetCachedVariable(slot, &size));
  if (now == nullptr || size < sizeof(uint16_t)) return;
  const PoolPtr<uint8_t> at_entry = AllocateZeroedPool<uint8_t>(size);
  if (at_entry == nullptr ||
      EFI_ERROR(AccessCacheBuffer(kCacheRead, gEntryValueCache, gEntryValueCacheCount, slot, 0,
                                  size, at_entry.get()))) {
    return;
  }
  const auto handle = reinterpret_cast<EFI_HII_HANDLE>(template_control.hii_handle);
  const std::u16string prompt =
      Plain(HiiText(handle, GetPromptToken(QuestionOpcode(&template_control))));
  for (UINTN place = 0; place < size / sizeof(uint16_t); ++place) {
    uint16_t before = 0;
    uint16_t after = 0;
    std::memcpy(&after, now.get() + place * sizeof(uint16_t), sizeof(after));
    std::memcpy(&before, at_entry.get() + place * sizeof(uint16_t), sizeof(before));
    if (before == after || IsHiddenOrderEntry(slot, before) || IsHiddenOrderEntry(slot, after)) {
      continue;
    }
    CHAR16 numbered[kChangeLineMaxChars + 1];
    FormatNumberIntoPrompt(prompt.c_str(), place + 1, numbered, std::size(numbered));
    std::u16string line =
        FormatChangeLine(numbered, OrderEntryName(slot, before), OrderEntryName(slot, after));
    if (!IsChangeListed(*lines, line)) lines->push_back(std::move(line));
  }
}

}  // namespace

bool IsReportedValueControl(const CONTROL_RECORD& control) { return IsListedControl(control); }

bool CurrentValueText(const CONTROL_RECORD& control, std::u16string* text) {
  std::u16string at_entry;
  return ValueTexts(control, &at_entry, text);
}

std::u16string ControlPromptText(const CONTROL_RECORD& control) {
  const auto handle = reinterpret_cast<EFI_HII_HANDLE>(control.hii_handle);
  return HiiText(handle, GetPromptToken(QuestionOpcode(&control)));
}

std::u16string_view TrimLeadingSpaces(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  return text;
}

UINTN FindOptionIndex(uint64_t value, const uint64_t* option_values, UINTN count) {
  for (UINTN i = 0; i < count; ++i) {
    if (option_values[i] == value) return i;
  }
  return 0;
}

bool IsChangeListed(const std::vector<std::u16string>& lines, std::u16string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::u16string FormatChangeLine(std::u16string_view prompt, std::u16string_view before,
                                std::u16string_view after) {
  std::u16string line(Trim(prompt));
  line += u" [";
  line += before;
  line += u"]->[";
  line += after;
  line += u"]";
  if (line.size() > kChangeLineMaxChars) line.resize(kChangeLineMaxChars);
  return line;
}

std::u16string FormatNumericValue(bool hexadecimal, uint64_t value) {
  if (value == 0) return u"0";
  const uint64_t base = hexadecimal ? 16 : 10;
  std::u16string digits;
  for (; value != 0; value /= base) {
    digits.insert(digits.begin(), u"0123456789abcdef"[value % base]);
  }
  return digits;
}

std::u16string FormatLogTimeStamp(const EFI_TIME& time) {
  CHAR16 stamp[32] = {};
  SPrintWide(stamp, std::size(stamp), u"[%02d/%02d/%02d %02d:%02d:%02d]", UINTN{time.year},
             UINTN{time.month}, UINTN{time.day}, UINTN{time.hour}, UINTN{time.minute},
             UINTN{time.second});
  return stamp;
}

std::vector<std::u16string> BuildChangeList() {
  std::vector<std::u16string> lines;
  const OFFSET_LIST* pages = gSetupTables.page_list;
  for (UINTN page_index = 0; pages != nullptr && page_index < pages->count; ++page_index) {
    PAGE_RECORD* page = nullptr;
    UINTN count = 0;
    if (EFI_ERROR(GetPageRecord(page_index, &page)) || !IsListedPage(*page) ||
        EFI_ERROR(GetPageControlCount(page_index, &count))) {
      continue;
    }
    for (UINTN n = 0; n < count; ++n) {
      CONTROL_RECORD* control = nullptr;
      if (EFI_ERROR(GetPageControl(page_index, n, &control))) continue;
      if (GetConditionVariable(control, nullptr) == kNoSuppressIfValue) {
        AddOrderLines(*control, &lines);
        continue;
      }
      if (!IsListedControl(*control)) continue;
      std::u16string before;
      std::u16string after;
      if (!ValueTexts(*control, &before, &after) || before == after) continue;
      const auto handle = reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
      const std::u16string prompt = Plain(HiiText(handle, GetPromptToken(QuestionOpcode(control))));
      std::u16string line = FormatChangeLine(prompt, before, after);
      if (!IsChangeListed(lines, line)) lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::vector<uint8_t> EncodeEventLog(const std::vector<std::u16string>& strings) {
  std::vector<uint8_t> bytes;
  for (const std::u16string& text : strings) {
    const size_t at = bytes.size();
    bytes.resize(at + (text.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(bytes.data() + at, text.data(), text.size() * sizeof(char16_t));
  }
  return bytes;
}

std::vector<std::u16string> DecodeEventLog(ByteSpan data) {
  std::vector<std::u16string> strings;
  ByteReader reader(data);
  std::u16string current;
  while (reader.Remaining() >= sizeof(char16_t)) {
    const char16_t c = reader.Le16();
    if (c == 0) {
      strings.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) strings.push_back(std::move(current));
  return strings;
}

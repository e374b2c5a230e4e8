// The stored layouts of SETUP_DATA, the image of pre-built page, control and variable tables that
// the firmware build makes for the platform's own form sets. The run-time tables that the forms
// parser builds use the same records, so these layouts are shared by the loader, the parser and
// every reader of the tables. All numbers are little-endian; offsets are in bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

// The GUID that begins the payload of the setup-data section of the driver's own file.
inline constexpr EFI_GUID kSetupDataSectionGuid = {
    0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};

// A u32 count, then `count` u32 offsets. Whether an offset counts from the list itself or from
// the start of its table depends on the list (see SETUP_DATA).
struct OFFSET_LIST {
  uint32_t count;

  uint32_t* Offsets() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* Offsets() const { return reinterpret_cast<const uint32_t*>(this + 1); }
  static constexpr size_t SizeFor(uint32_t count) { return sizeof(uint32_t) * (1 + size_t{count}); }
};
static_assert(sizeof(OFFSET_LIST) == 4);

// The setup data image, as far as its header reaches: offsets of the tables, from the start of
// the image. The tables themselves follow in the same allocation.
struct SETUP_DATA {
  uint8_t reserved0[20];
  EFI_GUID formset_guid;  // copied by the form-set registration
  uint32_t reserved1;
  uint32_t screen_strings_offset;        // SETUP_SCREEN_STRINGS
  uint32_t page_list_offset;             // OFFSET_LIST; offsets from the start of SETUP_DATA
  uint32_t control_area_offset;          // CONTROL_RECORDs; page lists hold offsets into it
  uint32_t variable_list_offset;         // OFFSET_LIST; offsets from the list
  uint32_t package_length_table_offset;  // PACKAGE_LENGTH_ENTRYs up to the keyed list
  uint32_t variable_keyed_list_offset;   // OFFSET_LIST; offsets from the list
  uint32_t formset_list_offset;          // OFFSET_LIST; offsets from the list
};
static_assert(sizeof(SETUP_DATA) == 0x44);
static_assert(offsetof(SETUP_DATA, formset_guid) == 0x14);
static_assert(offsetof(SETUP_DATA, screen_strings_offset) == 0x28);
static_assert(offsetof(SETUP_DATA, page_list_offset) == 0x2C);
static_assert(offsetof(SETUP_DATA, control_area_offset) == 0x30);
static_assert(offsetof(SETUP_DATA, variable_list_offset) == 0x34);
static_assert(offsetof(SETUP_DATA, package_length_table_offset) == 0x38);
static_assert(offsetof(SETUP_DATA, variable_keyed_list_offset) == 0x3C);
static_assert(offsetof(SETUP_DATA, formset_list_offset) == 0x40);

// String tokens of the text-mode page screen. The entry forces them to the driver's own tokens.
struct SETUP_SCREEN_STRINGS {
  uint8_t reserved[8];
  uint16_t title_token;
  uint16_t version_token;
  uint16_t third_line_token;
};
static_assert(sizeof(SETUP_SCREEN_STRINGS) == 14);
static_assert(offsetof(SETUP_SCREEN_STRINGS, title_token) == 8);
static_assert(offsetof(SETUP_SCREEN_STRINGS, version_token) == 10);
static_assert(offsetof(SETUP_SCREEN_STRINGS, third_line_token) == 12);

// HII handle values of a page or control record that are not live handles.
inline constexpr uint64_t kFormSetAbsent = 0;
inline constexpr uint64_t kFormSetWithdrawn = 0xFFFF;

// Page record flags.
inline constexpr uint32_t kPageNotListed = 0x01;  // not among the top-level pages
inline constexpr uint32_t kPageModal = 0x10;      // the form holds a modal tag
inline constexpr uint32_t kPageDynamic = 0x20;    // hung under the page of driver forms
inline constexpr uint32_t kPageStandardFormMap = 0x40;

// One form: a 32-byte header followed by `control_count` offsets into the control table.
struct PAGE_RECORD {
  uint64_t hii_handle;
  uint16_t formset_index;  // entry of the form-set GUID list
  uint16_t form_id;
  uint16_t reserved0;
  uint16_t title_token;
  uint16_t page_id;      // the page's own index in the page list
  uint16_t parent_page;  // 0 = root page
  uint32_t flags;
  uint32_t reserved1;
  uint32_t control_count;

  uint32_t* ControlOffsets() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* ControlOffsets() const { return reinterpret_cast<const uint32_t*>(this + 1); }
  static constexpr size_t SizeFor(uint32_t controls) {
    return sizeof(PAGE_RECORD) + sizeof(uint32_t) * size_t{controls};
  }
};
static_assert(sizeof(PAGE_RECORD) == 32);
static_assert(offsetof(PAGE_RECORD, formset_index) == 8);
static_assert(offsetof(PAGE_RECORD, form_id) == 10);
static_assert(offsetof(PAGE_RECORD, title_token) == 14);
static_assert(offsetof(PAGE_RECORD, page_id) == 16);
static_assert(offsetof(PAGE_RECORD, parent_page) == 18);
static_assert(offsetof(PAGE_RECORD, flags) == 20);
static_assert(offsetof(PAGE_RECORD, control_count) == 28);

// Kinds of control record.
enum CONTROL_TYPE : uint16_t {
  kControlPlaceholder = 0,
  kControlSubmenu = 1,
  kControlLabel = 2,
  kControlText = 3,
  kControlDate = 4,
  kControlTime = 5,
  kControlOneOf = 6,
  kControlSubtitle = 8,
  kControlInconsistentIf = 9,
  kControlCheckbox = 10,
  kControlNumeric = 11,
  kControlPassword = 13,
  kControlPageMenu = 14,
  kControlOrderedList = 15,
  kControlString = 19,
  kControlInconsistentIfWalking = 21,  // an inconsistent-if while its form is walked
  kControlNoSubmitIf = 22,
  kControlAction = 27,
  kControlResetButton = 28,
  kControlRule = 29,
  kControlSecondSubmenu = 30,
  kControlVendorCheckbox = 31,
};
inline constexpr uint16_t kControlTypeMask = 0x0FFF;  // bits of the type that are stored

// Control record flags.
inline constexpr uint32_t kControlParsed = 0x01;  // always set by the parse
inline constexpr uint32_t kControlResetRequired = 0x08;
inline constexpr uint32_t kControlReadOnly = 0x10;
inline constexpr uint32_t kControlInteractive = 0x20;  // the owner's Callback is called
inline constexpr uint32_t kControlDefaultByExpression = 0x40;
inline constexpr uint32_t kControlRefreshCountMask = 0xFF00;
inline constexpr uint32_t kControlRefreshCountShift = 8;
inline constexpr uint32_t kControlRefreshGroup = 0x10000;
inline constexpr uint32_t kControlHasExpressions = 0x20000;

inline constexpr uint16_t kNoTargetPage = 0xFFFF;

// One statement, question, rule or condition: a 64-byte header followed by its default area:
// the manufacturing default, the standard default (`default_width` bytes each), then
// `default_count` entries {u16 default id, value}. Records start at multiples of 8.
struct CONTROL_RECORD {
  uint64_t hii_handle;  // 0 = a freed record
  uint32_t variable_slot;
  uint16_t question_id;  // for a rule: the rule id
  uint16_t device_path_token;
  uint8_t default_count;
  uint8_t reserved0;
  uint16_t reference_question_id;
  uint16_t control_type;  // CONTROL_TYPE in the low 12 bits
  uint16_t page_index;
  uint16_t target_page_index;  // references only, else kNoTargetPage
  uint16_t reserved1;
  uint32_t flags;
  uint16_t help_token;
  uint16_t reserved2;
  uint16_t nested_opcode_count;
  uint16_t reserved3;
  // The question's own opcode and the first opcode of the condition in front of it. At run time
  // they point into the form set's package copy; in SETUP_DATA they hold offsets into the package
  // buffer that the form-set registration builds.
  uint64_t question_opcode;
  uint64_t condition_opcode;
  uint16_t value_width;
  uint16_t default_width;  // the width from which the default area's size is computed
  uint16_t prompt_token;
  uint16_t reserved4;

  uint8_t* DefaultArea() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* DefaultArea() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  static constexpr size_t SizeFor(uint16_t width, uint8_t defaults) {
    return sizeof(CONTROL_RECORD) + 2 * size_t{width} + size_t{defaults} * (size_t{width} + 2);
  }
  size_t Size() const { return SizeFor(default_width, default_count); }
};
static_assert(sizeof(CONTROL_RECORD) == 64);
static_assert(offsetof(CONTROL_RECORD, variable_slot) == 8);
static_assert(offsetof(CONTROL_RECORD, question_id) == 12);
static_assert(offsetof(CONTROL_RECORD, device_path_token) == 14);
static_assert(offsetof(CONTROL_RECORD, default_count) == 16);
static_assert(offsetof(CONTROL_RECORD, reference_question_id) == 18);
static_assert(offsetof(CONTROL_RECORD, control_type) == 20);
static_assert(offsetof(CONTROL_RECORD, page_index) == 22);
static_assert(offsetof(CONTROL_RECORD, target_page_index) == 24);
static_assert(offsetof(CONTROL_RECORD, flags) == 28);
static_assert(offsetof(CONTROL_RECORD, help_token) == 32);
static_assert(offsetof(CONTROL_RECORD, nested_opcode_count) == 36);
static_assert(offsetof(CONTROL_RECORD, question_opcode) == 40);
static_assert(offsetof(CONTROL_RECORD, condition_opcode) == 48);
static_assert(offsetof(CONTROL_RECORD, value_width) == 56);
static_assert(offsetof(CONTROL_RECORD, default_width) == 58);
static_assert(offsetof(CONTROL_RECORD, prompt_token) == 60);

// The control's CONTROL_TYPE, without the flag bits stored above it.
inline uint16_t ControlType(const CONTROL_RECORD* control) {
  return control->control_type & kControlTypeMask;
}

inline constexpr size_t kControlRecordAlignment = 8;

// Variable record flags; 0 is a driver's buffer store reached through configuration routing.
inline constexpr uint32_t kVariableNotWrittenBack = 0x2;
inline constexpr uint32_t kVariableCacheOnly = 0x4;
inline constexpr uint32_t kVariablePlainNvram = 0x1000;
inline constexpr uint32_t kVariableNameValueStore = 0x2000;

inline constexpr size_t kVariableNameCharacters = 40;
inline constexpr uint32_t kMaxVariableRecords = 300;

// One setup variable, addressed by its slot (index in the variable list).
struct VARIABLE_RECORD {
  EFI_GUID guid;
  CHAR16 name[kVariableNameCharacters];  // terminated
  uint32_t attributes;
  uint32_t store_id;  // variable-store id of the declaring form set
  uint32_t flags;
  uint16_t varstore_info;  // of the last question bound to it
  uint16_t reserved0;
  uint64_t hii_handle;  // owning form set, 0 = not yet owned
  uint16_t size;
  uint8_t reserved1[6];
};
static_assert(sizeof(VARIABLE_RECORD) == 128);
static_assert(offsetof(VARIABLE_RECORD, name) == 16);
static_assert(offsetof(VARIABLE_RECORD, attributes) == 96);
static_assert(offsetof(VARIABLE_RECORD, store_id) == 100);
static_assert(offsetof(VARIABLE_RECORD, flags) == 104);
static_assert(offsetof(VARIABLE_RECORD, varstore_info) == 108);
static_assert(offsetof(VARIABLE_RECORD, hii_handle) == 112);
static_assert(offsetof(VARIABLE_RECORD, size) == 120);

// Flags of a variable-keyed record: what a submenu that tests its variable stands for.
inline constexpr uint8_t kKeyedActionList = 0x01;
inline constexpr uint8_t kKeyedFirmwareFile = 0x02;
inline constexpr uint8_t kKeyedFilePaths = 0x04;
inline constexpr uint8_t kKeyedRefresh = 0x08;

// Codes of a variable-keyed record: the run-time list or action its variable stands for.
enum VARIABLE_KEYED_CODE : uint32_t {
  kKeyedBootList = 1,
  kKeyedExitActions = 2,
  kKeyedDriverCallback = 3,
  kKeyedLanguages = 5,
  kKeyedBbsGroups = 7,
  kKeyedDrives = 8,
  kKeyedDriverPages = 14,
  kKeyedDriverHealth = 16,
  kKeyedDriverHealthEntry = 17,
  kKeyedDriverOrder = 18,
};

// One record of the variable-keyed list: found by the GUID of a variable record; it has the shape
// of a variable record, with the flags in the low byte of the attributes and the code in place of
// the store id.
struct VARIABLE_KEYED_RECORD {
  EFI_GUID guid;
  CHAR16 names[kVariableNameCharacters];  // a variable name, or file paths separated by '|'
  uint8_t flags;
  uint8_t reserved0[3];
  uint32_t code;  // VARIABLE_KEYED_CODE
  uint8_t reserved1[24];
};
static_assert(sizeof(VARIABLE_KEYED_RECORD) == 128);
static_assert(offsetof(VARIABLE_KEYED_RECORD, names) == 16);
static_assert(offsetof(VARIABLE_KEYED_RECORD, flags) == 96);
static_assert(offsetof(VARIABLE_KEYED_RECORD, code) == 100);
inline constexpr CHAR16 kKeyedPathSeparator = u'|';

// One entry of the form-set GUID list; entry 0 is a filler.
struct FORMSET_GUID_ENTRY {
  EFI_GUID guid;
  uint16_t form_class;
  uint16_t form_subclass;
};
static_assert(sizeof(FORMSET_GUID_ENTRY) == 20);
static_assert(offsetof(FORMSET_GUID_ENTRY, form_class) == 16);
static_assert(offsetof(FORMSET_GUID_ENTRY, form_subclass) == 18);

// One entry of the package-length table, for form-set entries 1 on: the 24-bit length of the
// forms package from which the build made that form set's tables.
struct PACKAGE_LENGTH_ENTRY {
  uint32_t package_length;
  uint32_t reserved;
};
static_assert(sizeof(PACKAGE_LENGTH_ENTRY) == 8);

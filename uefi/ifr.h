// The internal forms representation (IFR) of the UEFI standard's HII chapter: the opcodes of a
// forms package, their records as a driver writes them, and the flags and GUIDs that the setup
// engine reads. Records are packed byte layouts; a reader takes them apart through ByteReader
// and checks each opcode's length against its record first.
#pragma once

#include <cstddef>

#include "uefi/hii_value.h"

// ---- Opcodes ------------------------------------------------------------------------------------

inline constexpr uint8_t EFI_IFR_FORM_OP = 0x01;
inline constexpr uint8_t EFI_IFR_SUBTITLE_OP = 0x02;
inline constexpr uint8_t EFI_IFR_TEXT_OP = 0x03;
inline constexpr uint8_t EFI_IFR_IMAGE_OP = 0x04;
inline constexpr uint8_t EFI_IFR_ONE_OF_OP = 0x05;
inline constexpr uint8_t EFI_IFR_CHECKBOX_OP = 0x06;
inline constexpr uint8_t EFI_IFR_NUMERIC_OP = 0x07;
inline constexpr uint8_t EFI_IFR_PASSWORD_OP = 0x08;
inline constexpr uint8_t EFI_IFR_ONE_OF_OPTION_OP = 0x09;
inline constexpr uint8_t EFI_IFR_SUPPRESS_IF_OP = 0x0A;
inline constexpr uint8_t EFI_IFR_LOCKED_OP = 0x0B;
inline constexpr uint8_t EFI_IFR_ACTION_OP = 0x0C;
inline constexpr uint8_t EFI_IFR_RESET_BUTTON_OP = 0x0D;
inline constexpr uint8_t EFI_IFR_FORM_SET_OP = 0x0E;
inline constexpr uint8_t EFI_IFR_REF_OP = 0x0F;
inline constexpr uint8_t EFI_IFR_NO_SUBMIT_IF_OP = 0x10;
inline constexpr uint8_t EFI_IFR_INCONSISTENT_IF_OP = 0x11;
inline constexpr uint8_t EFI_IFR_EQ_ID_VAL_OP = 0x12;
inline constexpr uint8_t EFI_IFR_EQ_ID_ID_OP = 0x13;
inline constexpr uint8_t EFI_IFR_EQ_ID_VAL_LIST_OP = 0x14;
inline constexpr uint8_t EFI_IFR_AND_OP = 0x15;
inline constexpr uint8_t EFI_IFR_OR_OP = 0x16;
inline constexpr uint8_t EFI_IFR_NOT_OP = 0x17;
inline constexpr uint8_t EFI_IFR_RULE_OP = 0x18;
inline constexpr uint8_t EFI_IFR_GRAY_OUT_IF_OP = 0x19;
inline constexpr uint8_t EFI_IFR_DATE_OP = 0x1A;
inline constexpr uint8_t EFI_IFR_TIME_OP = 0x1B;
inline constexpr uint8_t EFI_IFR_STRING_OP = 0x1C;
inline constexpr uint8_t EFI_IFR_REFRESH_OP = 0x1D;
inline constexpr uint8_t EFI_IFR_DISABLE_IF_OP = 0x1E;
inline constexpr uint8_t EFI_IFR_ANIMATION_OP = 0x1F;
inline constexpr uint8_t EFI_IFR_TO_LOWER_OP = 0x20;
inline constexpr uint8_t EFI_IFR_TO_UPPER_OP = 0x21;
inline constexpr uint8_t EFI_IFR_MAP_OP = 0x22;
inline constexpr uint8_t EFI_IFR_ORDERED_LIST_OP = 0x23;
inline constexpr uint8_t EFI_IFR_VARSTORE_OP = 0x24;
inline constexpr uint8_t EFI_IFR_VARSTORE_NAME_VALUE_OP = 0x25;
inline constexpr uint8_t EFI_IFR_VARSTORE_EFI_OP = 0x26;
inline constexpr uint8_t EFI_IFR_VARSTORE_DEVICE_OP = 0x27;
inline constexpr uint8_t EFI_IFR_VERSION_OP = 0x28;
inline constexpr uint8_t EFI_IFR_END_OP = 0x29;
inline constexpr uint8_t EFI_IFR_MATCH_OP = 0x2A;
inline constexpr uint8_t EFI_IFR_GET_OP = 0x2B;
inline constexpr uint8_t EFI_IFR_SET_OP = 0x2C;
inline constexpr uint8_t EFI_IFR_READ_OP = 0x2D;
inline constexpr uint8_t EFI_IFR_WRITE_OP = 0x2E;
inline constexpr uint8_t EFI_IFR_EQUAL_OP = 0x2F;
inline constexpr uint8_t EFI_IFR_NOT_EQUAL_OP = 0x30;
inline constexpr uint8_t EFI_IFR_GREATER_THAN_OP = 0x31;
inline constexpr uint8_t EFI_IFR_GREATER_EQUAL_OP = 0x32;
inline constexpr uint8_t EFI_IFR_LESS_THAN_OP = 0x33;
inline constexpr uint8_t EFI_IFR_LESS_EQUAL_OP = 0x34;
inline constexpr uint8_t EFI_IFR_BITWISE_AND_OP = 0x35;
inline constexpr uint8_t EFI_IFR_BITWISE_OR_OP = 0x36;
inline constexpr uint8_t EFI_IFR_BITWISE_NOT_OP = 0x37;
inline constexpr uint8_t EFI_IFR_SHIFT_LEFT_OP = 0x38;
inline constexpr uint8_t EFI_IFR_SHIFT_RIGHT_OP = 0x39;
inline constexpr uint8_t EFI_IFR_ADD_OP = 0x3A;
inline constexpr uint8_t EFI_IFR_SUBTRACT_OP = 0x3B;
inline constexpr uint8_t EFI_IFR_MULTIPLY_OP = 0x3C;
inline constexpr uint8_t EFI_IFR_DIVIDE_OP = 0x3D;
inline constexpr uint8_t EFI_IFR_MODULO_OP = 0x3E;
inline constexpr uint8_t EFI_IFR_RULE_REF_OP = 0x3F;
inline constexpr uint8_t EFI_IFR_QUESTION_REF1_OP = 0x40;
inline constexpr uint8_t EFI_IFR_QUESTION_REF2_OP = 0x41;
inline constexpr uint8_t EFI_IFR_UINT8_OP = 0x42;
inline constexpr uint8_t EFI_IFR_UINT16_OP = 0x43;
inline constexpr uint8_t EFI_IFR_UINT32_OP = 0x44;
inline constexpr uint8_t EFI_IFR_UINT64_OP = 0x45;
inline constexpr uint8_t EFI_IFR_TRUE_OP = 0x46;
inline constexpr uint8_t EFI_IFR_FALSE_OP = 0x47;
inline constexpr uint8_t EFI_IFR_TO_UINT_OP = 0x48;
inline constexpr uint8_t EFI_IFR_TO_STRING_OP = 0x49;
inline constexpr uint8_t EFI_IFR_TO_BOOLEAN_OP = 0x4A;
inline constexpr uint8_t EFI_IFR_MID_OP = 0x4B;
inline constexpr uint8_t EFI_IFR_FIND_OP = 0x4C;
inline constexpr uint8_t EFI_IFR_TOKEN_OP = 0x4D;
inline constexpr uint8_t EFI_IFR_STRING_REF1_OP = 0x4E;
inline constexpr uint8_t EFI_IFR_STRING_REF2_OP = 0x4F;
inline constexpr uint8_t EFI_IFR_CONDITIONAL_OP = 0x50;
inline constexpr uint8_t EFI_IFR_QUESTION_REF3_OP = 0x51;
inline constexpr uint8_t EFI_IFR_ZERO_OP = 0x52;
inline constexpr uint8_t EFI_IFR_ONE_OP = 0x53;
inline constexpr uint8_t EFI_IFR_ONES_OP = 0x54;
inline constexpr uint8_t EFI_IFR_UNDEFINED_OP = 0x55;
inline constexpr uint8_t EFI_IFR_LENGTH_OP = 0x56;
inline constexpr uint8_t EFI_IFR_DUP_OP = 0x57;
inline constexpr uint8_t EFI_IFR_THIS_OP = 0x58;
inline constexpr uint8_t EFI_IFR_SPAN_OP = 0x59;
inline constexpr uint8_t EFI_IFR_VALUE_OP = 0x5A;
inline constexpr uint8_t EFI_IFR_DEFAULT_OP = 0x5B;
inline constexpr uint8_t EFI_IFR_DEFAULTSTORE_OP = 0x5C;
inline constexpr uint8_t EFI_IFR_FORM_MAP_OP = 0x5D;
inline constexpr uint8_t EFI_IFR_CATENATE_OP = 0x5E;
inline constexpr uint8_t EFI_IFR_GUID_OP = 0x5F;
inline constexpr uint8_t EFI_IFR_SECURITY_OP = 0x60;
inline constexpr uint8_t EFI_IFR_MODAL_TAG_OP = 0x61;
inline constexpr uint8_t EFI_IFR_REFRESH_ID_OP = 0x62;
inline constexpr uint8_t EFI_IFR_WARNING_IF_OP = 0x63;
inline constexpr uint8_t EFI_IFR_MATCH2_OP = 0x64;

// ---- GUIDs --------------------------------------------------------------------------------------

// Class GUIDs of a form set: where a forms browser is to show it.
inline constexpr EFI_GUID EFI_HII_PLATFORM_SETUP_FORMSET_GUID = {
    0x93039971, 0x8545, 0x4b04, {0xb4, 0x5e, 0x32, 0xeb, 0x83, 0x26, 0x04, 0x0e}};
inline constexpr EFI_GUID EFI_HII_DRIVER_HEALTH_FORMSET_GUID = {
    0xf22fc20c, 0x8cf4, 0x45eb, {0x8e, 0x06, 0xad, 0x4e, 0x50, 0xb9, 0x5d, 0xd3}};
inline constexpr EFI_GUID EFI_HII_USER_CREDENTIAL_FORMSET_GUID = {
    0x337f4407, 0x5aee, 0x4b83, {0xb2, 0xa7, 0x4e, 0xad, 0xca, 0x30, 0x77, 0xcd}};

// The method of a form map that a standard forms browser understands.
inline constexpr EFI_GUID EFI_HII_STANDARD_FORM_GUID = {
    0x3bd2f4ec, 0xe524, 0x46e4, {0xa9, 0xd8, 0x51, 0x01, 0x17, 0x42, 0x55, 0x62}};

// The GUID under which firmware vendors carry labels, banners, time-outs and the class and
// subclass of a form set in EFI_IFR_GUID_OP records (extended opcode at offset 18).
inline constexpr EFI_GUID kIfrVendorExtensionGuid = {
    0x0f0b1735, 0x87a0, 0x4193, {0xb2, 0x66, 0x53, 0x8c, 0x38, 0xaf, 0x48, 0xce}};
inline constexpr uint8_t kIfrExtendLabel = 0x00;
inline constexpr uint8_t kIfrExtendBanner = 0x01;
inline constexpr uint8_t kIfrExtendTimeout = 0x02;
inline constexpr uint8_t kIfrExtendClass = 0x03;
inline constexpr uint8_t kIfrExtendSubclass = 0x04;

// ---- Flags --------------------------------------------------------------------------------------

// Question flags (EFI_IFR_QUESTION_HEADER.flags).
inline constexpr uint8_t EFI_IFR_FLAG_READ_ONLY = 0x01;
inline constexpr uint8_t EFI_IFR_FLAG_CALLBACK = 0x04;
inline constexpr uint8_t EFI_IFR_FLAG_RESET_REQUIRED = 0x10;
inline constexpr uint8_t EFI_IFR_FLAG_REST_STYLE = 0x20;
inline constexpr uint8_t EFI_IFR_FLAG_RECONNECT_REQUIRED = 0x40;
inline constexpr uint8_t EFI_IFR_FLAG_OPTIONS_ONLY = 0x80;

// Numeric and one-of flags: the value's size, and for numerics how it is shown.
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE = 0x03;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_1 = 0x00;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_2 = 0x01;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_4 = 0x02;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_8 = 0x03;
inline constexpr uint8_t EFI_IFR_DISPLAY = 0x30;
inline constexpr uint8_t EFI_IFR_DISPLAY_INT_DEC = 0x00;
inline constexpr uint8_t EFI_IFR_DISPLAY_UINT_DEC = 0x10;
inline constexpr uint8_t EFI_IFR_DISPLAY_UINT_HEX = 0x20;

inline constexpr uint8_t EFI_IFR_CHECKBOX_DEFAULT = 0x01;
inline constexpr uint8_t EFI_IFR_CHECKBOX_DEFAULT_MFG = 0x02;

inline constexpr uint8_t EFI_IFR_STRING_MULTI_LINE = 0x01;

inline constexpr uint8_t EFI_IFR_UNIQUE_SET = 0x01;
inline constexpr uint8_t EFI_IFR_NO_EMPTY_SET = 0x02;

inline constexpr uint8_t EFI_QF_DATE_YEAR_SUPPRESS = 0x01;
inline constexpr uint8_t EFI_QF_DATE_MONTH_SUPPRESS = 0x02;
inline constexpr uint8_t EFI_QF_DATE_DAY_SUPPRESS = 0x04;
inline constexpr uint8_t QF_TIME_HOUR_SUPPRESS = 0x01;
inline constexpr uint8_t QF_TIME_MINUTE_SUPPRESS = 0x02;
inline constexpr uint8_t QF_TIME_SECOND_SUPPRESS = 0x04;
// Where a date or time question keeps its value: its variable, the real-time clock, or the
// wake-up time.
inline constexpr uint8_t EFI_QF_DATE_STORAGE = 0x30;
inline constexpr uint8_t QF_DATE_STORAGE_NORMAL = 0x00;
inline constexpr uint8_t QF_DATE_STORAGE_TIME = 0x10;
inline constexpr uint8_t QF_DATE_STORAGE_WAKEUP = 0x20;

inline constexpr uint8_t EFI_IFR_OPTION_DEFAULT = 0x10;
inline constexpr uint8_t EFI_IFR_OPTION_DEFAULT_MFG = 0x20;

inline constexpr uint8_t EFI_IFR_FLAGS_HORIZONTAL = 0x01;

// Form-set flags: the number of class GUIDs that follow the header.
inline constexpr uint8_t kFormSetClassGuidCountMask = 0x03;

inline constexpr uint8_t EFI_IFR_STRING_UNSIGNED_DEC = 0;
inline constexpr uint8_t EFI_IFR_STRING_SIGNED_DEC = 1;
inline constexpr uint8_t EFI_IFR_STRING_LOWERCASE_HEX = 2;
inline constexpr uint8_t EFI_IFR_STRING_UPPERCASE_HEX = 3;
inline constexpr uint8_t EFI_IFR_STRING_ASCII = 0;
inline constexpr uint8_t EFI_IFR_STRING_UNICODE = 8;

inline constexpr uint8_t EFI_IFR_FF_CASE_SENSITIVE = 0x00;
inline constexpr uint8_t EFI_IFR_FF_CASE_INSENSITIVE = 0x01;

inline constexpr uint8_t EFI_IFR_FLAGS_FIRST_MATCHING = 0x00;
inline constexpr uint8_t EFI_IFR_FLAGS_FIRST_NON_MATCHING = 0x01;

// The store type of EFI_IFR_GET_OP and EFI_IFR_SET_OP.
inline constexpr uint8_t EFI_IFR_VARSTORE_TYPE_BUFFER = 0x00;
inline constexpr uint8_t EFI_IFR_VARSTORE_TYPE_NAME_VALUE = 0x01;
inline constexpr uint8_t EFI_IFR_VARSTORE_TYPE_EFI_NAME_VALUE = 0x02;
inline constexpr uint8_t EFI_IFR_VARSTORE_TYPE_EFI_BUFFER = 0x03;

// Default stores.
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_STANDARD = 0x0000;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_MANUFACTURING = 0x0001;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_SAFE = 0x0002;

#pragma pack(push, 1)

// ---- Headers ------------------------------------------------------------------------------------

// The opcode and a 7-bit length (this header included); bit 7 opens a scope that an
// EFI_IFR_END_OP closes.
struct EFI_IFR_OP_HEADER {
  uint8_t op_code;
  uint8_t length_and_scope;

  constexpr uint8_t Length() const { return length_and_scope & 0x7F; }
  constexpr bool Scope() const { return (length_and_scope & 0x80) != 0; }
};
static_assert(sizeof(EFI_IFR_OP_HEADER) == 2);
inline constexpr uint8_t kIfrLengthMask = 0x7F;
inline constexpr uint8_t kIfrScopeBit = 0x80;
inline constexpr size_t kIfrMaxOpcodeLength = kIfrLengthMask;

struct EFI_IFR_STATEMENT_HEADER {
  EFI_STRING_ID prompt;
  EFI_STRING_ID help;
};
static_assert(sizeof(EFI_IFR_STATEMENT_HEADER) == 4);

// `var_store_info` is the byte offset in a buffer store, or the string token of the name in a
// name/value store.
struct EFI_IFR_QUESTION_HEADER {
  EFI_IFR_STATEMENT_HEADER header;
  EFI_QUESTION_ID question_id;
  EFI_VARSTORE_ID var_store_id;
  uint16_t var_store_info;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_QUESTION_HEADER) == 11);

// Field offsets from the start of a question opcode, as readers that step over bytes use them.
inline constexpr size_t kIfrPromptOffset = 2;
inline constexpr size_t kIfrHelpOffset = 4;
inline constexpr size_t kIfrQuestionIdOffset = 6;
inline constexpr size_t kIfrVarStoreIdOffset = 8;
inline constexpr size_t kIfrVarStoreInfoOffset = 10;
inline constexpr size_t kIfrQuestionFlagsOffset = 12;
inline constexpr size_t kIfrQuestionBodyOffset = 13;

// ---- Form sets, forms and stores ----------------------------------------------------------------

// Followed by (flags & 3) class GUIDs.
struct EFI_IFR_FORM_SET {
  EFI_IFR_OP_HEADER header;
  EFI_GUID guid;
  EFI_STRING_ID form_set_title;
  EFI_STRING_ID help;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_FORM_SET) == 23);
static_assert(offsetof(EFI_IFR_FORM_SET, form_set_title) == 18);
inline constexpr size_t kFormSetClassGuidOffset = sizeof(EFI_IFR_FORM_SET);

struct EFI_IFR_FORM {
  EFI_IFR_OP_HEADER header;
  EFI_FORM_ID form_id;
  EFI_STRING_ID form_title;
};
static_assert(sizeof(EFI_IFR_FORM) == 6);

struct EFI_IFR_FORM_MAP_METHOD {
  EFI_STRING_ID method_title;
  EFI_GUID method_identifier;
};
static_assert(sizeof(EFI_IFR_FORM_MAP_METHOD) == 18);

// Followed by at least one EFI_IFR_FORM_MAP_METHOD.
struct EFI_IFR_FORM_MAP {
  EFI_IFR_OP_HEADER header;
  EFI_FORM_ID form_id;
};
static_assert(sizeof(EFI_IFR_FORM_MAP) == 4);

// Followed by the terminated ASCII name.
struct EFI_IFR_VARSTORE {
  EFI_IFR_OP_HEADER header;
  EFI_GUID guid;
  EFI_VARSTORE_ID var_store_id;
  uint16_t size;
};
static_assert(sizeof(EFI_IFR_VARSTORE) == 22);
static_assert(offsetof(EFI_IFR_VARSTORE, var_store_id) == 18);

struct EFI_IFR_VARSTORE_NAME_VALUE {
  EFI_IFR_OP_HEADER header;
  EFI_VARSTORE_ID var_store_id;
  EFI_GUID guid;
};
static_assert(sizeof(EFI_IFR_VARSTORE_NAME_VALUE) == 20);

// Followed by the terminated ASCII name.
struct EFI_IFR_VARSTORE_EFI {
  EFI_IFR_OP_HEADER header;
  EFI_VARSTORE_ID var_store_id;
  EFI_GUID guid;
  uint32_t attributes;
  uint16_t size;
};
static_assert(sizeof(EFI_IFR_VARSTORE_EFI) == 26);
static_assert(offsetof(EFI_IFR_VARSTORE_EFI, attributes) == 20);

struct EFI_IFR_VARSTORE_DEVICE {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID device_path;
};
static_assert(sizeof(EFI_IFR_VARSTORE_DEVICE) == 4);

struct EFI_IFR_DEFAULTSTORE {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID default_name;
  EFI_DEFAULT_ID default_id;
};
static_assert(sizeof(EFI_IFR_DEFAULTSTORE) == 6);

// ---- Statements ---------------------------------------------------------------------------------

struct EFI_IFR_SUBTITLE {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_STATEMENT_HEADER statement;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_SUBTITLE) == 7);

struct EFI_IFR_TEXT {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_STATEMENT_HEADER statement;
  EFI_STRING_ID text_two;
};
static_assert(sizeof(EFI_IFR_TEXT) == 8);

struct EFI_IFR_IMAGE {
  EFI_IFR_OP_HEADER header;
  EFI_IMAGE_ID id;
};
static_assert(sizeof(EFI_IFR_IMAGE) == 4);

struct EFI_IFR_RESET_BUTTON {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_STATEMENT_HEADER statement;
  EFI_DEFAULT_ID default_id;
};
static_assert(sizeof(EFI_IFR_RESET_BUTTON) == 8);

// ---- Questions ----------------------------------------------------------------------------------

// A reference takes one of five sizes; the longer ones name a question, a form set and a device.
struct EFI_IFR_REF {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  EFI_FORM_ID form_id;
};
static_assert(sizeof(EFI_IFR_REF) == 15);

struct EFI_IFR_REF2 {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  EFI_FORM_ID form_id;
  EFI_QUESTION_ID question_id;
};
static_assert(sizeof(EFI_IFR_REF2) == 17);

struct EFI_IFR_REF3 {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  EFI_FORM_ID form_id;
  EFI_QUESTION_ID question_id;
  EFI_GUID form_set_id;
};
static_assert(sizeof(EFI_IFR_REF3) == 33);

struct EFI_IFR_REF4 {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  EFI_FORM_ID form_id;
  EFI_QUESTION_ID question_id;
  EFI_GUID form_set_id;
  EFI_STRING_ID device_path;
};
static_assert(sizeof(EFI_IFR_REF4) == 35);

// The target is the question's value (an EFI_HII_REF).
struct EFI_IFR_REF5 {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
};
static_assert(sizeof(EFI_IFR_REF5) == 13);

// The limits of a one-of or numeric, in the size its flags give.
struct EFI_IFR_NUMERIC_LIMITS_8 {
  uint8_t min_value;
  uint8_t max_value;
  uint8_t step;
};
struct EFI_IFR_NUMERIC_LIMITS_16 {
  uint16_t min_value;
  uint16_t max_value;
  uint16_t step;
};
struct EFI_IFR_NUMERIC_LIMITS_32 {
  uint32_t min_value;
  uint32_t max_value;
  uint32_t step;
};
struct EFI_IFR_NUMERIC_LIMITS_64 {
  uint64_t min_value;
  uint64_t max_value;
  uint64_t step;
};
static_assert(sizeof(EFI_IFR_NUMERIC_LIMITS_8) == 3);
static_assert(sizeof(EFI_IFR_NUMERIC_LIMITS_16) == 6);
static_assert(sizeof(EFI_IFR_NUMERIC_LIMITS_32) == 12);
static_assert(sizeof(EFI_IFR_NUMERIC_LIMITS_64) == 24);

// EFI_IFR_ONE_OF and EFI_IFR_NUMERIC share this shape; the limits follow the flags.
struct EFI_IFR_NUMERIC_HEADER {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_NUMERIC_HEADER) == 14);
inline constexpr size_t kIfrNumericLimitsOffset = sizeof(EFI_IFR_NUMERIC_HEADER);

template <typename Limits>
struct EFI_IFR_NUMERIC_OF {
  EFI_IFR_NUMERIC_HEADER numeric;
  Limits data;
};
using EFI_IFR_NUMERIC_8 = EFI_IFR_NUMERIC_OF<EFI_IFR_NUMERIC_LIMITS_8>;
using EFI_IFR_NUMERIC_16 = EFI_IFR_NUMERIC_OF<EFI_IFR_NUMERIC_LIMITS_16>;
using EFI_IFR_NUMERIC_32 = EFI_IFR_NUMERIC_OF<EFI_IFR_NUMERIC_LIMITS_32>;
using EFI_IFR_NUMERIC_64 = EFI_IFR_NUMERIC_OF<EFI_IFR_NUMERIC_LIMITS_64>;
static_assert(sizeof(EFI_IFR_NUMERIC_8) == 17);
static_assert(sizeof(EFI_IFR_NUMERIC_16) == 20);
static_assert(sizeof(EFI_IFR_NUMERIC_32) == 26);
static_assert(sizeof(EFI_IFR_NUMERIC_64) == 38);

struct EFI_IFR_CHECKBOX {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_CHECKBOX) == 14);

struct EFI_IFR_PASSWORD {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint16_t min_size;
  uint16_t max_size;
};
static_assert(sizeof(EFI_IFR_PASSWORD) == 17);

struct EFI_IFR_STRING {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint8_t min_size;
  uint8_t max_size;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_STRING) == 16);

struct EFI_IFR_ORDERED_LIST {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint8_t max_containers;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_ORDERED_LIST) == 15);

struct EFI_IFR_DATE {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_DATE) == 14);

struct EFI_IFR_TIME {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_TIME) == 14);

// The long form carries a configuration string that the browser routes when the action runs.
struct EFI_IFR_ACTION {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
  EFI_STRING_ID question_config;
};
static_assert(sizeof(EFI_IFR_ACTION) == 15);

struct EFI_IFR_ACTION_1 {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
};
static_assert(sizeof(EFI_IFR_ACTION_1) == 13);

// Followed by the value in the size its type gives.
struct EFI_IFR_ONE_OF_OPTION {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID option;
  uint8_t flags;
  uint8_t type;
};
static_assert(sizeof(EFI_IFR_ONE_OF_OPTION) == 6);
inline constexpr size_t kIfrOptionValueOffset = sizeof(EFI_IFR_ONE_OF_OPTION);

// Followed by the value in the size its type gives (a buffer runs to the opcode's end); with its
// scope open the value is an expression instead.
struct EFI_IFR_DEFAULT {
  EFI_IFR_OP_HEADER header;
  EFI_DEFAULT_ID default_id;
  uint8_t type;
};
static_assert(sizeof(EFI_IFR_DEFAULT) == 5);
inline constexpr size_t kIfrDefaultValueOffset = sizeof(EFI_IFR_DEFAULT);

// Followed by vendor data.
struct EFI_IFR_GUID {
  EFI_IFR_OP_HEADER header;
  EFI_GUID guid;
};
static_assert(sizeof(EFI_IFR_GUID) == 18);

// The vendor extension of kIfrVendorExtensionGuid: an extended opcode and its 16-bit value.
struct IFR_VENDOR_EXTENSION {
  EFI_IFR_OP_HEADER header;
  EFI_GUID guid;
  uint8_t extend_op_code;
  uint16_t value;  // label number, class, subclass or time-out
};
static_assert(sizeof(IFR_VENDOR_EXTENSION) == 21);
inline constexpr size_t kIfrExtendOpCodeOffset = offsetof(IFR_VENDOR_EXTENSION, extend_op_code);
inline constexpr size_t kIfrExtendValueOffset = offsetof(IFR_VENDOR_EXTENSION, value);

// ---- Conditions and refresh ---------------------------------------------------------------------

struct EFI_IFR_SUPPRESS_IF {
  EFI_IFR_OP_HEADER header;
};
struct EFI_IFR_GRAY_OUT_IF {
  EFI_IFR_OP_HEADER header;
};
struct EFI_IFR_DISABLE_IF {
  EFI_IFR_OP_HEADER header;
};
static_assert(sizeof(EFI_IFR_SUPPRESS_IF) == 2);

struct EFI_IFR_INCONSISTENT_IF {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID error;
};
struct EFI_IFR_NO_SUBMIT_IF {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID error;
};
static_assert(sizeof(EFI_IFR_INCONSISTENT_IF) == 4);
static_assert(sizeof(EFI_IFR_NO_SUBMIT_IF) == 4);

struct EFI_IFR_WARNING_IF {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID warning;
  uint8_t time_out;
};
static_assert(sizeof(EFI_IFR_WARNING_IF) == 5);

struct EFI_IFR_REFRESH {
  EFI_IFR_OP_HEADER header;
  uint8_t refresh_interval;  // seconds
};
static_assert(sizeof(EFI_IFR_REFRESH) == 3);

struct EFI_IFR_REFRESH_ID {
  EFI_IFR_OP_HEADER header;
  EFI_GUID refresh_event_group_id;
};
static_assert(sizeof(EFI_IFR_REFRESH_ID) == 18);

struct EFI_IFR_RULE {
  EFI_IFR_OP_HEADER header;
  uint8_t rule_id;
};
static_assert(sizeof(EFI_IFR_RULE) == 3);

struct EFI_IFR_LOCKED {
  EFI_IFR_OP_HEADER header;
};
struct EFI_IFR_MODAL_TAG {
  EFI_IFR_OP_HEADER header;
};
struct EFI_IFR_END {
  EFI_IFR_OP_HEADER header;
};
static_assert(sizeof(EFI_IFR_END) == 2);

// ---- Expressions --------------------------------------------------------------------------------

struct EFI_IFR_EQ_ID_VAL {
  EFI_IFR_OP_HEADER header;
  EFI_QUESTION_ID question_id;
  uint16_t value;
};
static_assert(sizeof(EFI_IFR_EQ_ID_VAL) == 6);

struct EFI_IFR_EQ_ID_ID {
  EFI_IFR_OP_HEADER header;
  EFI_QUESTION_ID question_id_1;
  EFI_QUESTION_ID question_id_2;
};
static_assert(sizeof(EFI_IFR_EQ_ID_ID) == 6);

// Followed by `list_length` 16-bit values.
struct EFI_IFR_EQ_ID_VAL_LIST {
  EFI_IFR_OP_HEADER header;
  EFI_QUESTION_ID question_id;
  uint16_t list_length;
};
static_assert(sizeof(EFI_IFR_EQ_ID_VAL_LIST) == 6);

struct EFI_IFR_QUESTION_REF1 {
  EFI_IFR_OP_HEADER header;
  EFI_QUESTION_ID question_id;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF1) == 4);

struct EFI_IFR_QUESTION_REF2 {
  EFI_IFR_OP_HEADER header;
};

// Three sizes: the bare opcode, with a device path, with a device path and a form set.
struct EFI_IFR_QUESTION_REF3 {
  EFI_IFR_OP_HEADER header;
};
struct EFI_IFR_QUESTION_REF3_2 {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID device_path;
};
struct EFI_IFR_QUESTION_REF3_3 {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID device_path;
  EFI_GUID guid;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF3_2) == 4);
static_assert(sizeof(EFI_IFR_QUESTION_REF3_3) == 20);

struct EFI_IFR_RULE_REF {
  EFI_IFR_OP_HEADER header;
  uint8_t rule_id;
};
static_assert(sizeof(EFI_IFR_RULE_REF) == 3);

struct EFI_IFR_STRING_REF1 {
  EFI_IFR_OP_HEADER header;
  EFI_STRING_ID string_id;
};
static_assert(sizeof(EFI_IFR_STRING_REF1) == 4);

struct EFI_IFR_UINT8 {
  EFI_IFR_OP_HEADER header;
  uint8_t value;
};
struct EFI_IFR_UINT16 {
  EFI_IFR_OP_HEADER header;
  uint16_t value;
};
struct EFI_IFR_UINT32 {
  EFI_IFR_OP_HEADER header;
  uint32_t value;
};
struct EFI_IFR_UINT64 {
  EFI_IFR_OP_HEADER header;
  uint64_t value;
};
static_assert(sizeof(EFI_IFR_UINT8) == 3);
static_assert(sizeof(EFI_IFR_UINT16) == 4);
static_assert(sizeof(EFI_IFR_UINT32) == 6);
static_assert(sizeof(EFI_IFR_UINT64) == 10);

struct EFI_IFR_TO_STRING {
  EFI_IFR_OP_HEADER header;
  uint8_t format;
};
struct EFI_IFR_FIND {
  EFI_IFR_OP_HEADER header;
  uint8_t format;
};
struct EFI_IFR_SPAN {
  EFI_IFR_OP_HEADER header;
  uint8_t flags;
};
static_assert(sizeof(EFI_IFR_TO_STRING) == 3);
static_assert(sizeof(EFI_IFR_FIND) == 3);
static_assert(sizeof(EFI_IFR_SPAN) == 3);

// EFI_IFR_GET and EFI_IFR_SET name a store, a place in it and the kind of store.
struct EFI_IFR_GET {
  EFI_IFR_OP_HEADER header;
  EFI_VARSTORE_ID var_store_id;
  uint16_t var_store_info;
  uint8_t var_store_type;
};
struct EFI_IFR_SET {
  EFI_IFR_OP_HEADER header;
  EFI_VARSTORE_ID var_store_id;
  uint16_t var_store_info;
  uint8_t var_store_type;
};
static_assert(sizeof(EFI_IFR_GET) == 7);
static_assert(sizeof(EFI_IFR_SET) == 7);

struct EFI_IFR_MATCH2 {
  EFI_IFR_OP_HEADER header;
  EFI_GUID syntax_type;
};
static_assert(sizeof(EFI_IFR_MATCH2) == 18);

struct EFI_IFR_SECURITY {
  EFI_IFR_OP_HEADER header;
  EFI_GUID permissions;
};
static_assert(sizeof(EFI_IFR_SECURITY) == 18);

struct EFI_IFR_ANIMATION {
  EFI_IFR_OP_HEADER header;
  EFI_ANIMATION_ID id;
};
static_assert(sizeof(EFI_IFR_ANIMATION) == 4);

#pragma pack(pop)

// The number of bytes a value of an IFR type takes; 0 for a buffer, a string id counts 2.
constexpr size_t IfrTypeWidth(uint8_t type) {
  switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN:
      return 1;
    case EFI_IFR_TYPE_NUM_SIZE_16:
    case EFI_IFR_TYPE_STRING:
      return 2;
    case EFI_IFR_TYPE_NUM_SIZE_32:
      return 4;
    case EFI_IFR_TYPE_NUM_SIZE_64:
      return 8;
    case EFI_IFR_TYPE_TIME:
      return sizeof(EFI_HII_TIME);
    case EFI_IFR_TYPE_DATE:
      return sizeof(EFI_HII_DATE);
    case EFI_IFR_TYPE_REF:
      return sizeof(EFI_HII_REF);
    default:
      return 0;
  }
}

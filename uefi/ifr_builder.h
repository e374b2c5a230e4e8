// A typed writer of HII forms packages. There is no forms compiler on the build machines, so the
// board's own forms and the tests' forms are written with this: form sets, stores, forms, every
// question with its options and defaults, conditions with their expressions. Scopes that a call
// opens are closed by End(), and whatever is still open when the package is built is closed then.
// Raw() writes bytes as they stand, for packages that are malformed on purpose. The builder only
// writes bytes; it calls no firmware.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "uefi/ifr.h"

// The header every question carries.
struct IFR_QUESTION {
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  EFI_QUESTION_ID id = 0;
  EFI_VARSTORE_ID var_store_id = 0;
  uint16_t var_store_info = 0;  // byte offset, or the name's token in a name/value store
  uint8_t flags = 0;
};

struct IFR_NUMERIC_LIMITS {
  uint64_t minimum = 0;
  uint64_t maximum = 0;
  uint64_t step = 0;
};

class IfrPackageBuilder {
 public:
  // ---- Form set and stores ----
  // Opens the form set's scope. Without class GUIDs the form set is of the platform-setup class.
  IfrPackageBuilder& FormSet(const EFI_GUID& guid, EFI_STRING_ID title, EFI_STRING_ID help,
                             std::initializer_list<EFI_GUID> class_guids = {
                                 EFI_HII_PLATFORM_SETUP_FORMSET_GUID});
  IfrPackageBuilder& FormSetClass(uint16_t form_class);
  IfrPackageBuilder& FormSetSubclass(uint16_t form_subclass);
  IfrPackageBuilder& VarStore(const EFI_GUID& guid, EFI_VARSTORE_ID id, uint16_t size,
                              std::string_view name);
  IfrPackageBuilder& VarStoreEfi(const EFI_GUID& guid, EFI_VARSTORE_ID id, uint32_t attributes,
                                 uint16_t size, std::string_view name);
  IfrPackageBuilder& VarStoreNameValue(const EFI_GUID& guid, EFI_VARSTORE_ID id);
  IfrPackageBuilder& DefaultStore(EFI_STRING_ID name, EFI_DEFAULT_ID id);

  // ---- Forms (each opens a scope) ----
  IfrPackageBuilder& Form(EFI_FORM_ID id, EFI_STRING_ID title);
  IfrPackageBuilder& FormMap(EFI_FORM_ID id,
                             std::initializer_list<EFI_IFR_FORM_MAP_METHOD> methods);

  // ---- Statements ----
  // A subtitle opens a scope only when asked to, so that statements can be nested in it.
  IfrPackageBuilder& Subtitle(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, uint8_t flags = 0,
                              bool open_scope = false);
  IfrPackageBuilder& Text(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, EFI_STRING_ID text_two = 0);
  IfrPackageBuilder& ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help,
                                 EFI_DEFAULT_ID default_id);
  IfrPackageBuilder& Image(EFI_IMAGE_ID id);

  // ---- Questions (each opens a scope) ----
  // `size_flags` is one of EFI_IFR_NUMERIC_SIZE_1 .. _8, with display bits for a numeric.
  IfrPackageBuilder& OneOf(const IFR_QUESTION& question, uint8_t size_flags,
                           const IFR_NUMERIC_LIMITS& limits = {});
  IfrPackageBuilder& Numeric(const IFR_QUESTION& question, uint8_t size_flags,
                             const IFR_NUMERIC_LIMITS& limits);
  IfrPackageBuilder& Checkbox(const IFR_QUESTION& question, uint8_t flags = 0);
  IfrPackageBuilder& Password(const IFR_QUESTION& question, uint16_t min_size, uint16_t max_size);
  IfrPackageBuilder& String(const IFR_QUESTION& question, uint8_t min_size, uint8_t max_size,
                            uint8_t flags = 0);
  IfrPackageBuilder& OrderedList(const IFR_QUESTION& question, uint8_t max_containers,
                                 uint8_t flags = 0);
  IfrPackageBuilder& Date(const IFR_QUESTION& question, uint8_t flags = 0);
  IfrPackageBuilder& Time(const IFR_QUESTION& question, uint8_t flags = 0);
  IfrPackageBuilder& Action(const IFR_QUESTION& question, EFI_STRING_ID question_config = 0);
  // References do not open a scope; the longer forms name a question, a form set and a device.
  IfrPackageBuilder& Ref(const IFR_QUESTION& question, EFI_FORM_ID form_id);
  IfrPackageBuilder& Ref2(const IFR_QUESTION& question, EFI_FORM_ID form_id,
                          EFI_QUESTION_ID target_question);
  IfrPackageBuilder& Ref3(const IFR_QUESTION& question, EFI_FORM_ID form_id,
                          EFI_QUESTION_ID target_question, const EFI_GUID& form_set);
  IfrPackageBuilder& Ref4(const IFR_QUESTION& question, EFI_FORM_ID form_id,
                          EFI_QUESTION_ID target_question, const EFI_GUID& form_set,
                          EFI_STRING_ID device_path);
  IfrPackageBuilder& Ref5(const IFR_QUESTION& question);

  // ---- Inside a question ----
  // A value of `type` (EFI_IFR_TYPE_*), written in the type's width.
  IfrPackageBuilder& Option(EFI_STRING_ID text, uint8_t flags, uint8_t type, uint64_t value);
  IfrPackageBuilder& Default(EFI_DEFAULT_ID id, uint8_t type, uint64_t value);
  IfrPackageBuilder& DefaultBuffer(EFI_DEFAULT_ID id, std::span<const uint8_t> bytes);
  // A default whose value is the expression that follows; opens a scope.
  IfrPackageBuilder& DefaultExpression(EFI_DEFAULT_ID id, uint8_t type);
  IfrPackageBuilder& Refresh(uint8_t interval_seconds);
  IfrPackageBuilder& RefreshId(const EFI_GUID& event_group);
  IfrPackageBuilder& VarStoreDevice(EFI_STRING_ID device_path);
  IfrPackageBuilder& Locked();
  IfrPackageBuilder& ModalTag();
  IfrPackageBuilder& Guid(const EFI_GUID& guid, std::span<const uint8_t> data = {});

  // ---- Conditions (each opens a scope; the expression follows) ----
  IfrPackageBuilder& SuppressIf();
  IfrPackageBuilder& GrayOutIf();
  IfrPackageBuilder& DisableIf();
  IfrPackageBuilder& InconsistentIf(EFI_STRING_ID error);
  IfrPackageBuilder& NoSubmitIf(EFI_STRING_ID error);
  IfrPackageBuilder& WarningIf(EFI_STRING_ID warning, uint8_t time_out);
  IfrPackageBuilder& Rule(uint8_t rule_id);
  // Expression scopes of a question on a form-map page.
  IfrPackageBuilder& Value();
  IfrPackageBuilder& Read();
  IfrPackageBuilder& Write();
  IfrPackageBuilder& Map();

  // ---- Expression operands and operators ----
  IfrPackageBuilder& EqIdVal(EFI_QUESTION_ID question, uint16_t value);
  IfrPackageBuilder& EqIdId(EFI_QUESTION_ID first, EFI_QUESTION_ID second);
  IfrPackageBuilder& EqIdValList(EFI_QUESTION_ID question, std::initializer_list<uint16_t> values);
  IfrPackageBuilder& QuestionRef1(EFI_QUESTION_ID question);
  IfrPackageBuilder& QuestionRef3(EFI_STRING_ID device_path);
  IfrPackageBuilder& QuestionRef3(EFI_STRING_ID device_path, const EFI_GUID& form_set);
  IfrPackageBuilder& RuleRef(uint8_t rule_id);
  IfrPackageBuilder& StringRef1(EFI_STRING_ID token);
  IfrPackageBuilder& Uint8(uint8_t value);
  IfrPackageBuilder& Uint16(uint16_t value);
  IfrPackageBuilder& Uint32(uint32_t value);
  IfrPackageBuilder& Uint64(uint64_t value);
  IfrPackageBuilder& ToString(uint8_t format);
  IfrPackageBuilder& Find(uint8_t format);
  IfrPackageBuilder& Span(uint8_t flags);
  IfrPackageBuilder& Get(EFI_VARSTORE_ID store, uint16_t info, uint8_t store_type);
  IfrPackageBuilder& Set(EFI_VARSTORE_ID store, uint16_t info, uint8_t store_type);
  // Any operator that is an opcode header alone (EFI_IFR_AND_OP, EFI_IFR_TRUE_OP, ...).
  IfrPackageBuilder& Op(uint8_t op_code);

  // Closes the innermost open scope.
  IfrPackageBuilder& End();
  // Bytes written as they stand; scopes are not tracked through them.
  IfrPackageBuilder& Raw(std::span<const uint8_t> bytes);
  IfrPackageBuilder& Raw(std::initializer_list<uint8_t> bytes);

  // Where the next opcode goes, counted from the start of the package (its 4-byte header
  // included), so that a test can find an opcode in the built package.
  size_t Position() const { return kPackageHeaderSize + ifr_.size(); }
  size_t OpenScopes() const { return open_scopes_; }

  // The forms package: its header, then the opcodes, every open scope closed.
  std::vector<uint8_t> Build() const;

  // A package list of `packages` and the end package.
  static std::vector<uint8_t> PackageList(const EFI_GUID& guid,
                                          std::initializer_list<std::span<const uint8_t>> packages);

  static constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);

 private:
  IfrPackageBuilder& Opcode(uint8_t op_code, bool open_scope, std::span<const uint8_t> body);
  IfrPackageBuilder& QuestionOpcode(uint8_t op_code, const IFR_QUESTION& question,
                                    std::span<const uint8_t> body, bool open_scope);

  std::vector<uint8_t> ifr_;
  size_t open_scopes_ = 0;
};

#include "uefi/ifr_builder.h"

#include <cstring>

namespace {

// The body of one opcode, little-endian as IFR stores it.
class Body {
 public:
  Body& U8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  Body& U16(uint16_t value) { return Le(value, 2); }
  Body& U32(uint32_t value) { return Le(value, 4); }
  Body& U64(uint64_t value) { return Le(value, 8); }
  Body& Le(uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  Body& Guid(const EFI_GUID& guid) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&guid);
    bytes_.insert(bytes_.end(), raw, raw + sizeof(guid));
    return *this;
  }
  Body& Ascii(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
  }
  Body& Append(std::span<const uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

size_t NumericWidth(uint8_t size_flags) { return size_t{1} << (size_flags & EFI_IFR_NUMERIC_SIZE); }

Body& TypedValue(Body& body, uint8_t type, uint64_t value) {
  const size_t width = IfrTypeWidth(type);
  return body.Le(value, width == 0 ? 1 : width > sizeof(value) ? sizeof(value) : width);
}

Body NumericBody(uint8_t size_flags, const IFR_NUMERIC_LIMITS& limits) {
  Body body;
  const size_t width = NumericWidth(size_flags);
  body.U8(size_flags).Le(limits.minimum, width).Le(limits.maximum, width).Le(limits.step, width);
  return body;
}

}  // namespace

IfrPackageBuilder& IfrPackageBuilder::Opcode(uint8_t op_code, bool open_scope,
                                             std::span<const uint8_t> body) {
  const size_t length = sizeof(EFI_IFR_OP_HEADER) + body.size();
  ifr_.push_back(op_code);
  ifr_.push_back(static_cast<uint8_t>((length & kIfrLengthMask) | (open_scope ? kIfrScopeBit : 0)));
  ifr_.insert(ifr_.end(), body.begin(), body.end());
  if (open_scope) ++open_scopes_;
  return *this;
}

IfrPackageBuilder& IfrPackageBuilder::QuestionOpcode(uint8_t op_code, const IFR_QUESTION& question,
                                                     std::span<const uint8_t> tail,
                                                     bool open_scope) {
  Body body;
  body.U16(question.prompt)
      .U16(question.help)
      .U16(question.id)
      .U16(question.var_store_id)
      .U16(question.var_store_info)
      .U8(question.flags)
      .Append(tail);
  return Opcode(op_code, open_scope, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::FormSet(const EFI_GUID& guid, EFI_STRING_ID title,
                                              EFI_STRING_ID help,
                                              std::initializer_list<EFI_GUID> class_guids) {
  Body body;
  body.Guid(guid).U16(title).U16(help).U8(
      static_cast<uint8_t>(class_guids.size() & kFormSetClassGuidCountMask));
  for (const EFI_GUID& class_guid : class_guids) body.Guid(class_guid);
  return Opcode(EFI_IFR_FORM_SET_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::FormSetClass(uint16_t form_class) {
  Body body;
  body.Guid(kIfrVendorExtensionGuid).U8(kIfrExtendClass).U16(form_class);
  return Opcode(EFI_IFR_GUID_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::FormSetSubclass(uint16_t form_subclass) {
  Body body;
  body.Guid(kIfrVendorExtensionGuid).U8(kIfrExtendSubclass).U16(form_subclass);
  return Opcode(EFI_IFR_GUID_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::VarStore(const EFI_GUID& guid, EFI_VARSTORE_ID id,
                                               uint16_t size, std::string_view name) {
  Body body;
  body.Guid(guid).U16(id).U16(size).Ascii(name);
  return Opcode(EFI_IFR_VARSTORE_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::VarStoreEfi(const EFI_GUID& guid, EFI_VARSTORE_ID id,
                                                  uint32_t attributes, uint16_t size,
                                                  std::string_view name) {
  Body body;
  body.U16(id).Guid(guid).U32(attributes).U16(size).Ascii(name);
  return Opcode(EFI_IFR_VARSTORE_EFI_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::VarStoreNameValue(const EFI_GUID& guid, EFI_VARSTORE_ID id) {
  Body body;
  body.U16(id).Guid(guid);
  return Opcode(EFI_IFR_VARSTORE_NAME_VALUE_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::DefaultStore(EFI_STRING_ID name, EFI_DEFAULT_ID id) {
  Body body;
  body.U16(name).U16(id);
  return Opcode(EFI_IFR_DEFAULTSTORE_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Form(EFI_FORM_ID id, EFI_STRING_ID title) {
  Body body;
  body.U16(id).U16(title);
  return Opcode(EFI_IFR_FORM_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::FormMap(
    EFI_FORM_ID id, std::initializer_list<EFI_IFR_FORM_MAP_METHOD> methods) {
  Body body;
  body.U16(id);
  for (const EFI_IFR_FORM_MAP_METHOD& method : methods) {
    // The record is packed: its GUID is copied out before it is read.
    EFI_GUID identifier;
    std::memcpy(&identifier, reinterpret_cast<const uint8_t*>(&method) +
                                 offsetof(EFI_IFR_FORM_MAP_METHOD, method_identifier),
                sizeof(identifier));
    body.U16(method.method_title).Guid(identifier);
  }
  return Opcode(EFI_IFR_FORM_MAP_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Subtitle(EFI_STRING_ID prompt, EFI_STRING_ID help,
                                               uint8_t flags, bool open_scope) {
  Body body;
  body.U16(prompt).U16(help).U8(flags);
  return Opcode(EFI_IFR_SUBTITLE_OP, open_scope, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Text(EFI_STRING_ID prompt, EFI_STRING_ID help,
                                           EFI_STRING_ID text_two) {
  Body body;
  body.U16(prompt).U16(help).U16(text_two);
  return Opcode(EFI_IFR_TEXT_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help,
                                                  EFI_DEFAULT_ID default_id) {
  Body body;
  body.U16(prompt).U16(help).U16(default_id);
  return Opcode(EFI_IFR_RESET_BUTTON_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Image(EFI_IMAGE_ID id) {
  Body body;
  body.U16(id);
  return Opcode(EFI_IFR_IMAGE_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::OneOf(const IFR_QUESTION& question, uint8_t size_flags,
                                            const IFR_NUMERIC_LIMITS& limits) {
  return QuestionOpcode(EFI_IFR_ONE_OF_OP, question, NumericBody(size_flags, limits).Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::Numeric(const IFR_QUESTION& question, uint8_t size_flags,
                                              const IFR_NUMERIC_LIMITS& limits) {
  return QuestionOpcode(EFI_IFR_NUMERIC_OP, question, NumericBody(size_flags, limits).Bytes(),
                        true);
}

IfrPackageBuilder& IfrPackageBuilder::Checkbox(const IFR_QUESTION& question, uint8_t flags) {
  Body body;
  body.U8(flags);
  return QuestionOpcode(EFI_IFR_CHECKBOX_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::Password(const IFR_QUESTION& question, uint16_t min_size,
                                               uint16_t max_size) {
  Body body;
  body.U16(min_size).U16(max_size);
  return QuestionOpcode(EFI_IFR_PASSWORD_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::String(const IFR_QUESTION& question, uint8_t min_size,
                                             uint8_t max_size, uint8_t flags) {
  Body body;
  body.U8(min_size).U8(max_size).U8(flags);
  return QuestionOpcode(EFI_IFR_STRING_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::OrderedList(const IFR_QUESTION& question,
                                                  uint8_t max_containers, uint8_t flags) {
  Body body;
  body.U8(max_containers).U8(flags);
  return QuestionOpcode(EFI_IFR_ORDERED_LIST_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::Date(const IFR_QUESTION& question, uint8_t flags) {
  Body body;
  body.U8(flags);
  return QuestionOpcode(EFI_IFR_DATE_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::Time(const IFR_QUESTION& question, uint8_t flags) {
  Body body;
  body.U8(flags);
  return QuestionOpcode(EFI_IFR_TIME_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::Action(const IFR_QUESTION& question,
                                             EFI_STRING_ID question_config) {
  Body body;
  body.U16(question_config);
  return QuestionOpcode(EFI_IFR_ACTION_OP, question, body.Bytes(), true);
}

IfrPackageBuilder& IfrPackageBuilder::Ref(const IFR_QUESTION& question, EFI_FORM_ID form_id) {
  Body body;
  body.U16(form_id);
  return QuestionOpcode(EFI_IFR_REF_OP, question, body.Bytes(), false);
}

IfrPackageBuilder& IfrPackageBuilder::Ref2(const IFR_QUESTION& question, EFI_FORM_ID form_id,
                                           EFI_QUESTION_ID target_question) {
  Body body;
  body.U16(form_id).U16(target_question);
  return QuestionOpcode(EFI_IFR_REF_OP, question, body.Bytes(), false);
}

IfrPackageBuilder& IfrPackageBuilder::Ref3(const IFR_QUESTION& question, EFI_FORM_ID form_id,
                                           EFI_QUESTION_ID target_question,
                                           const EFI_GUID& form_set) {
  Body body;
  body.U16(form_id).U16(target_question).Guid(form_set);
  return QuestionOpcode(EFI_IFR_REF_OP, question, body.Bytes(), false);
}

IfrPackageBuilder& IfrPackageBuilder::Ref4(const IFR_QUESTION& question, EFI_FORM_ID form_id,
                                           EFI_QUESTION_ID target_question,
                                           const EFI_GUID& form_set, EFI_STRING_ID device_path) {
  Body body;
  body.U16(form_id).U16(target_question).Guid(form_set).U16(device_path);
  return QuestionOpcode(EFI_IFR_REF_OP, question, body.Bytes(), false);
}

IfrPackageBuilder& IfrPackageBuilder::Ref5(const IFR_QUESTION& question) {
  return QuestionOpcode(EFI_IFR_REF_OP, question, {}, false);
}

IfrPackageBuilder& IfrPackageBuilder::Option(EFI_STRING_ID text, uint8_t flags, uint8_t type,
                                             uint64_t value) {
  Body body;
  body.U16(text).U8(flags).U8(type);
  TypedValue(body, type, value);
  return Opcode(EFI_IFR_ONE_OF_OPTION_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Default(EFI_DEFAULT_ID id, uint8_t type, uint64_t value) {
  Body body;
  body.U16(id).U8(type);
  TypedValue(body, type, value);
  return Opcode(EFI_IFR_DEFAULT_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::DefaultBuffer(EFI_DEFAULT_ID id,
                                                    std::span<const uint8_t> bytes) {
  Body body;
  body.U16(id).U8(EFI_IFR_TYPE_BUFFER).Append(bytes);
  return Opcode(EFI_IFR_DEFAULT_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::DefaultExpression(EFI_DEFAULT_ID id, uint8_t type) {
  Body body;
  body.U16(id).U8(type);
  return Opcode(EFI_IFR_DEFAULT_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Refresh(uint8_t interval_seconds) {
  Body body;
  body.U8(interval_seconds);
  return Opcode(EFI_IFR_REFRESH_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::RefreshId(const EFI_GUID& event_group) {
  Body body;
  body.Guid(event_group);
  return Opcode(EFI_IFR_REFRESH_ID_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::VarStoreDevice(EFI_STRING_ID device_path) {
  Body body;
  body.U16(device_path);
  return Opcode(EFI_IFR_VARSTORE_DEVICE_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Locked() { return Opcode(EFI_IFR_LOCKED_OP, false, {}); }
IfrPackageBuilder& IfrPackageBuilder::ModalTag() { return Opcode(EFI_IFR_MODAL_TAG_OP, false, {}); }

IfrPackageBuilder& IfrPackageBuilder::Guid(const EFI_GUID& guid, std::span<const uint8_t> data) {
  Body body;
  body.Guid(guid).Append(data);
  return Opcode(EFI_IFR_GUID_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::SuppressIf() {
  return Opcode(EFI_IFR_SUPPRESS_IF_OP, true, {});
}
IfrPackageBuilder& IfrPackageBuilder::GrayOutIf() {
  return Opcode(EFI_IFR_GRAY_OUT_IF_OP, true, {});
}
IfrPackageBuilder& IfrPackageBuilder::DisableIf() {
  return Opcode(EFI_IFR_DISABLE_IF_OP, true, {});
}

IfrPackageBuilder& IfrPackageBuilder::InconsistentIf(EFI_STRING_ID error) {
  Body body;
  body.U16(error);
  return Opcode(EFI_IFR_INCONSISTENT_IF_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::NoSubmitIf(EFI_STRING_ID error) {
  Body body;
  body.U16(error);
  return Opcode(EFI_IFR_NO_SUBMIT_IF_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::WarningIf(EFI_STRING_ID warning, uint8_t time_out) {
  Body body;
  body.U16(warning).U8(time_out);
  return Opcode(EFI_IFR_WARNING_IF_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Rule(uint8_t rule_id) {
  Body body;
  body.U8(rule_id);
  return Opcode(EFI_IFR_RULE_OP, true, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Value() { return Opcode(EFI_IFR_VALUE_OP, true, {}); }
IfrPackageBuilder& IfrPackageBuilder::Read() { return Opcode(EFI_IFR_READ_OP, true, {}); }
IfrPackageBuilder& IfrPackageBuilder::Write() { return Opcode(EFI_IFR_WRITE_OP, true, {}); }
IfrPackageBuilder& IfrPackageBuilder::Map() { return Opcode(EFI_IFR_MAP_OP, true, {}); }

IfrPackageBuilder& IfrPackageBuilder::EqIdVal(EFI_QUESTION_ID question, uint16_t value) {
  Body body;
  body.U16(question).U16(value);
  return Opcode(EFI_IFR_EQ_ID_VAL_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::EqIdId(EFI_QUESTION_ID first, EFI_QUESTION_ID second) {
  Body body;
  body.U16(first).U16(second);
  return Opcode(EFI_IFR_EQ_ID_ID_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::EqIdValList(EFI_QUESTION_ID question,
                                                  std::initializer_list<uint16_t> values) {
  Body body;
  body.U16(question).U16(static_cast<uint16_t>(values.size()));
  for (const uint16_t value : values) body.U16(value);
  return Opcode(EFI_IFR_EQ_ID_VAL_LIST_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::QuestionRef1(EFI_QUESTION_ID question) {
  Body body;
  body.U16(question);
  return Opcode(EFI_IFR_QUESTION_REF1_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::QuestionRef3(EFI_STRING_ID device_path) {
  Body body;
  body.U16(device_path);
  return Opcode(EFI_IFR_QUESTION_REF3_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::QuestionRef3(EFI_STRING_ID device_path,
                                                   const EFI_GUID& form_set) {
  Body body;
  body.U16(device_path).Guid(form_set);
  return Opcode(EFI_IFR_QUESTION_REF3_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::RuleRef(uint8_t rule_id) {
  Body body;
  body.U8(rule_id);
  return Opcode(EFI_IFR_RULE_REF_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::StringRef1(EFI_STRING_ID token) {
  Body body;
  body.U16(token);
  return Opcode(EFI_IFR_STRING_REF1_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Uint8(uint8_t value) {
  Body body;
  body.U8(value);
  return Opcode(EFI_IFR_UINT8_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Uint16(uint16_t value) {
  Body body;
  body.U16(value);
  return Opcode(EFI_IFR_UINT16_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Uint32(uint32_t value) {
  Body body;
  body.U32(value);
  return Opcode(EFI_IFR_UINT32_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Uint64(uint64_t value) {
  Body body;
  body.U64(value);
  return Opcode(EFI_IFR_UINT64_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::ToString(uint8_t format) {
  Body body;
  body.U8(format);
  return Opcode(EFI_IFR_TO_STRING_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Find(uint8_t format) {
  Body body;
  body.U8(format);
  return Opcode(EFI_IFR_FIND_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Span(uint8_t flags) {
  Body body;
  body.U8(flags);
  return Opcode(EFI_IFR_SPAN_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Get(EFI_VARSTORE_ID store, uint16_t info,
                                          uint8_t store_type) {
  Body body;
  body.U16(store).U16(info).U8(store_type);
  return Opcode(EFI_IFR_GET_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Set(EFI_VARSTORE_ID store, uint16_t info,
                                          uint8_t store_type) {
  Body body;
  body.U16(store).U16(info).U8(store_type);
  return Opcode(EFI_IFR_SET_OP, false, body.Bytes());
}

IfrPackageBuilder& IfrPackageBuilder::Op(uint8_t op_code) { return Opcode(op_code, false, {}); }

IfrPackageBuilder& IfrPackageBuilder::End() {
  if (open_scopes_ > 0) --open_scopes_;
  return Opcode(EFI_IFR_END_OP, false, {});
}

IfrPackageBuilder& IfrPackageBuilder::Raw(std::span<const uint8_t> bytes) {
  ifr_.insert(ifr_.end(), bytes.begin(), bytes.end());
  return *this;
}

IfrPackageBuilder& IfrPackageBuilder::Raw(std::initializer_list<uint8_t> bytes) {
  return Raw(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

std::vector<uint8_t> IfrPackageBuilder::Build() const {
  constexpr uint8_t kEnd[] = {EFI_IFR_END_OP, sizeof(EFI_IFR_END)};
  std::vector<uint8_t> package(kPackageHeaderSize);
  package.insert(package.end(), ifr_.begin(), ifr_.end());
  for (size_t i = 0; i < open_scopes_; ++i)
    package.insert(package.end(), kEnd, kEnd + sizeof(kEnd));
  EFI_HII_PACKAGE_HEADER header = {};
  header.length = static_cast<uint32_t>(package.size());
  header.type = EFI_HII_PACKAGE_FORMS;
  std::memcpy(package.data(), &header, sizeof(header));
  return package;
}

std::vector<uint8_t> IfrPackageBuilder::PackageList(
    const EFI_GUID& guid, std::initializer_list<std::span<const uint8_t>> packages) {
  std::vector<uint8_t> list(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  for (const std::span<const uint8_t> package : packages) {
    list.insert(list.end(), package.begin(), package.end());
  }
  EFI_HII_PACKAGE_HEADER end = {};
  end.length = sizeof(end);
  end.type = EFI_HII_PACKAGE_END;
  const auto* end_bytes = reinterpret_cast<const uint8_t*>(&end);
  list.insert(list.end(), end_bytes, end_bytes + sizeof(end));
  EFI_HII_PACKAGE_LIST_HEADER header = {guid, static_cast<uint32_t>(list.size())};
  std::memcpy(list.data(), &header, sizeof(header));
  return list;
}

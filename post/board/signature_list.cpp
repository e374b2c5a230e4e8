#include "post/board/signature_list.h"

namespace {

constexpr EFI_GUID kAcceptedTypes[] = {
    {0x3bd2a492, 0x96c0, 0x4079, {0xb4, 0x20, 0xfc, 0xf9, 0x8e, 0xf1, 0x03, 0xed}},  // X509 SHA256
    {0x7076876e, 0x80c2, 0x4ee6, {0xaa, 0xd2, 0x28, 0xb3, 0x49, 0xa6, 0x86, 0x5b}},  // X509 SHA384
    {0x446dbf63, 0x2502, 0x4cda, {0xbc, 0xfa, 0x24, 0x65, 0xd2, 0xb0, 0xfe, 0x9d}},  // X509 SHA512
    kCertSha256Guid,
    kCertX509Guid,
    kCertRsa2048Guid,
    {0xe2b36190,
     0x879b,
     0x4a3d,
     {0xad, 0x8d, 0xf2, 0xe7, 0xbb, 0xa3, 0x27, 0x84}},  // RSA2048 SHA256
    {0x67f8444f, 0x8743, 0x48f1, {0xa3, 0x28, 0x1e, 0xaa, 0xb8, 0x73, 0x60, 0x80}},  // RSA2048 SHA1
    {0x452e8ced, 0xdfff, 0x4b8c, {0xae, 0x01, 0x51, 0x18, 0x86, 0x2e, 0x68, 0x2c}},  // external
};

bool IsAcceptedType(const EFI_GUID& type) {
  for (const EFI_GUID& accepted : kAcceptedTypes) {
    if (accepted == type) return true;
  }
  return false;
}

}  // namespace

std::optional<SIGNATURE_LIST_HEADER> ReadSignatureListHeader(ByteSpan data, size_t offset) {
  if (offset > data.size()) return std::nullopt;
  ByteReader reader(data.subspan(offset));
  SIGNATURE_LIST_HEADER header;
  header.signature_type = reader.Guid();
  header.signature_list_size = reader.Le32();
  header.signature_header_size = reader.Le32();
  header.signature_size = reader.Le32();
  if (reader.Failed()) return std::nullopt;
  return header;
}

EFI_STATUS CountSignatureListEntries(ByteSpan data, UINTN* count) {
  *count = 0;
  if (data.empty() || data.size() > kMaxKeyDatabaseSize) return EFI_SECURITY_VIOLATION;
  UINTN total = 0;
  for (size_t offset = 0; offset < data.size();) {
    const std::optional<SIGNATURE_LIST_HEADER> list = ReadSignatureListHeader(data, offset);
    // A remainder too short for its list (or for a header) ends the walk; before the first
    // list it is a malformed database.
    if (!list || list->signature_list_size > data.size() - offset) {
      if (offset == 0) return EFI_SECURITY_VIOLATION;
      break;
    }
    if (!IsAcceptedType(list->signature_type) ||
        list->signature_list_size < kMinSignatureListSize ||
        list->signature_list_size > kMaxKeyDatabaseSize || list->signature_header_size != 0 ||
        list->signature_size == 0) {
      return EFI_SECURITY_VIOLATION;
    }
    for (size_t at = kSignatureListHeaderSize; at < list->signature_list_size;
         at += list->signature_size) {
      ++total;
    }
    offset += list->signature_list_size;
  }
  *count = total;
  return EFI_SUCCESS;
}

// Feeds arbitrary bytes as the key databases an operating system may write (PK, KEK, db, dbx, dbt,
// dbr) and as their factory defaults, and gathers the secure-boot state from them as setup does
// after loading defaults: each database is counted, compared with its default at every list
// boundary and searched for the board's built-in certificates. The first two bytes give the
// database's size; the rest is the default. The hash service answers with a certificate's first
// bytes, so that the fuzzer can match a built-in digest.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "browser/lib/firmware_services.h"
#include "post/board/secure_boot_state.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/board_protocols.h"

namespace {

ByteSpan gDatabase;
ByteSpan gDefault;

bool IsDatabaseName(std::u16string_view name) {
  for (const std::u16string_view database : {u"dbx", u"dbt", u"dbr", u"db", u"KEK", u"PK"}) {
    if (name == database) return true;
  }
  return false;
}

EFI_STATUS EFIAPI GetKeyVariable(const CHAR16* name, const EFI_GUID*, uint32_t* attributes,
                                 UINTN* size, void* data) {
  const std::u16string_view text(name);
  ByteSpan value;
  if (IsDatabaseName(text)) {
    value = gDatabase;
  } else if (text.ends_with(u"Default") && IsDatabaseName(text.substr(0, text.size() - 7))) {
    value = gDefault;
  } else {
    return EFI_NOT_FOUND;
  }
  if (attributes != nullptr) *attributes = 0;
  const bool fits = *size >= value.size() && data != nullptr;
  *size = value.size();
  if (!fits) return EFI_BUFFER_TOO_SMALL;
  if (!value.empty()) std::memcpy(data, value.data(), value.size());
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FirstBytesAsDigest(HASH_SERVICE_PROTOCOL*, const EFI_GUID*, UINTN count,
                                     const uint8_t* const* data, const UINTN* lengths,
                                     uint8_t* digest) {
  std::memset(digest, 0, kSha256DigestSize);
  if (count != 0) std::memcpy(digest, data[0], std::min<UINTN>(lengths[0], kSha256DigestSize));
  return EFI_SUCCESS;
}

HASH_SERVICE_PROTOCOL gHash = {{nullptr, nullptr}, FirstBytesAsDigest};

EFI_STATUS EFIAPI LocateHashService(const EFI_GUID* guid, void*, void** interface) {
  *interface = nullptr;
  if (*guid != kHashServiceProtocolGuid) return EFI_NOT_FOUND;
  *interface = &gHash;
  return EFI_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(uint16_t)) return 0;
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  gRuntimeServices->get_variable = GetKeyVariable;
  gBootServices->locate_protocol = LocateHashService;
  const size_t database_size = std::min<size_t>(data[0] | data[1] << 8, size - sizeof(uint16_t));
  gDatabase = ByteSpan(data + sizeof(uint16_t), database_size);
  gDefault =
      ByteSpan(data + sizeof(uint16_t) + database_size, size - sizeof(uint16_t) - database_size);
  RefreshSecureBootState();
  return 0;
}

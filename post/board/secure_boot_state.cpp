#include "post/board/secure_boot_state.h"

#include <cstring>

#include "browser/engine/control_callbacks.h"
#include "browser/lib/browser_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/board/signature_list.h"
#include "uefi/global_variable.h"

namespace {

struct KEY_DATABASE {
  const CHAR16* name;
  const EFI_GUID* guid;
  const CHAR16* default_name;
};
constexpr KEY_DATABASE kKeyDatabases[kKeyDatabaseCount] = {
    {u"dbx", &kImageSecurityDatabaseGuid, u"dbxDefault"},
    {u"dbt", &kImageSecurityDatabaseGuid, u"dbtDefault"},
    {u"dbr", &kImageSecurityDatabaseGuid, u"dbrDefault"},
    {u"db", &kImageSecurityDatabaseGuid, u"dbDefault"},
    {u"KEK", &kGlobalVariableGuid, u"KEKDefault"},
    {u"PK", &kGlobalVariableGuid, u"PKDefault"},
};
constexpr const CHAR16* kModeVariables[] = {u"SetupMode", u"SecureBoot", u"VendorKeys",
                                            u"AuditMode", u"DeployedMode"};
constexpr CHAR16 kSecureVarPresentName[] = u"SecureVarPresent";
// The certificate walk looks only at lists large enough for a certificate.
constexpr UINTN kMinCertificateListSize = 76;

HASH_SERVICE_PROTOCOL* gHashService = nullptr;

HASH_SERVICE_PROTOCOL* HashService() {
  if (gHashService == nullptr) {
    void* interface = nullptr;
    if (!EFI_ERROR(
            gBootServices->locate_protocol(&kHashServiceProtocolGuid, nullptr, &interface))) {
      gHashService = static_cast<HASH_SERVICE_PROTOCOL*>(interface);
    }
  }
  return gHashService;
}

// True when `list_size` may be stepped over by the database walks.
bool IsSteppable(uint32_t list_size, UINTN minimum) {
  return list_size >= minimum && list_size <= kMaxKeyDatabaseSize;
}

// Whether the factory default stands whole at some list boundary of the database.
KEY_DATABASE_STATE CompareWithDefault(const KEY_DATABASE& database, ByteSpan data) {
  const PoolPtr<uint8_t> fallback = AllocatePool<uint8_t>(data.size());
  if (fallback == nullptr) return kKeyDatabasePresent;
  UINTN size = data.size();
  if (EFI_ERROR(gRuntimeServices->get_variable(database.default_name, &kGlobalVariableGuid, nullptr,
                                               &size, fallback.get()))) {
    return kKeyDatabasePresent;
  }
  for (size_t offset = 0; offset + size <= data.size();) {
    if (std::memcmp(data.data() + offset, fallback.get(), size) == 0) {
      return size < data.size() ? kKeyDatabaseDefaultAndMore : kKeyDatabaseDefault;
    }
    const auto list = ReadSignatureListHeader(data, offset);
    if (!list || !IsSteppable(list->signature_list_size, kMinSignatureListSize)) break;
    offset += list->signature_list_size;
  }
  return kKeyDatabasePresent;
}

bool IsBuiltInDigest(const uint8_t* digest) {
  for (const auto& built_in : gBuiltInCertificateDigests) {
    if (std::memcmp(digest, built_in, kSha256DigestSize) == 0) return true;
  }
  return false;
}

// Whether the first signature of some RSA2048 or X509 list is one of the built-in certificates.
bool HoldsBuiltInCertificate(ByteSpan data) {
  HASH_SERVICE_PROTOCOL* hash = HashService();
  if (hash == nullptr) return false;
  for (size_t offset = 0; offset < data.size();) {
    const auto list = ReadSignatureListHeader(data, offset);
    if (!list || !IsSteppable(list->signature_list_size, kMinCertificateListSize) ||
        list->signature_list_size > data.size() - offset) {
      return false;
    }
    const size_t first = kSignatureListHeaderSize + list->signature_header_size;
    const bool certificate_type =
        list->signature_type == kCertRsa2048Guid || list->signature_type == kCertX509Guid;
    // Only a signature longer than its owner field, lying inside its list, is hashed.
    if (certificate_type && list->signature_size > kSignatureOwnerSize &&
        first <= list->signature_list_size &&
        list->signature_size <= list->signature_list_size - first) {
      const uint8_t* certificate = data.data() + offset + first + kSignatureOwnerSize;
      const UINTN length = list->signature_size - kSignatureOwnerSize;
      uint8_t digest[kSha256DigestSize] = {};
      if (!EFI_ERROR(
              hash->hash(hash, &kHashAlgorithmSha256Guid, 1, &certificate, &length, digest)) &&
          IsBuiltInDigest(digest)) {
        return true;
      }
    }
    offset += list->signature_list_size;
  }
  return false;
}

// The state of one database; false when it is malformed, which stops the whole refresh.
bool ReadDatabaseState(const KEY_DATABASE& database, uint8_t* state) {
  *state = kKeyDatabaseAbsent;
  UINTN size = 0;
  if (gRuntimeServices->get_variable(database.name, database.guid, nullptr, &size, nullptr) !=
      EFI_BUFFER_TOO_SMALL) {
    return true;
  }
  *state = kKeyDatabasePresent;
  const PoolPtr<uint8_t> data = AllocatePool<uint8_t>(size);
  if (data == nullptr || EFI_ERROR(gRuntimeServices->get_variable(database.name, database.guid,
                                                                  nullptr, &size, data.get()))) {
    return true;
  }
  const ByteSpan bytes(data.get(), size);
  UINTN count = 0;
  if (EFI_ERROR(CountSignatureListEntries(bytes, &count))) return false;
  *state = CompareWithDefault(database, bytes);
  if (HoldsBuiltInCertificate(bytes)) *state = kKeyDatabaseBuiltInCertificate;
  return true;
}

}  // namespace

void RefreshSecureBootState() {
  uint8_t states[kKeyDatabaseCount] = {};
  for (UINTN i = 0; i < kKeyDatabaseCount; ++i) {
    if (!ReadDatabaseState(kKeyDatabases[i], &states[i])) return;
  }
  gRuntimeServices->set_variable(kSecureVarPresentName, &kSetupFormSetGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(states), states);
  PublishSecureVarPresence();
}

void PublishSecureVarPresence() {
  const BrowserCallbackScope callbacks;
  uint8_t states[kKeyDatabaseCount] = {};
  UINTN size = sizeof(states);
  if (!EFI_ERROR(gRuntimeServices->get_variable(kSecureVarPresentName, &kSetupFormSetGuid, nullptr,
                                                &size, states))) {
    SetBrowserData(sizeof(states), states, &kSetupFormSetGuid, kSecureVarPresentName);
  }
  for (const CHAR16* name : kModeVariables) {
    // A mode variable that does not exist reads as 0.
    uint8_t value = 0;
    UINTN value_size = sizeof(value);
    if (EFI_ERROR(gRuntimeServices->get_variable(name, &kGlobalVariableGuid, nullptr, &value_size,
                                                 &value))) {
      value = 0;
    }
    SetBrowserData(sizeof(value), &value, &kGlobalVariableGuid, name);
  }
}

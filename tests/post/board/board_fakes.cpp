#include "tests/post/board/board_fakes.h"

namespace {

FakeSetupService* gSetupService = nullptr;
FakeLegacyRegion* gLegacyRegion = nullptr;
FakeHashService* gHashService = nullptr;

EFI_STATUS EFIAPI FindVariable(const CHAR16* name, const EFI_GUID*, void** buffer, UINTN* size) {
  std::u16string key;
  for (const CHAR16* c = name; *c != 0; ++c) key.push_back(*c);
  if (!gSetupService->Has(key)) return EFI_NOT_FOUND;
  std::vector<uint8_t>& bytes = gSetupService->Variable(key);
  *buffer = bytes.data();
  *size = bytes.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CopyIntoRegion(const void* source, UINTN, UINTN size,
                                 LEGACY_REGION_PLACE* place) {
  auto& copies = gLegacyRegion->Copies();
  const auto* bytes = static_cast<const uint8_t*>(source);
  copies.emplace_back(bytes, bytes + size);
  if (place != nullptr) {
    place->address = reinterpret_cast<uintptr_t>(copies.back().data());
    place->length = size;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HashData(HASH_SERVICE_PROTOCOL*, const EFI_GUID* algorithm, UINTN count,
                           const uint8_t* const* data, const UINTN* lengths, uint8_t* digest) {
  if (!(*algorithm == kHashAlgorithmSha256Guid) || count != 1) return EFI_UNSUPPORTED;
  return gHashService->Hash(data[0], lengths[0], digest);
}

}  // namespace

FakeSetupService::FakeSetupService() {
  gSetupService = this;
  interface_.find_variable_by_name = FindVariable;
}
FakeSetupService& FakeSetupService::Current() { return *gSetupService; }

FakeLegacyRegion::FakeLegacyRegion() {
  gLegacyRegion = this;
  interface_.copy = CopyIntoRegion;
  copies_.reserve(16);  // the recorded places stay valid
}
FakeLegacyRegion& FakeLegacyRegion::Current() { return *gLegacyRegion; }

FakeHashService::FakeHashService() {
  gHashService = this;
  interface_.hash = HashData;
}
FakeHashService& FakeHashService::Current() { return *gHashService; }

EFI_STATUS FakeHashService::Hash(const uint8_t* data, UINTN length, uint8_t* digest) {
  std::vector<uint8_t> bytes(data, data + length);
  hashed_.push_back(bytes);
  const auto known = known_.find(bytes);
  if (known == known_.end()) {
    std::memset(digest, 0, kSha256DigestSize);
  } else {
    std::memcpy(digest, known->second.data(), kSha256DigestSize);
  }
  return EFI_SUCCESS;
}

#include "reference-board/drivers/profile/tuning_profile.h"

#include <cstring>

namespace {

constexpr EFI_GUID kSetupGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
constexpr EFI_GUID kMemoryTuningGuid = {
    0xC05FBA7D, 0x7A92, 0x49E0, {0xBC, 0xEE, 0x23, 0x3B, 0x14, 0xDC, 0xA8, 0x03}};
constexpr const CHAR16* kSetupName = u"Setup";
constexpr const CHAR16* kMemoryTuningName = u"VARSTORE_OCMR_SETTINGS_NAME";

EFI_BOOT_SERVICES* gProfileBootServices = nullptr;

// The engine's cached "Setup" and memory-tuning variables, each at least as large as the profile
// needs.
struct TUNING_VARIABLES {
  uint8_t* setup = nullptr;
  uint8_t* memory_tuning = nullptr;
};

EFI_STATUS FindTuningVariables(const SETUP_SERVICE_PROTOCOL& service, TUNING_VARIABLES* out) {
  void* setup = nullptr;
  void* memory = nullptr;
  UINTN setup_size = 0;
  UINTN memory_size = 0;
  if (service.find_variable_by_name == nullptr ||
      EFI_ERROR(service.find_variable_by_name(kSetupName, &kSetupGuid, &setup, &setup_size)) ||
      EFI_ERROR(service.find_variable_by_name(kMemoryTuningName, &kMemoryTuningGuid, &memory,
                                              &memory_size))) {
    return EFI_NOT_FOUND;
  }
  if (setup_size < kTuningBlockEnd || memory_size < kMemoryTuningSize) return EFI_BAD_BUFFER_SIZE;
  out->setup = static_cast<uint8_t*>(setup);
  out->memory_tuning = static_cast<uint8_t*>(memory);
  return EFI_SUCCESS;
}

uint32_t Crc32(EFI_BOOT_SERVICES* boot, ByteSpan bytes) {
  uint32_t crc = 0;
  if (EFI_ERROR(boot->calculate_crc32(bytes.data(), bytes.size(), &crc))) return 0;
  return crc;
}

}  // namespace

EFI_STATUS MakeTuningProfile(EFI_BOOT_SERVICES* boot, const SETUP_SERVICE_PROTOCOL& service,
                             uint64_t* size, void** buffer) {
  if (size == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  TUNING_VARIABLES variables;
  EFI_STATUS status = FindTuningVariables(service, &variables);
  if (EFI_ERROR(status)) return status;

  const UINTN total = sizeof(TUNING_PROFILE_HEADER) + kTuningBlockSize + kMemoryTuningSize;
  void* file = nullptr;
  status = boot->allocate_pool(EfiBootServicesData, total, &file);
  if (EFI_ERROR(status)) return status;
  auto* bytes = static_cast<uint8_t*>(file);
  uint8_t* body = bytes + sizeof(TUNING_PROFILE_HEADER);
  std::memcpy(body, variables.setup + kTuningBlockOffset, kTuningBlockSize);
  std::memcpy(body + kTuningBlockSize, variables.memory_tuning, kMemoryTuningSize);

  TUNING_PROFILE_HEADER header = {};
  header.signature = kTuningProfileSignature;
  header.version = kTuningProfileVersion;
  header.header_size = sizeof(TUNING_PROFILE_HEADER);
  std::memcpy(header.board, kTuningProfileBoard, sizeof(kTuningProfileBoard));
  header.setup_offset = kTuningBlockOffset;
  header.setup_size = kTuningBlockSize;
  header.memory_tuning_size = kMemoryTuningSize;
  header.crc32 = Crc32(boot, ByteSpan(body, total - sizeof(header)));
  std::memcpy(bytes, &header, sizeof(header));
  *buffer = file;
  *size = total;
  return EFI_SUCCESS;
}

// Checks the whole file before a byte of the settings changes.
EFI_STATUS ApplyTuningProfile(EFI_BOOT_SERVICES* boot, const SETUP_SERVICE_PROTOCOL& service,
                              ByteSpan profile) {
  ByteReader reader(profile);
  const uint32_t signature = reader.Le32();
  const uint16_t version = reader.Le16();
  const uint16_t header_size = reader.Le16();
  const ByteSpan board = reader.Bytes(kTuningProfileBoardCharacters);
  const uint32_t setup_offset = reader.Le32();
  const uint32_t setup_size = reader.Le32();
  const uint32_t memory_tuning_size = reader.Le32();
  const uint32_t crc32 = reader.Le32();
  if (reader.Failed() || signature != kTuningProfileSignature) return EFI_VOLUME_CORRUPTED;
  if (version != kTuningProfileVersion || header_size != sizeof(TUNING_PROFILE_HEADER) ||
      std::memcmp(board.data(), kTuningProfileBoard, sizeof(kTuningProfileBoard)) != 0 ||
      setup_offset != kTuningBlockOffset || setup_size != kTuningBlockSize ||
      memory_tuning_size != kMemoryTuningSize) {
    return EFI_INCOMPATIBLE_VERSION;
  }
  const ByteSpan body = reader.Rest();
  if (body.size() != kTuningBlockSize + kMemoryTuningSize) return EFI_BAD_BUFFER_SIZE;
  if (Crc32(boot, body) != crc32) return EFI_CRC_ERROR;

  TUNING_VARIABLES variables;
  const EFI_STATUS status = FindTuningVariables(service, &variables);
  if (EFI_ERROR(status)) return status;
  std::memcpy(variables.setup + kTuningBlockOffset, body.data(), kTuningBlockSize);
  std::memcpy(variables.memory_tuning, body.data() + kTuningBlockSize, kMemoryTuningSize);
  return EFI_SUCCESS;
}

void UseTuningProfileServices(EFI_BOOT_SERVICES* boot_services) {
  gProfileBootServices = boot_services;
}

EFI_STATUS EFIAPI ProfileCallback(uint64_t mode, uint64_t* size, void** buffer) {
  EFI_BOOT_SERVICES* boot = gProfileBootServices;
  SETUP_SERVICE_PROTOCOL* service = nullptr;
  if (boot == nullptr || EFI_ERROR(boot->locate_protocol(&kSetupServiceProtocolGuid, nullptr,
                                                         reinterpret_cast<void**>(&service)))) {
    return EFI_NOT_FOUND;
  }
  if (mode == kProfileMake) return MakeTuningProfile(boot, *service, size, buffer);
  if (mode != kProfileApply) return EFI_UNSUPPORTED;
  if (size == nullptr || buffer == nullptr || *buffer == nullptr) return EFI_INVALID_PARAMETER;
  return ApplyTuningProfile(boot, *service, ByteSpan(static_cast<const uint8_t*>(*buffer), *size));
}

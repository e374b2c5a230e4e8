#include "reference-board/forms/board_nvram.h"

#include <cstring>
#include <span>
#include <string_view>

#include "reference-board/forms/board_variables.h"
#include "uefi/board_contract.h"

namespace {

constexpr uint32_t kNonVolatile = 0x7;
constexpr uint32_t kDefaultsAttributes = 0x3;
constexpr const CHAR16* kStandardDefaultsVariable = u"StdDefaults";

// The NVAR record: "NVAR", the record's size, the 24-bit offset of the next record of its chain
// (none), the flags; then the GUID, the ASCII name and its terminator, and the data.
constexpr uint32_t kNvarSignature = 0x5241564E;
constexpr uint8_t kNvarLastInChain[3] = {0xFF, 0xFF, 0xFF};
constexpr uint8_t kNvarValid = 0x80;
constexpr uint8_t kNvarInlineGuid = 0x04;
constexpr uint8_t kNvarAsciiName = 0x02;

#pragma pack(push, 1)
struct NVAR_HEADER {
  uint32_t signature;
  uint16_t size;
  uint8_t next[3];
  uint8_t flags;
  EFI_GUID guid;
};
#pragma pack(pop)
static_assert(sizeof(NVAR_HEADER) == 26);
static_assert(offsetof(NVAR_HEADER, flags) == 9);

struct BOARD_VARIABLE {
  const CHAR16* name;
  std::string_view ascii_name;
  const EFI_GUID& guid;
  std::vector<uint8_t> value;
};

template <typename T>
std::vector<uint8_t> BytesOf(const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  return {bytes, bytes + sizeof(value)};
}

std::vector<BOARD_VARIABLE> BoardVariables() {
  std::vector<BOARD_VARIABLE> variables;
  variables.push_back(
      {kBoardSetupVariable, "Setup", kSetupVariableGuid, BytesOf(DefaultBoardSetup())});
  variables.push_back({kFanVariable, "ZFan", kSetupVariableGuid, BytesOf(DefaultFanSettings())});
  variables.push_back(
      {kFanConfigVariable, "ZFanConfig", kSetupVariableGuid, BytesOf(DefaultFanCurves())});
  variables.push_back({kOcmrSettingsVariable, "VARSTORE_OCMR_SETTINGS_NAME", kOcmrSettingsGuid,
                       BytesOf(DefaultOcmrSettings())});
  return variables;
}

bool Exists(EFI_RUNTIME_SERVICES* runtime, const CHAR16* name, const EFI_GUID& guid) {
  UINTN size = 0;
  uint32_t attributes = 0;
  const EFI_STATUS status = runtime->get_variable(name, &guid, &attributes, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL || status == EFI_SUCCESS;
}

EFI_STATUS WriteIfMissing(EFI_RUNTIME_SERVICES* runtime, const CHAR16* name, const EFI_GUID& guid,
                          uint32_t attributes, std::span<const uint8_t> value) {
  if (Exists(runtime, name, guid)) return EFI_SUCCESS;
  return runtime->set_variable(name, &guid, attributes, value.size(),
                               const_cast<uint8_t*>(value.data()));
}

}  // namespace

std::vector<uint8_t> BuildStandardDefaultsImage() {
  std::vector<uint8_t> image;
  for (const BOARD_VARIABLE& variable : BoardVariables()) {
    NVAR_HEADER header = {};
    header.signature = kNvarSignature;
    header.size = static_cast<uint16_t>(sizeof(header) + variable.ascii_name.size() + 1 +
                                        variable.value.size());
    std::memcpy(header.next, kNvarLastInChain, sizeof(header.next));
    header.flags = kNvarValid | kNvarInlineGuid | kNvarAsciiName;
    header.guid = variable.guid;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    image.insert(image.end(), bytes, bytes + sizeof(header));
    image.insert(image.end(), variable.ascii_name.begin(), variable.ascii_name.end());
    image.push_back(0);
    image.insert(image.end(), variable.value.begin(), variable.value.end());
  }
  return image;
}

EFI_STATUS CreateBoardVariables(EFI_RUNTIME_SERVICES* runtime) {
  EFI_STATUS result = EFI_SUCCESS;
  for (const BOARD_VARIABLE& variable : BoardVariables()) {
    const EFI_STATUS status =
        WriteIfMissing(runtime, variable.name, variable.guid, kNonVolatile, variable.value);
    if (EFI_ERROR(status) && !EFI_ERROR(result)) result = status;
  }
  // Not a setting of the forms, so not among the defaults either.
  const std::vector<uint8_t> stack_off(kNetworkStackBytes, 0);
  const EFI_STATUS stack = WriteIfMissing(runtime, kNetworkStackVariable, kNetworkStackVariableGuid,
                                          kNonVolatile, stack_off);
  if (EFI_ERROR(stack) && !EFI_ERROR(result)) result = stack;
  const std::vector<uint8_t> defaults = BuildStandardDefaultsImage();
  const EFI_STATUS status = WriteIfMissing(runtime, kStandardDefaultsVariable, kDefaultsImageGuid,
                                           kDefaultsAttributes, defaults);
  return EFI_ERROR(result) ? result : status;
}

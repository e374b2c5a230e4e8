// The legacy region E0000-FFFFF before and after a boot: a legacy operating system finds the
// ACPI root pointer and the SMBIOS entry point only there, so the board copies both in before an
// EFI boot attempt, and clears the ACPI copy again before a legacy boot when the CSM is on.
#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/firmware_tables.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "platform/hardware.h"
#include "post/board/board_hooks.h"
#include "post/flow/boot_flow_table.h"
#include "uefi/board_protocols.h"
#include "uefi/configuration_table.h"

LEGACY_REGION_PLACE gLegacyRsdpCopy = {};

namespace {

constexpr UINTN kRsdpBytes = 36;  // the ACPI 2.0 root pointer
constexpr UINTN kAcpi10RsdpBytes = 20;
constexpr UINTN kSmbiosEntryBytes = 31;
constexpr UINTN kParagraph = 16;
// The marker that tells the legacy code where the firmware's copies end.
constexpr uint8_t kLegacyMarker[] = {'I', 'F', 'E', '$', 0};
constexpr CHAR16 kExitFlagName[] = u"Exitflag";

constexpr uint32_t kSysCfgMsr = 0xC0010010;
constexpr uint64_t kSysCfgFixedDramEnable = 1ull << 18;
constexpr uint64_t kSysCfgFixedDramModify = 1ull << 19;
// The fixed-range registers of E0000-FFFFF, in the order they are saved and restored.
constexpr uint32_t kFixedRangeMsrs[] = {0x26E, 0x26F, 0x26C, 0x26D};
// Read and write go to DRAM for all eight 4-KiB ranges of each register.
constexpr uint64_t kFixedRangeDramReadWrite = 0x1818181818181818;
// CPUID leaf 0 names the vendor in EBX, EDX, ECX; the register is AMD's.
constexpr uint32_t kAmdVendorEbx = 0x68747541;  // "Auth"
constexpr uint32_t kAmdVendorEdx = 0x69746E65;  // "enti"
constexpr uint32_t kAmdVendorEcx = 0x444D4163;  // "cAMD"

uint64_t gSavedFixedRanges[std::size(kFixedRangeMsrs)] = {};

bool HasAmdSysCfg() {
  const CPUID_REGISTERS vendor = CPUID(0);
  return vendor.ebx == kAmdVendorEbx && vendor.edx == kAmdVendorEdx && vendor.ecx == kAmdVendorEcx;
}

bool VariableExists(const CHAR16* name, const EFI_GUID& guid) {
  UINTN size = 0;
  return gRuntimeServices->get_variable(name, &guid, nullptr, &size, nullptr) ==
         EFI_BUFFER_TOO_SMALL;
}

}  // namespace

EFI_STATUS CopyLegacyAcpiSmbiosEntries() {
  // An ACPI 1.0 root pointer is shorter than the 2.0 one; the copy is padded with zeros.
  uint8_t rsdp[kRsdpBytes] = {};
  if (const void* acpi20 = GetConfigurationTable(kAcpi20TableGuid); acpi20 != nullptr) {
    std::memcpy(rsdp, acpi20, kRsdpBytes);
  } else if (const void* acpi10 = GetConfigurationTable(kAcpi10TableGuid); acpi10 != nullptr) {
    std::memcpy(rsdp, acpi10, kAcpi10RsdpBytes);
  } else {
    return EFI_NOT_FOUND;
  }
  void* interface = nullptr;
  EFI_STATUS status =
      gBootServices->locate_protocol(&kLegacyRegionCopyProtocolGuid, nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  // "Exitflag" lives under the legacy-region copy protocol's GUID.
  if (VariableExists(kExitFlagName, kLegacyRegionCopyProtocolGuid)) return EFI_SUCCESS;
  auto* region = static_cast<LEGACY_REGION_COPY_PROTOCOL*>(interface);
  region->copy(rsdp, kParagraph, sizeof(rsdp), &gLegacyRsdpCopy);
  status = region->copy(kLegacyMarker, kParagraph, sizeof(kLegacyMarker), nullptr);
  if (const void* smbios = GetConfigurationTable(kSmbiosTableGuid); smbios != nullptr) {
    status = region->copy(smbios, kParagraph, kSmbiosEntryBytes, nullptr);
  }
  return status;
}

void SetLegacyRegionAccess(bool open) {
  if (!HasAmdSysCfg()) return;
  const uint64_t syscfg = ReadMsr(kSysCfgMsr);
  WriteMsr(kSysCfgMsr, syscfg | kSysCfgFixedDramEnable | kSysCfgFixedDramModify);
  for (size_t i = 0; i < std::size(kFixedRangeMsrs); ++i) {
    if (open) {
      gSavedFixedRanges[i] = ReadMsr(kFixedRangeMsrs[i]);
      WriteMsr(kFixedRangeMsrs[i], kFixedRangeDramReadWrite);
    } else {
      WriteMsr(kFixedRangeMsrs[i], gSavedFixedRanges[i]);
    }
  }
  WriteMsr(kSysCfgMsr, syscfg);
}

void ClearLegacyRegionArea() {
  if (gLegacyRsdpCopy.address == 0) return;
  uint8_t setup[kSetupVariableSize] = {};
  UINTN size = sizeof(setup);
  if (EFI_ERROR(
          gRuntimeServices->get_variable(u"Setup", &kSetupVariableGuid, nullptr, &size, setup)) ||
      size <= kSetupCsmModeOffset || setup[kSetupCsmModeOffset] != kCsmEnabled) {
    return;
  }
  SetLegacyRegionAccess(true);
  std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(gLegacyRsdpCopy.address)), 0,
              gLegacyRsdpCopy.length);
  SetLegacyRegionAccess(false);
}

// Feeds arbitrary bytes to the forms parser as a driver's forms package, then evaluates the
// condition of every control that the parse made.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/variables/variable_cache.h"

namespace {
EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size == 0 ? 1 : size);
  return *buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}
EFI_STATUS EFIAPI Free(void* buffer) {
  std::free(buffer);
  return EFI_SUCCESS;
}
// The fuzzer's firmware has no protocols: strings of the package are not found.
EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID*, void*, void** interface) {
  *interface = nullptr;
  return EFI_NOT_FOUND;
}
// Nor variables: every value is read from the cache.
EFI_STATUS EFIAPI GetVariable(const CHAR16*, const EFI_GUID*, uint32_t*, UINTN*, void*) {
  return EFI_NOT_FOUND;
}
constexpr uintptr_t kHandle = 0x1000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EFI_BOOT_SERVICES boot_services = {};
  boot_services.allocate_pool = Allocate;
  boot_services.free_pool = Free;
  boot_services.locate_protocol = LocateProtocol;
  gBootServices = &boot_services;
  static EFI_RUNTIME_SERVICES runtime_services = {};
  runtime_services.get_variable = GetVariable;
  gRuntimeServices = &runtime_services;
  if (EFI_ERROR(ResetFormTableBuilders())) return 0;
  // The registration's copy of a package is as long as its header says; so is this one.
  constexpr size_t kMaxPackage = 0xFFFFFF;
  if (size < sizeof(EFI_HII_PACKAGE_HEADER) || size > kMaxPackage) return 0;
  std::vector<uint8_t> package(data, data + size);
  package[0] = static_cast<uint8_t>(size);
  package[1] = static_cast<uint8_t>(size >> 8);
  package[2] = static_cast<uint8_t>(size >> 16);
  FORMSET_ENTRY entry = {};
  entry.package = package.data();
  entry.handle = reinterpret_cast<EFI_HII_HANDLE>(kHandle);
  ParseFormSet(&entry);
  if (!EFI_ERROR(MergeFormTableBuilders())) {
    std::vector<VARIABLE_CACHE_ENTRY> cache(VariableCount());
    gVariableCache = cache.data();
    gVariableCacheCount = cache.size();
    PAGE_RECORD* page = nullptr;
    for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
      for (UINTN i = 0; i < page->control_count; ++i) {
        const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                      page->ControlOffsets()[i]);
        EXPRESSION_VALUE result = {};
        UINTN consumed = 0;
        EvaluateCondition(control, &result, &consumed);
      }
    }
    for (VARIABLE_CACHE_ENTRY& value : cache) std::free(value.buffer);
    gVariableCache = nullptr;
    gVariableCacheCount = 0;
  }
  FreeFormTableBuilders();
  FreeMergedFormTables();
  gSetupTables = {};
  return 0;
}

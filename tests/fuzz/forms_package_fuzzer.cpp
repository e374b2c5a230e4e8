// Feeds arbitrary bytes to the forms parser as a driver's forms package, then evaluates the
// condition of every control that the parse made.
#include <cstdlib>
#include <vector>

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/option_list.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/variable_cache.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {
constexpr uintptr_t kHandle = 0x1000;

// Every read, write and value expression in the scope of a form-map question.
void EvaluateFormMapExpressions(const CONTROL_RECORD* control) {
  const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if ((control->flags & kControlHasExpressions) == 0 || question == nullptr) return;
  const uint8_t* end = question + IfrScopeLength(question, IfrAreaEnd(question));
  for (const uint8_t* op = IfrNext(question); op < end; op = IfrNext(op)) {
    const uint8_t code = IfrOpCode(op);
    if (code == EFI_IFR_READ_OP || code == EFI_IFR_WRITE_OP || code == EFI_IFR_VALUE_OP) {
      EvaluateCompiledExpression(op, control);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseFuzzFirmware();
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
        OPTION_LIST options;
        if (control->question_opcode != 0) GetOptionList(control, &options);
        EvaluateFormMapExpressions(control);
      }
    }
    for (VARIABLE_CACHE_ENTRY& value : cache) std::free(value.buffer);
    gVariableCache = nullptr;
    gVariableCacheCount = 0;
  }
  CloseRefreshEvents();
  ForgetIfrArea(package.data());
  FreeFormTableBuilders();
  FreeMergedFormTables();
  gSetupTables = {};
  return 0;
}

// Feeds arbitrary bytes as the forms package of a driver's package list, the way setup entry takes
// it in: the board's built setup data is loaded, the registration checks and copies the package,
// parses it into pages (or binds the setup data's pages to it when its form set is one of them and
// has the length the build recorded), merges the tables and resolves the references between forms;
// then the defaults and working caches are built, which evaluates every default, and the conditions
// of every control (with its store expressions) and its options are evaluated as page building asks
// for them. A package, with the registration and one pass over its controls, takes less than a
// step's time limit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/engine/control_conditions.h"
#include "browser/engine/expression_evaluator.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/option_list.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/variable_cache.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {
constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
// A package's length is 24 bits wide.
constexpr size_t kMaxPackage = 0xFFFFFF;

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

void BuildPages() {
  PAGE_RECORD* page = nullptr;
  for (UINTN index = 0; !EFI_ERROR(GetPageRecord(index, &page)); ++index) {
    for (UINTN i = 0; i < page->control_count; ++i) {
      const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                    page->ControlOffsets()[i]);
      EvaluateControlConditions(control);
      OPTION_LIST options;
      if (control->question_opcode != 0) GetOptionList(control, &options);
      EvaluateFormMapExpressions(control);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPackageHeaderSize || size > kMaxPackage) return 0;
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  const std::vector<uint8_t> list = PackageListOfForms(ByteSpan(data, size));
  UseFuzzPackageList(ByteSpan(list));
  std::vector<uint8_t> setup_data;
  if (!UseBuiltSetupData(FOYER_SETUP_DATA, &setup_data)) {
    std::fprintf(stderr, "the built setup data (%s) is missing or not sound\n", FOYER_SETUP_DATA);
    std::abort();
  }
  // The board's setup data records no package length, so a package of the platform's form set is
  // always parsed afresh. A board whose build records it binds the pre-built pages to the live
  // package instead, with the build's offsets into it. The package's length field is the target's
  // to write, so its lowest bit is free: set, the input meets such a board.
  if ((data[0] & 1) != 0 && gSetupTables.package_lengths != gSetupTables.package_lengths_end) {
    gSetupTables.package_lengths[0].package_length = static_cast<uint32_t>(size);
  }
  if (RegisterFormsPackages() == EFI_SUCCESS && BuildDefaultsCaches() == EFI_SUCCESS &&
      BuildVariableCache(gStandardDefaultsCache) == EFI_SUCCESS) {
    BuildPages();
  }
  ReleaseFormTables();
  FreeVariableCache();
  UnloadSetupData();
  ForgetFuzzPackageList();
  return 0;
}

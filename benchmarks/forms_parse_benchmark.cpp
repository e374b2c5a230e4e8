// The cost of turning a driver's form set into page, control and variable records, against the
// number of its questions: ten times the questions should cost at most fifteen times as much.
#include <benchmark/benchmark.h>

#include <vector>

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/ifr_stacks.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/setup_data.h"
#include "browser/variables/variable_cache.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_GUID kFormSet = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kStore = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};
constexpr EFI_VARSTORE_ID kStoreId = 5;
constexpr uintptr_t kHandle = 0x1000;
constexpr int kQuestionsPerForm = 50;

// A form set of `questions` numerics over forms of 50, each after the first hidden by a
// condition on the one before it, each with two defaults.
std::vector<uint8_t> FormSetOf(int questions) {
  IfrPackageBuilder b;
  b.FormSet(kFormSet, 10, 11).VarStore(kStore, kStoreId, 0xFFFF, "Bench");
  for (int q = 0; q < questions; ++q) {
    if (q % kQuestionsPerForm == 0) {
      if (q != 0) b.End();
      b.Form(static_cast<EFI_FORM_ID>(1 + q / kQuestionsPerForm), 20);
    }
    const auto id = static_cast<EFI_QUESTION_ID>(1 + q);
    const auto offset = static_cast<uint16_t>(2 * q);
    if (q != 0) b.SuppressIf().EqIdVal(static_cast<EFI_QUESTION_ID>(q), 1);
    b.Numeric({.prompt = 30, .id = id, .var_store_id = kStoreId, .var_store_info = offset},
              EFI_IFR_NUMERIC_SIZE_2, {0, 1000, 1})
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
        .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_16, 2)
        .End();
    if (q != 0) b.End();
  }
  return b.Build();
}

void BM_RegisterFormSet(benchmark::State& state) {
  UseFuzzFirmware();
  std::vector<uint8_t> package = FormSetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    gSetupTables = {};
    ResetFormTableBuilders();
    FORMSET_ENTRY entry = {};
    entry.package = package.data();
    entry.handle = reinterpret_cast<EFI_HII_HANDLE>(kHandle);
    benchmark::DoNotOptimize(ParseFormSet(&entry));
    benchmark::DoNotOptimize(MergeFormTableBuilders());
    FreeFormTableBuilders();
    FreeMergedFormTables();
  }
  gExpressionStack.Release();
  gScopeStack.Release();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegisterFormSet)->Arg(1000)->Arg(10000)->Complexity();

// One control's condition, which looks its question up on another page of its form set, with
// `range(0)` unrelated form sets of 200 questions registered as well: the cost should not grow.
void BM_EvaluateWithUnrelatedFormSets(benchmark::State& state) {
  UseFuzzFirmware();
  gSetupTables = {};
  ResetFormTableBuilders();
  const std::vector<uint8_t> own = FormSetOf(2 * kQuestionsPerForm);
  std::vector<std::vector<uint8_t>> others(static_cast<size_t>(state.range(0)), FormSetOf(200));
  FORMSET_ENTRY entry = {};
  for (size_t i = 0; i < others.size(); ++i) {
    entry = {};
    entry.package = others[i].data();
    entry.handle = reinterpret_cast<EFI_HII_HANDLE>(kHandle + 0x100 * (i + 1));
    ParseFormSet(&entry);
  }
  entry = {};
  std::vector<uint8_t> package = own;
  entry.package = package.data();
  entry.handle = reinterpret_cast<EFI_HII_HANDLE>(kHandle);
  ParseFormSet(&entry);
  MergeFormTableBuilders();
  std::vector<VARIABLE_CACHE_ENTRY> cache(VariableCount());
  gVariableCache = cache.data();
  gVariableCacheCount = cache.size();
  // The first question of the form set's second form tests the last one of its first form.
  const UINTN page_index = gSetupTables.page_list->count - 1;
  PAGE_RECORD* page = nullptr;
  GetPageRecord(page_index, &page);
  const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                page->ControlOffsets()[0]);
  for (auto _ : state) {
    EXPRESSION_VALUE result = {};
    UINTN consumed = 0;
    benchmark::DoNotOptimize(EvaluateCondition(control, &result, &consumed));
  }
  gVariableCache = nullptr;
  gVariableCacheCount = 0;
  FreeFormTableBuilders();
  FreeMergedFormTables();
  gExpressionStack.Release();
  gScopeStack.Release();
}
BENCHMARK(BM_EvaluateWithUnrelatedFormSets)->Arg(1)->Arg(20);

}  // namespace

// The forms parser and the condition evaluator, driven with packages written by the IFR builder
// over a pool of plain memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/form_table_builders.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/variables/setup_value.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_GUID kFormSetGuid = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kStoreGuid = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};
constexpr EFI_QUESTION_ID kMode = 1;
constexpr EFI_QUESTION_ID kSpeed = 2;
constexpr EFI_QUESTION_ID kLimit = 3;
constexpr EFI_VARSTORE_ID kStore = 5;
constexpr uint16_t kModeOffset = 0;
constexpr uint16_t kSpeedOffset = 2;
constexpr uint16_t kLimitOffset = 4;

EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size == 0 ? 1 : size);
  return *buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}
EFI_STATUS EFIAPI Free(void* buffer) {
  std::free(buffer);
  return EFI_SUCCESS;
}
// No variable is stored: every value lives in the cache that the tests write.
EFI_STATUS EFIAPI GetVariable(const CHAR16*, const EFI_GUID*, uint32_t*, UINTN*, void*) {
  return EFI_NOT_FOUND;
}

class FormsParse : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_services_.allocate_pool = Allocate;
    boot_services_.free_pool = Free;
    gBootServices = &boot_services_;
    runtime_services_.get_variable = GetVariable;
    gRuntimeServices = &runtime_services_;
    gSetupTables = {};
    ASSERT_EQ(ResetFormTableBuilders(), EFI_SUCCESS);
  }

  void TearDown() override {
    ForgetIfrArea(package_.data());
    for (VARIABLE_CACHE_ENTRY& entry : cache_) std::free(entry.buffer);
    FreeFormTableBuilders();
    FreeMergedFormTables();
    gExpressionStack.Release();
    gScopeStack.Release();
  }

  // Parses the package and makes the result the working tables, with a zeroed cache.
  EFI_STATUS Parse(const std::vector<uint8_t>& package) {
    ForgetIfrArea(package_.data());
    package_ = package;
    FORMSET_ENTRY entry = {};
    entry.package = package_.data();
    entry.handle = reinterpret_cast<EFI_HII_HANDLE>(kHandle);
    const EFI_STATUS status = ParseFormSet(&entry);
    EXPECT_EQ(MergeFormTableBuilders(), EFI_SUCCESS);
    for (VARIABLE_CACHE_ENTRY& entry : cache_) std::free(entry.buffer);
    cache_.assign(VariableCount(), VARIABLE_CACHE_ENTRY{});
    gVariableCache = cache_.data();
    gVariableCacheCount = cache_.size();
    return status;
  }

  PAGE_RECORD* Page(UINTN index) {
    PAGE_RECORD* page = nullptr;
    EXPECT_EQ(GetPageRecord(index, &page), EFI_SUCCESS);
    return page;
  }
  CONTROL_RECORD* Control(UINTN page, UINTN index) {
    return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                             Page(page)->ControlOffsets()[index]);
  }
  // The condition result of a control: true, false, or no value.
  uint8_t Holds(const CONTROL_RECORD* control) {
    EXPRESSION_VALUE result = {};
    UINTN consumed = 0;
    if (EFI_ERROR(EvaluateCondition(control, &result, &consumed))) return kExpressionNoValue;
    return result.type == EFI_IFR_TYPE_BOOLEAN ? static_cast<uint8_t>(result.value) : result.type;
  }
  // Writes the cache's bytes as they stand: the parsed stores take slots that the engine's own
  // variables hold at run time, whose writes it converts.
  static EFI_STATUS Write(UINTN slot, UINTN offset, UINTN width, const void* value) {
    return AccessCacheBuffer(kCacheWrite, gVariableCache, gVariableCacheCount, slot, offset, width,
                             const_cast<void*>(value));
  }
  void SetValue(UINTN slot, UINTN offset, uint16_t value) {
    ASSERT_EQ(Write(slot, offset, sizeof(value), &value), EFI_SUCCESS);
  }

  static constexpr uintptr_t kHandle = 0x1000;
  EFI_BOOT_SERVICES boot_services_ = {};
  EFI_RUNTIME_SERVICES runtime_services_ = {};
  std::vector<uint8_t> package_;
  std::vector<VARIABLE_CACHE_ENTRY> cache_;
};

TEST_F(FormsParse, BuildsPagesControlsAndVariables) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).FormSetClass(1).VarStore(kStoreGuid, kStore, 8, "Config");
  b.Form(1, 20);
  b.OneOf({.prompt = 30,
           .help = 31,
           .id = kMode,
           .var_store_id = kStore,
           .var_store_info = kModeOffset,
           .flags = EFI_IFR_FLAG_CALLBACK},
          EFI_IFR_NUMERIC_SIZE_2)
      .Option(40, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
      .Option(41, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_16, 2)
      .End();
  b.Checkbox({.prompt = 32, .id = kLimit, .var_store_info = 9},
             EFI_IFR_CHECKBOX_DEFAULT | EFI_IFR_CHECKBOX_DEFAULT_MFG)
      .End();
  b.Ref({.prompt = 33, .help = 34}, 2);
  b.End();
  b.Form(2, 21).Text(35, 36).End();
  ASSERT_EQ(Parse(b.Build()), EFI_SUCCESS);

  ASSERT_EQ(gSetupTables.page_list->count, 3u);
  const PAGE_RECORD* first = Page(1);
  EXPECT_EQ(first->form_id, 1);
  EXPECT_EQ(first->page_id, 1);
  EXPECT_EQ(first->title_token, 10);  // a new form set's root page takes its title
  EXPECT_EQ(first->flags, kPageDynamic | kPageNotListed);
  ASSERT_EQ(first->control_count, 3u);
  EXPECT_EQ(Page(2)->parent_page, 1);

  const CONTROL_RECORD* mode = Control(1, 0);
  EXPECT_EQ(mode->control_type, kControlOneOf);
  EXPECT_EQ(mode->question_id, kMode);
  EXPECT_EQ(mode->prompt_token, 30);
  EXPECT_EQ(mode->help_token, 31);
  EXPECT_EQ(mode->default_width, 2);
  EXPECT_EQ(mode->flags, kControlParsed | kControlInteractive);
  uint16_t standard = 0;
  std::memcpy(&standard, mode->DefaultArea() + 2, sizeof(standard));
  EXPECT_EQ(standard, 2);
  const VARIABLE_RECORD* store = GetVariableRecord(mode->variable_slot);
  EXPECT_EQ(std::u16string_view(store->name), u"Config");
  EXPECT_EQ(store->size, 8);
  EXPECT_EQ(store->hii_handle, kHandle);

  const CONTROL_RECORD* limit = Control(1, 1);
  EXPECT_EQ(limit->control_type, kControlCheckbox);
  EXPECT_EQ(limit->DefaultArea()[0], 1);
  EXPECT_EQ(limit->DefaultArea()[1], 1);
  // A question without a store binds to the form set's "Setup" variable, made for it.
  const VARIABLE_RECORD* setup = GetVariableRecord(limit->variable_slot);
  EXPECT_EQ(std::u16string_view(setup->name), u"Setup");
  EXPECT_EQ(setup->attributes, 7u);

  const CONTROL_RECORD* submenu = Control(1, 2);
  EXPECT_EQ(submenu->control_type, kControlSubmenu);
  EXPECT_EQ(submenu->target_page_index, 2);
}

TEST_F(FormsParse, ConditionsFollowTheValues) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStoreEfi(kStoreGuid, kStore, 7, 8, "Config");
  b.Form(1, 20);
  b.OneOf({.prompt = 30, .id = kMode, .var_store_id = kStore, .var_store_info = kModeOffset},
          EFI_IFR_NUMERIC_SIZE_2)
      .Option(40, 0, EFI_IFR_TYPE_NUM_SIZE_16, 1)
      .End();
  b.SuppressIf().EqIdVal(kMode, 1);
  b.Numeric({.prompt = 31, .id = kSpeed, .var_store_id = kStore, .var_store_info = kSpeedOffset},
            EFI_IFR_NUMERIC_SIZE_2, {0, 1000, 1})
      .End();
  b.End();
  b.GrayOutIf().QuestionRef1(kSpeed).Uint16(100).Op(EFI_IFR_GREATER_THAN_OP);
  b.Checkbox({.prompt = 32, .id = kLimit, .var_store_id = kStore, .var_store_info = kLimitOffset})
      .End();
  b.End();
  b.Numeric({.prompt = 33, .id = 4, .var_store_id = kStore, .var_store_info = 6},
            EFI_IFR_NUMERIC_SIZE_1, {0, 9, 1})
      .InconsistentIf(50)
      .Op(EFI_IFR_THIS_OP)
      .Uint8(5)
      .Op(EFI_IFR_GREATER_THAN_OP)
      .End()
      .End();
  ASSERT_EQ(Parse(b.Build()), EFI_SUCCESS);

  const CONTROL_RECORD* speed = Control(1, 1);
  const CONTROL_RECORD* limit = Control(1, 2);
  const CONTROL_RECORD* inconsistent = Control(1, 4);
  const UINTN slot = speed->variable_slot;
  ASSERT_EQ(inconsistent->control_type, kControlInconsistentIf);
  EXPECT_EQ(inconsistent->question_opcode, 0u);

  SetValue(slot, kModeOffset, 1);
  EXPECT_EQ(Holds(speed), 1);
  SetValue(slot, kModeOffset, 2);
  EXPECT_EQ(Holds(speed), 0);

  SetValue(slot, kSpeedOffset, 100);
  EXPECT_EQ(Holds(limit), 0);
  SetValue(slot, kSpeedOffset, 101);
  EXPECT_EQ(Holds(limit), 1);

  uint8_t small = 5;
  ASSERT_EQ(Write(slot, 6, 1, &small), EFI_SUCCESS);
  EXPECT_EQ(Holds(inconsistent), 0);
  small = 6;
  ASSERT_EQ(Write(slot, 6, 1, &small), EFI_SUCCESS);
  EXPECT_EQ(Holds(inconsistent), 1);
}

struct EXPRESSION_CASE {
  const char* name;
  void (*write)(IfrPackageBuilder&);
  uint8_t expected;  // 0 false, 1 true, kExpressionNoValue for no result
};

const EXPRESSION_CASE kExpressionCases[] = {
    {"signed comparison",
     [](IfrPackageBuilder& b) { b.Uint64(~0ull).Uint8(1).Op(EFI_IFR_LESS_THAN_OP); }, 1},
    {"multiply takes the low half of the right operand",
     [](IfrPackageBuilder& b) {
       b.Uint8(3).Uint64(0x100000002ull).Op(EFI_IFR_MULTIPLY_OP).Uint8(6).Op(EFI_IFR_EQUAL_OP);
     },
     1},
    {"modulo",
     [](IfrPackageBuilder& b) {
       b.Uint8(7).Uint8(4).Op(EFI_IFR_MODULO_OP).Uint8(3).Op(EFI_IFR_EQUAL_OP);
     },
     1},
    {"division by zero has no value",
     [](IfrPackageBuilder& b) {
       b.Uint8(7).Uint8(0).Op(EFI_IFR_DIVIDE_OP).Uint8(0).Op(EFI_IFR_EQUAL_OP);
     },
     kExpressionNoValue},
    {"two values left", [](IfrPackageBuilder& b) { b.Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_TRUE_OP); },
     kExpressionNoValue},
    {"conditional takes the top when true",
     [](IfrPackageBuilder& b) {
       b.Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_FALSE_OP).Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_CONDITIONAL_OP);
     },
     1},
    {"conditional takes the middle when false",
     [](IfrPackageBuilder& b) {
       b.Op(EFI_IFR_FALSE_OP).Op(EFI_IFR_FALSE_OP).Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_CONDITIONAL_OP);
     },
     0},
    {"shift and bitwise",
     [](IfrPackageBuilder& b) {
       b.Uint8(1)
           .Uint8(4)
           .Op(EFI_IFR_SHIFT_LEFT_OP)
           .Uint8(0x1F)
           .Op(EFI_IFR_BITWISE_AND_OP)
           .Uint8(16)
           .Op(EFI_IFR_EQUAL_OP);
     },
     1},
    {"missing rule has no value", [](IfrPackageBuilder& b) { b.RuleRef(9); }, kExpressionNoValue},
    {"rule keeps the outer operands",
     [](IfrPackageBuilder& b) { b.Op(EFI_IFR_TRUE_OP).RuleRef(1).Op(EFI_IFR_AND_OP); }, 1},
    {"a rule that refers to itself has no value", [](IfrPackageBuilder& b) { b.RuleRef(2); },
     kExpressionNoValue},
    {"undefined", [](IfrPackageBuilder& b) { b.Op(EFI_IFR_UNDEFINED_OP); }, kExpressionNoValue},
    {"16-bit list comparison", [](IfrPackageBuilder& b) { b.EqIdValList(kSpeed, {3}); }, 1},
    {"full-width equality", [](IfrPackageBuilder& b) { b.EqIdVal(kSpeed, 3); }, 0},
};

TEST_F(FormsParse, EvaluatesExpressions) {
  for (const EXPRESSION_CASE& c : kExpressionCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ResetFormTableBuilders(), EFI_SUCCESS);
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStoreEfi(kStoreGuid, kStore, 7, 8, "Config");
    b.Form(1, 20);
    b.Rule(1).Op(EFI_IFR_TRUE_OP).End();
    b.Rule(2).RuleRef(2).End();
    b.Numeric({.id = kSpeed, .var_store_id = kStore, .var_store_info = 0}, EFI_IFR_NUMERIC_SIZE_4,
              {0, 0xFFFFFFFF, 1})
        .End();
    b.SuppressIf();
    c.write(b);
    b.Text(5, 6);
    b.End();
    b.End();
    ASSERT_EQ(Parse(b.Build()), EFI_SUCCESS);
    const uint32_t speed = 65539;
    ASSERT_EQ(Write(Control(1, 2)->variable_slot, 0, sizeof(speed), &speed), EFI_SUCCESS);
    EXPECT_EQ(Holds(Control(1, 3)), c.expected);
  }
}

// Any driver's form may chain rules that each refer several times to the next: its condition
// still takes no longer to decide than its size suggests, and gives the same result.
TEST_F(FormsParse, RulesReferredToManyTimesAreDecidedQuickly) {
  constexpr uint8_t kLevels = 12;
  constexpr int kReferences = 4;
  constexpr auto kOneStep = std::chrono::milliseconds(100);
  for (const bool last_holds : {true, false}) {
    SCOPED_TRACE(last_holds);
    ASSERT_EQ(ResetFormTableBuilders(), EFI_SUCCESS);
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).Form(1, 20);
    for (uint8_t level = 0; level + 1 < kLevels; ++level) {
      b.Rule(level).RuleRef(level + 1);
      for (int i = 1; i < kReferences; ++i) b.RuleRef(level + 1).Op(EFI_IFR_AND_OP);
      b.End();
    }
    b.Rule(kLevels - 1).Op(last_holds ? EFI_IFR_TRUE_OP : EFI_IFR_FALSE_OP).End();
    b.SuppressIf().RuleRef(0);
    b.Text(5, 6);
    b.End();
    b.End();
    ASSERT_EQ(Parse(b.Build()), EFI_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Holds(Control(1, kLevels)), last_holds ? 1 : 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kOneStep);
  }
}

TEST_F(FormsParse, MalformedPackagesAddNothing) {
  const std::vector<uint8_t> good = [] {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).Form(1, 20).Text(1, 2);
    return b.Build();
  }();
  struct BAD {
    const char* name;
    std::vector<uint8_t> package;
  };
  std::vector<BAD> cases;
  {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).Form(1, 20).Raw({EFI_IFR_TEXT_OP, 0});
    cases.push_back({"zero-length opcode", b.Build()});
  }
  {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).Form(1, 20).Raw({EFI_IFR_CHECKBOX_OP, 5, 1, 0, 2});
    cases.push_back({"opcode shorter than its record", b.Build()});
  }
  {
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 3);
    cut[0] = static_cast<uint8_t>(cut.size());
    cases.push_back({"truncated opcode", cut});
  }
  {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 4, std::string(40, 'N'));
    cases.push_back({"overlong store name", b.Build()});
  }
  for (const BAD& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ResetFormTableBuilders(), EFI_SUCCESS);
    EXPECT_EQ(Parse(c.package), EFI_VOLUME_CORRUPTED);
    EXPECT_EQ(gSetupTables.page_list->count, 1u);
    EXPECT_EQ(gSetupTables.variable_list->count, 0u);
  }
}

TEST_F(FormsParse, AnEndLongerThanItsHeaderStillClosesTheScope) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).Form(1, 20);
  b.Raw({EFI_IFR_RULE_OP, 0x83, 1}).Raw({EFI_IFR_TRUE_OP, 2}).Raw({EFI_IFR_END_OP, 6, 0, 0, 0, 0});
  b.Checkbox({.prompt = 32, .id = kLimit}).End();
  ASSERT_EQ(Parse(b.Build()), EFI_SUCCESS);
  ASSERT_EQ(Page(1)->control_count, 2u);
  EXPECT_EQ(Control(1, 0)->control_type, kControlRule);
  EXPECT_EQ(Control(1, 1)->control_type, kControlCheckbox);
}

TEST_F(FormsParse, OtherClassesGiveNoPage) {
  constexpr EFI_GUID kOtherClass = {0x99, 0x1, 0x2, {0}};
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11, {kOtherClass}).Form(1, 20).Text(1, 2);
  EXPECT_EQ(Parse(b.Build()), EFI_ABORTED);
  EXPECT_EQ(gSetupTables.page_list->count, 1u);
}

}  // namespace

// String operators of conditions over the form set's own strings, question references into
// another form set, and the evaluator of a form-map question's expressions.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "browser/engine/control_conditions.h"
#include "browser/engine/expression_evaluator.h"
#include "browser/variables/setup_value.h"
#include "tests/browser/support/forms_fixture.h"
#include "uefi/ifr_builder.h"
#include "uefi/unicode_collation.h"

namespace {

// Builds small IFR packages, parses them through the forms fixture and checks what the engine
// makes of their expressions. Conditions run over a table of cases, each wrapped in a suppress-if
// of one form, while form-map expressions are evaluated straight from their offset in the package.
// Question values go through the setup value cache: a test parses first, because the variable slot
// comes from the parsed record, then stores the value, then evaluates. The string operators read
// the text that the fixture registers under the ids below.
constexpr EFI_VARSTORE_ID kStore = 5;
constexpr EFI_QUESTION_ID kLevel = 1;

// One case needs id 99 to have no text, so keep that id out of this list.
enum : EFI_STRING_ID {
  kHelloWorld = 1,
  kO,
  kSpace,
  kWorld,
  kHelloWorldUpper,
  kLowerRange,
  kHexText,
  kDecimalText,
  kTrueUpper,
  kFF,
};

// The platform's collation: ASCII case only, which is all these forms use.
void EFIAPI StrUpr(EFI_UNICODE_COLLATION_PROTOCOL*, CHAR16* text) {
  for (; *text != 0; ++text) {
    if (*text >= u'a' && *text <= u'z') *text = static_cast<CHAR16>(*text - 0x20);
  }
}
void EFIAPI StrLwr(EFI_UNICODE_COLLATION_PROTOCOL*, CHAR16* text) {
  for (; *text != 0; ++text) {
    if (*text >= u'A' && *text <= u'Z') *text = static_cast<CHAR16>(*text + 0x20);
  }
}

// One row of the condition table. The writer emits a complete postfix expression that leaves one
// value, and it must close any scope it opens, because the caller adds the guarded text and the
// closing END right after it.
struct CASE {
  const char* name;
  void (*write)(IfrPackageBuilder&);
  uint8_t expected;  // 0 false, 1 true, kExpressionNoValue for no result
};

void Equal(IfrPackageBuilder& b) { b.Op(EFI_IFR_EQUAL_OP); }

// Operands are emitted before their operator and popped in reverse. The position of a row matters
// as well: row i is later looked up as control 1 + i.
const CASE kCases[] = {
    {"mid takes length, position, string",
     [](IfrPackageBuilder& b) {
       // MID pops the length 5, then the position 6, then the string. Counting from 0, the W of
       // "Hello World" is at 6, so the piece is "World".
       b.StringRef1(kHelloWorld).Uint8(6).Uint8(5).Op(EFI_IFR_MID_OP).StringRef1(kWorld);
       Equal(b);
     },
     1},
    {"mid at the end is empty",
     [](IfrPackageBuilder& b) {
       // Position 11 equals the length of the text. That is still a valid start and gives an empty
       // string, not a failure.
       b.StringRef1(kHelloWorld).Uint8(11).Uint8(3).Op(EFI_IFR_MID_OP).Op(EFI_IFR_LENGTH_OP);
       b.Uint8(0);
       Equal(b);
     },
     1},
    {"catenate puts the second popped first",
     [](IfrPackageBuilder& b) {
       b.StringRef1(kWorld).StringRef1(kO).Op(EFI_IFR_CATENATE_OP).Op(EFI_IFR_LENGTH_OP).Uint8(6);
       Equal(b);
     },
     1},
    {"find from an index",
     [](IfrPackageBuilder& b) {
       // The text has an "o" at 4 and at 7. Starting at 5 skips the first, and the result 7 counts
       // from the start of the text, not from the start index.
       b.StringRef1(kHelloWorld).StringRef1(kO).Uint8(5).Find(0).Uint8(7);
       Equal(b);
     },
     1},
    {"find without a match gives all ones",
     [](IfrPackageBuilder& b) {
       // From index 8 only "rld" is left, so there is no "o" to find. ONES supplies the all-ones
       // value to compare with.
       b.StringRef1(kHelloWorld).StringRef1(kO).Uint8(8).Find(0).Op(EFI_IFR_ONES_OP);
       Equal(b);
     },
     1},
    {"find ignoring case",
     [](IfrPackageBuilder& b) {
       b.StringRef1(kHelloWorldUpper).StringRef1(kWorld).Uint8(0).Find(1).Uint8(6);
       Equal(b);
     },
     1},
    {"find with another format fails",
     [](IfrPackageBuilder& b) {
       // An "o" does sit at 4, so a format treated as one of the known ones would give true or
       // false. Having no value shows that the format itself is refused.
       b.StringRef1(kHelloWorld).StringRef1(kO).Uint8(0).Find(2).Uint8(4);
       Equal(b);
     },
     kExpressionNoValue},
    {"token picks a piece",
     [](IfrPackageBuilder& b) {
       // Pieces count from 0: "Hello" is 0 and "World" is 1.
       b.StringRef1(kHelloWorld).StringRef1(kSpace).Uint8(1).Op(EFI_IFR_TOKEN_OP);
       b.StringRef1(kWorld);
       Equal(b);
     },
     1},
    {"token past the pieces is empty",
     [](IfrPackageBuilder& b) {
       b.StringRef1(kHelloWorld).StringRef1(kSpace).Uint8(2).Op(EFI_IFR_TOKEN_OP);
       b.Op(EFI_IFR_LENGTH_OP).Uint8(0);
       Equal(b);
     },
     1},
    {"span to the first character in range",
     [](IfrPackageBuilder& b) {
       // The set "az" is one pair, a low and a high bound. With flag 0 the walk stops at the first
       // character inside it: "H" is outside, "e" at 1 is inside.
       b.StringRef1(kHelloWorld).StringRef1(kLowerRange).Uint8(0).Span(0).Uint8(1);
       Equal(b);
     },
     1},
    {"span to the first character out of range",
     [](IfrPackageBuilder& b) {
       // With flag 1 the walk stops at the first character outside the range. From 1 it passes
       // "ello" and stops at the space, index 5.
       b.StringRef1(kHelloWorld).StringRef1(kLowerRange).Uint8(1).Span(1).Uint8(5);
       Equal(b);
     },
     1},
    {"span from past the end fails",
     [](IfrPackageBuilder& b) {
       // Index 11 is the length of the text. MID accepts that start, SPAN does not, and the
       // failure takes the whole condition with it.
       b.StringRef1(kHelloWorld).StringRef1(kLowerRange).Uint8(11).Span(0).Uint8(0);
       Equal(b);
     },
     kExpressionNoValue},
    {"to upper through the collation",
     [](IfrPackageBuilder& b) {
       b.StringRef1(kHelloWorld).Op(EFI_IFR_TO_UPPER_OP).StringRef1(kHelloWorldUpper);
       Equal(b);
     },
     1},
    {"a missing string reference is a new empty string",
     [](IfrPackageBuilder& b) {
       b.Uint16(99).Op(EFI_IFR_STRING_REF2_OP).Op(EFI_IFR_LENGTH_OP).Uint8(0);
       Equal(b);
     },
     1},
    {"to uint reads hexadecimal after 0x",
     [](IfrPackageBuilder& b) {
       b.StringRef1(kHexText).Op(EFI_IFR_TO_UINT_OP).Uint8(31);
       Equal(b);
     },
     1},
    {"to uint of decimal text is 0",
     [](IfrPackageBuilder& b) {
       // The text is "31", yet without the 0x prefix the expected number is 0, not 31.
       b.StringRef1(kDecimalText).Op(EFI_IFR_TO_UINT_OP).Uint8(0);
       Equal(b);
     },
     1},
    {"to string in upper-case hexadecimal",
     [](IfrPackageBuilder& b) {
       b.Uint8(255).ToString(3).StringRef1(kFF);
       Equal(b);
     },
     1},
    {"to boolean of TRUE has no value",
     [](IfrPackageBuilder& b) { b.StringRef1(kTrueUpper).Op(EFI_IFR_TO_BOOLEAN_OP); },
     kExpressionNoValue},
    {"a question of the form set named by GUID",
     [](IfrPackageBuilder& b) {
       // The value 4 is not in the package: the test stores it in the question after parsing and
       // before any case is evaluated.
       b.Uint16(kLevel).QuestionRef3(0, FormsFixture::kFormSetGuid).Uint8(4);
       Equal(b);
     },
     1},
};

class ExpressionStrings : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{kHelloWorld, u"Hello World"},
            {kO, u"o"},
            {kSpace, u" "},
            {kWorld, u"World"},
            {kHelloWorldUpper, u"HELLO WORLD"},
            {kLowerRange, u"az"},
            {kHexText, u"0x1F"},
            {kDecimalText, u"31"},
            {kTrueUpper, u"TRUE"},
            {kFF, u"FF"}};
  }

  // Must run before a condition that changes case is evaluated. The null handle asks the boot
  // services to create a new one for the protocol.
  void InstallCollation() {
    collation_.str_upr = StrUpr;
    collation_.str_lwr = StrLwr;
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(BootServices()->install_protocol_interface(&handle, &kUnicodeCollation2ProtocolGuid,
                                                         EFI_NATIVE_INTERFACE, &collation_),
              EFI_SUCCESS);
  }

  // Folds the outcome of a condition into one byte to compare with the table: a failed evaluation
  // becomes kExpressionNoValue, a boolean its 0 or 1, and another result its type.
  uint8_t Holds(const CONTROL_RECORD* control) {
    EXPRESSION_VALUE result = {};
    UINTN consumed = 0;
    if (EFI_ERROR(EvaluateCondition(control, &result, &consumed))) return kExpressionNoValue;
    return result.type == EFI_IFR_TYPE_BOOLEAN ? static_cast<uint8_t>(result.value) : result.type;
  }

  // A member, not a local of the installer, because the installed protocol is this very object and
  // has to live as long as the test evaluates conditions.
  EFI_UNICODE_COLLATION_PROTOCOL collation_ = {};
};

TEST_F(ExpressionStrings, StringOperatorsWorkOnTheFormSetsStrings) {
  InstallCollation();
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(1, 20);
  b.Numeric({.id = kLevel, .var_store_id = kStore}, EFI_IFR_NUMERIC_SIZE_1, {0, 9, 1}).End();
  for (const CASE& c : kCases) {
    b.SuppressIf();
    c.write(b);
    b.Text(5, 6).End();
  }
  Parse(b.Build());
  const uint8_t level = 4;
  ASSERT_EQ(SetSetupValue(Control(1, 0)->variable_slot, 0, 1, &level), EFI_SUCCESS);
  // Control 0 is the numeric question. Each suppress-if and its text take one index together, so
  // the first case is control 1.
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    EXPECT_EQ(Holds(Control(1, 1 + i)), kCases[i].expected);
  }
}

// An inconsistent-if that tests a driver's string through THIS sees the text typed: "World" is
// refused, any other text is not, and an empty one has no value to test.
TEST_F(ExpressionStrings, AStringQuestionsOwnConditionSeesItsText) {
  constexpr uint8_t kMaxCharacters = 6;
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(1, 20);
  b.String({.id = kLevel, .var_store_id = kStore}, 0, kMaxCharacters);
  b.InconsistentIf(kSpace).Op(EFI_IFR_THIS_OP).StringRef1(kWorld).Op(EFI_IFR_EQUAL_OP).End();
  b.End();
  Parse(b.Build());
  const CONTROL_RECORD* text = Control(1, 0);
  const CONTROL_RECORD* inconsistent = Control(1, 1);
  // Makes sure the record evaluated below is the condition and not some other control of the form.
  ASSERT_EQ(inconsistent->control_type & kControlTypeMask, kControlInconsistentIf);
  struct TYPED {
    std::u16string text;
    CONTROL_CONDITION condition;
  };
  for (const TYPED& typed : {TYPED{u"World", kConditionInconsistent},
                             TYPED{u"Word", kConditionShown}, TYPED{u"", kConditionShown}}) {
    SCOPED_TRACE(std::string(typed.text.begin(), typed.text.end()));
    std::u16string field = typed.text;
    // Fills the field to its full six characters so that each write replaces all of the former
    // text. Writing only the four of "Word" over "World" would leave "Wordd", and an empty text
    // would write nothing.
    field.resize(kMaxCharacters, u'\0');
    ASSERT_EQ(SetSetupValue(text->variable_slot, 0, field.size() * sizeof(CHAR16), field.data()),
              EFI_SUCCESS);
    EXPECT_EQ(EvaluateControlConditions(inconsistent), typed.condition);
  }
}

TEST_F(ExpressionStrings, FormMapExpressionsReadWriteAndMap) {
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.Form(1, 20);
  b.Numeric({.id = kLevel, .var_store_id = kStore}, EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1});
  // Positions are taken just before each READ or WRITE is emitted, so that every expression can
  // later be evaluated by itself from its own opcode.
  const size_t get = b.Position();
  b.Read().Get(kStore, 0, EFI_IFR_TYPE_NUM_SIZE_16).End();
  const size_t map = b.Position();
  // The value 2 is looked up in the pairs 1 to 10 and 2 to 20, which gives 20. The first END
  // closes the MAP, the second the READ.
  b.Read().Uint8(2).Map().Uint8(1).Uint8(10).Uint8(2).Uint8(20).End().End();
  const size_t modulo = b.Position();
  b.Read().Uint8(7).Uint8(4).Op(EFI_IFR_MODULO_OP).End();
  const size_t conditional = b.Position();
  // A true condition selects the value pushed last, 2; the false one below selects the value
  // before it, 1.
  b.Read().Op(EFI_IFR_TRUE_OP).Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP).End();
  const size_t not_conditional = b.Position();
  b.Read().Op(EFI_IFR_FALSE_OP).Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP).End();
  const size_t compare = b.Position();
  b.Read().Uint8(3).Uint8(3).Op(EFI_IFR_EQUAL_OP).End();
  const size_t set = b.Position();
  // Writes at offset 2, clear of the two bytes at offset 0 that the GET expression reads.
  b.Write().Uint16(0x55).Set(kStore, 2, EFI_IFR_TYPE_NUM_SIZE_16).End();
  const size_t undefined = b.Position();
  // The 1 below it on the stack must not come through: the result is the undefined value pushed
  // last.
  b.Read().Uint8(1).Op(EFI_IFR_UNDEFINED_OP).End();
  b.End();
  Parse(b.Build());
  const CONTROL_RECORD* level = Control(1, 0);
  const uint16_t stored = 0x1234;
  ASSERT_EQ(SetSetupValue(level->variable_slot, 0, sizeof(stored), &stored), EFI_SUCCESS);

  struct EXPECTED {
    size_t at;
    uint8_t type;
    uint64_t value;
  };
  // The result types matter as much as the values: the modulo of two bytes is 64 bits wide, and a
  // comparison gives an 8-bit 1 here, not a boolean.
  const EXPECTED expected[] = {
      {get, EFI_IFR_TYPE_NUM_SIZE_16, 0x1234},       {map, EFI_IFR_TYPE_NUM_SIZE_8, 20},
      {modulo, EFI_IFR_TYPE_NUM_SIZE_64, 3},         {conditional, EFI_IFR_TYPE_NUM_SIZE_8, 2},
      {not_conditional, EFI_IFR_TYPE_NUM_SIZE_8, 1}, {compare, EFI_IFR_TYPE_NUM_SIZE_8, 1},
      {set, EFI_IFR_TYPE_NUM_SIZE_16, 0x55},         {undefined, kExpressionUndefined, 0},
  };
  for (const EXPECTED& e : expected) {
    SCOPED_TRACE(e.at);
    const EXPRESSION_VALUE result = EvaluateCompiledExpression(At(e.at), level);
    EXPECT_EQ(result.type, e.type);
    EXPECT_EQ(result.value, e.value);
  }
  uint16_t written = 0;
  // Reads the store back, since the result of the SET expression alone would not show that the
  // value reached the cache.
  ASSERT_EQ(GetSetupValue(level->variable_slot, 2, sizeof(written), &written, false), EFI_SUCCESS);
  EXPECT_EQ(written, 0x55);
}

// A MAP that opens no scope holds no pairs: the END after it still closes the expression around
// it, and no walk over a form-map question's expressions leaves its package, whatever follows.
TEST_F(ExpressionStrings, AMapWithoutItsScopeEndsNoWalkPastThePackage) {
  // The second byte holds the length, 2, in its low seven bits and the scope flag in its top bit,
  // which is clear here.
  const uint8_t kMapAlone[] = {EFI_IFR_MAP_OP, 2};
  IfrPackageBuilder b;
  b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
  b.FormMap(1, {{20, EFI_HII_STANDARD_FORM_GUID}});
  b.Numeric({.id = kLevel, .var_store_id = kStore}, EFI_IFR_NUMERIC_SIZE_2, {0, 0xFFFF, 1});
  const size_t read = b.Position();
  // This END closes the READ. The three that follow close the question, the form map and the form
  // set.
  b.Read().Uint8(2).Raw(kMapAlone).End();
  // Each END below follows a MAP like it: one that skipped the END after it would lose count
  // of every scope from here to the package's end.
  b.Uint8(2).Raw(kMapAlone).End();
  b.Uint8(2).Raw(kMapAlone).End();
  b.Uint8(2).Raw(kMapAlone).End();
  Parse(b.Build());
  const CONTROL_RECORD* level = Control(1, 0);
  // Without this flag the question would carry no expressions, and the checks below would not
  // exercise the walk.
  ASSERT_NE(level->flags & kControlHasExpressions, 0u);

  // With no pairs to match, the value 2 maps to nothing, so the result is undefined.
  EXPECT_EQ(EvaluateCompiledExpression(At(read), level).type, kExpressionUndefined);
  EXPECT_EQ(EvaluateControlConditions(level), kConditionShown);
}

}  // namespace

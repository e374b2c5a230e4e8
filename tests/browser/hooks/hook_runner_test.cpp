#include "browser/hooks/hook_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "browser/engine/key_action_map.h"
#include "browser/engine/password_encoding.h"
#include "driver/hook_table.h"

namespace {

std::vector<int> gCalls;
std::vector<UINTN> gArguments;

template <int kMark, UINTN kResult = 0>
UINTN Record(UINTN first, UINTN second) {
  gCalls.push_back(kMark);
  gArguments.push_back(first);
  gArguments.push_back(second);
  return kResult;
}

class HookRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gArguments.clear();
  }
};

constexpr HOOK_HANDLER kTwoHandlers[] = {Record<1, 0x100>, Record<2, 0x200>};
constexpr HOOK_HANDLER kOnlyEmpty[] = {EmptyHook};
constexpr HOOK_HANDLER kEndsWithEmpty[] = {Record<1, 7>, EmptyHook};

TEST_F(HookRunnerTest, RunsARowsHandlersInOrderAndNeverTheDefault) {
  const HOOK_ROW table[] = {{HOOK_AFTER_SAVE_CHANGES, kHookNoArgument, kTwoHandlers}};
  HookRunner(table).Call(HOOK_AFTER_SAVE_CHANGES, Record<9>);
  EXPECT_EQ(gCalls, (std::vector<int>{1, 2}));
}

TEST_F(HookRunnerTest, AnAbsentIdRunsTheDefaultOnceWithTheArguments) {
  const HOOK_ROW table[] = {{HOOK_AFTER_SAVE_CHANGES, kHookNoArgument, kTwoHandlers}};
  HookRunner(table).CallWithTwoArguments(HOOK_LOAD_DEFAULTS, Record<9>, 11, 22);
  EXPECT_EQ(gCalls, (std::vector<int>{9}));
  EXPECT_EQ(gArguments, (std::vector<UINTN>{11, 22}));

  gCalls.clear();
  EXPECT_EQ(HookRunner(table).CallWithArgument(HOOK_SPARE_10, Record<9, 5>, 3), 5u);
  EXPECT_EQ(gCalls, (std::vector<int>{9}));
}

TEST_F(HookRunnerTest, RowsOfEmptyOrNoHandlersDoNothingAndKeepTheDefaultOut) {
  const HOOK_ROW table[] = {
      {HOOK_VALUE_CHANGED, kHookNoArgument, kOnlyEmpty},
      {HOOK_SPARE_27, kHookNoArgument, {}},
      {HOOK_SPARE_10, kHookOneArgument, kEndsWithEmpty},
  };
  const HookRunner runner(table);
  runner.Call(HOOK_VALUE_CHANGED, Record<9>);
  runner.Call(HOOK_SPARE_27, Record<9>);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(runner.CallWithArgument(HOOK_SPARE_27, Record<9, 5>, 1), 0u);
  // The result is the last handler's, and an empty handler returns 0.
  EXPECT_EQ(runner.CallWithArgument(HOOK_SPARE_10, Record<9, 5>, 1), 0u);
  EXPECT_EQ(gCalls, (std::vector<int>{1}));
}

TEST_F(HookRunnerTest, TheBootPasswordResultCombinesTheLowBytes) {
  constexpr HOOK_HANDLER handlers[] = {Record<1, 0x00>, Record<2, 0x01>, Record<3, 0x5500>};
  const HOOK_ROW table[] = {{HOOK_CHECK_BOOT_PASSWORD, kHookBootPassword, handlers}};
  EXPECT_EQ(HookRunner(table).CheckBootPassword(Record<9, 0x42>), 0x5501u);
  EXPECT_EQ(HookRunner({}).CheckBootPassword(Record<9, 0x42>), 0x42u);
}

UINTN ChangeTheKey(UINTN key, UINTN) {
  auto* record = reinterpret_cast<KEY_CODE_DATA*>(key);
  gCalls.push_back(record->unicode_char);
  record->unicode_char = u'z';
  return kActionEscape;
}

UINTN ReadTheKey(UINTN key, UINTN) {
  gCalls.push_back(reinterpret_cast<const KEY_CODE_DATA*>(key)->unicode_char);
  return kActionSelect;
}

TEST_F(HookRunnerTest, EveryKeyHandlerSeesTheKeyAsPressed) {
  constexpr HOOK_HANDLER handlers[] = {ChangeTheKey, ReadTheKey};
  const HOOK_ROW table[] = {{HOOK_MAP_KEY_TO_ACTION, kHookKeyToAction, handlers}};
  const KEY_CODE_DATA key = {.unicode_char = u'a'};
  EXPECT_EQ(HookRunner(table).MapKeyToAction(key), kActionSelect);
  EXPECT_EQ(gCalls, (std::vector<int>{u'a', u'a'}));
  EXPECT_EQ(key.unicode_char, u'a');
}

TEST_F(HookRunnerTest, WithoutAKeyRowTheEnginesKeyMapAnswers) {
  const KEY_CODE_DATA enter = {.unicode_char = u'\r'};
  EXPECT_EQ(HookRunner({}).MapKeyToAction(enter), kActionSelect);
}

TEST(HookTable, HasOneRowPerIdInOrderWithTheirShapes) {
  ASSERT_EQ(HookTable.size(), kHookIdCount);
  for (uint32_t i = 0; i < kHookIdCount; ++i) EXPECT_EQ(HookTable[i].id, kFirstHookId + i);

  const std::set<HOOK_ID> with_argument = {HOOK_SPARE_10, HOOK_SPARE_11, HOOK_SPARE_12,
                                           HOOK_SPARE_13};
  const std::set<HOOK_ID> with_two = {HOOK_CHECK_POST_KEY, HOOK_ENCODE_PASSWORD, HOOK_LOAD_DEFAULTS,
                                      HOOK_SPARE_24};
  for (const HOOK_ROW& row : HookTable) {
    HOOK_FORM expected = kHookNoArgument;
    if (with_argument.contains(row.id)) expected = kHookOneArgument;
    if (with_two.contains(row.id)) expected = kHookTwoArguments;
    if (row.id == HOOK_CHECK_BOOT_PASSWORD) expected = kHookBootPassword;
    if (row.id == HOOK_MAP_KEY_TO_ACTION) expected = kHookKeyToAction;
    if (row.id == HOOK_GET_COLORS) expected = kHookColours;
    if (row.id == HOOK_MAP_MOUSE_TO_ACTION) expected = kHookMouseToAction;
    EXPECT_EQ(row.form, expected) << std::hex << row.id;
  }
  EXPECT_TRUE(FindHookHandlers(HookTable, HOOK_SPARE_27)->handlers.empty());
}

TEST(HookTable, EncodesPasswordsAndMapsKeysThroughTheDriversRows) {
  const KEY_CODE_DATA tab = {.unicode_char = u'\t', .shift_state = 0x80000002};
  EXPECT_EQ(MapKeyToAction(tab), kActionPrevious);

  CHAR16 text[] = u"ab";
  CHAR16 expected[] = u"ab";
  EncodePassword(expected, sizeof(CHAR16) * 2);
  CallHookWithTwoArguments(HOOK_ENCODE_PASSWORD, nullptr, reinterpret_cast<UINTN>(text),
                           sizeof(CHAR16) * 2);
  EXPECT_EQ(std::u16string(text), std::u16string(expected));
}

}  // namespace

// The selectors of the front end's own windows keep their choice in a record of their window:
// the item shows that record, stores what the user picks in it, refreshes the window and then
// calls the window's handler. The option selector builds its list from the record's tokens or
// texts, under its title when it has one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/window_stack.h"
#include "gui/framework/setup_value_text.h"
#include "gui/widgets/option_list.h"
#include "tests/browser/support/forms_fixture.h"

namespace {

using testing::ElementsAre;

enum Token : EFI_STRING_ID { kTitle = 20, kFirst = 21, kSecond = 22, kThird = 23 };

struct CALL {
  const ITEM_RECORD* record;
  bool pointer;    // a hover report rather than a change
  int32_t hover;   // what the hover report said
  uint64_t shown;  // what the item showed when the handler ran
  uint32_t shown_size;
};
std::vector<CALL>* gCalls = nullptr;

EFI_STATUS RecordCall(ITEM_RECORD* record, const int32_t* pointer) {
  uint64_t shown = 0;
  if (record->text != nullptr) std::memcpy(&shown, record->text, record->text_size);
  gCalls->push_back(
      {record, pointer != nullptr, pointer != nullptr ? *pointer : -1, shown, record->text_size});
  return EFI_SUCCESS;
}

class SelectorItems : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{kTitle, u"Profile"}, {kFirst, u"One"}, {kSecond, u"Two"}, {kThird, u"Off"}};
  }
  void SetUp() override {
    FormsFixture::SetUp();
    gEngineHiiHandle = hii_;
    gCalls = &calls_;
  }
  void TearDown() override {
    NoteShownWindow(nullptr);
    gEngineHiiHandle = nullptr;
    gCalls = nullptr;
    FormsFixture::TearDown();
  }

  // A one-node window showing the selector; it is the current tree.
  ITEM_NODE* Selector(uint32_t code, WINDOW_SELECTOR_DATA* data) {
    record_ = {};
    record_.kind = kItemWindow;
    record_.code = code;
    record_.data = data;
    node_ = {};
    node_.record = &record_;
    node_.value_type = code == kCodeQxSelector ? kValueOption : kValueBoolean;
    node_.control_data_kind = code == kCodeQxSelector ? kControlDataOptionList : 0;
    NoteShownWindow(&node_);
    return &node_;
  }
  void Report(int32_t code, int32_t* extra) {
    WIDGET_EVENT event = {code};
    HandleItemEvent(reinterpret_cast<uint64_t>(&record_), &event, extra);
  }

  std::vector<CALL> calls_;
  ITEM_RECORD record_ = {};
  ITEM_NODE node_ = {};
};

TEST_F(SelectorItems, EachShowsItsRecordAndStoresTheChoiceBeforeItsHandlerHearsOfIt) {
  struct CASE {
    uint32_t code;
    uint32_t size;    // of the value shown
    int32_t choice;   // what the widget reports
    uint64_t stored;  // what the record holds afterwards
    bool hears_pointer;
  };
  const CASE cases[] = {
      // The option index's low 16 bits; the switches keep the first byte.
      {kCodeQxSelector, sizeof(uint64_t), 0x30002, 2, false},
      {kCodeZFanSelector, sizeof(uint8_t), 0, 0, false},
      {kCodeQxSelector2, sizeof(uint8_t), 0x100, 0, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    calls_.clear();
    WINDOW_SELECTOR_DATA data = {};
    data.state = 1;
    data.current = 1;
    data.callback = RecordCall;
    Selector(c.code, &data);

    uint32_t size = 0;
    PoolPtr<uint8_t> shown(static_cast<uint8_t*>(ComputeNodeText(&record_, &size)));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(size, c.size);
    uint64_t value = 0;
    std::memcpy(&value, shown.get(), size);
    EXPECT_EQ(value, 1u);

    int32_t over = 0, away = 1;
    Report(kEventPointerEntered, &over);
    Report(kEventPointerLeft, &away);
    int32_t choice = c.choice;
    Report(kEventActivated, &choice);

    const uint64_t now = c.code == kCodeQxSelector ? data.current : data.state;
    EXPECT_EQ(now, c.stored);
    ASSERT_EQ(calls_.size(), c.hears_pointer ? 3u : 1u);
    if (c.hears_pointer) {
      EXPECT_TRUE(calls_[0].pointer);
      EXPECT_EQ(calls_[0].hover, over);
      EXPECT_EQ(calls_[1].hover, away);
    }
    const CALL& change = calls_.back();
    EXPECT_EQ(change.record, &record_);
    EXPECT_FALSE(change.pointer) << "a change is told without a hover report";
    EXPECT_EQ(change.shown, c.stored) << "the window was not refreshed first";
    EXPECT_EQ(change.shown_size, c.size);
    FreePoolBuffer(record_.text);
  }
}

TEST_F(SelectorItems, AnOptionSelectorListsItsTokensOrItsTextsUnderItsTitle) {
  const uint16_t tokens[] = {kFirst, kSecond, kThird};
  const CHAR16* const texts[] = {u"Left", u"Right"};
  struct CASE {
    const char* name;
    WINDOW_SELECTOR_DATA data;
    std::vector<std::u16string> options;
    const char16_t* title;  // null for none
  };
  const CASE cases[] = {
      {"tokens", {.option_count = 3, .tokens = tokens}, {u"One", u"Two", u"Off"}, nullptr},
      {"tokens and a title token",
       {.option_count = 2, .tokens = tokens, .title_token = kTitle},
       {u"One", u"Two"},
       u"Profile"},
      {"texts and a title text",
       {.option_count = 2, .texts = texts, .title = u"Side"},
       {u"Left", u"Right"},
       u"Side"},
      // A title text stands only for a selector without tokens.
      {"tokens and a title text",
       {.option_count = 1, .tokens = tokens, .title = u"Side"},
       {u"One"},
       nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    WINDOW_SELECTOR_DATA data = c.data;
    std::unique_ptr<CControlData> built = BuildNumericItem(Selector(kCodeQxSelector, &data));
    auto* list = static_cast<COptionList*>(built.get());
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> options;
    for (const OPTION_ENTRY& entry : list->options) options.push_back(entry.text);
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(list->has_fixed_text, c.title != nullptr);
    if (c.title != nullptr) EXPECT_EQ(list->fixed_text, c.title);
  }
}

}  // namespace

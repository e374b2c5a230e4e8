// The tree map's page trees over forms written with the IFR builder: a submenu shows its page's
// controls below it, and two pages that link to each other are each opened once on the way down.
#include <gtest/gtest.h>

#include <vector>

#include "browser/engine/setup_data.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/tools/quick_picks.h"
#include "tests/browser/support/forms_fixture.h"
#include "uefi/ifr_builder.h"

namespace {

// The group form opens the tabs; Ping is one of them.
constexpr EFI_FORM_ID kFirstForm = kFormGroup;
constexpr EFI_FORM_ID kPingForm = 2;
constexpr EFI_FORM_ID kPongForm = 3;
constexpr EFI_VARSTORE_ID kStore = 1;
constexpr EFI_STRING_ID kTitle = 2;
constexpr EFI_STRING_ID kToPong = 3;
constexpr EFI_STRING_ID kToPing = 4;
constexpr EFI_STRING_ID kPingSetting = 5;
constexpr EFI_STRING_ID kPongSetting = 6;

class SetupTree : public FormsFixture {
 protected:
  std::map<EFI_STRING_ID, std::u16string> Strings() const override {
    return {{kTitle, u"Page"},
            {kToPong, u"To Pong"},
            {kToPing, u"To Ping"},
            {kPingSetting, u"Ping setting"},
            {kPongSetting, u"Pong setting"}};
  }

  // Ping links to Pong and Pong back to Ping; each has a checkbox of its own.
  void ParseLinkedForms() {
    IfrPackageBuilder b;
    // The setup form set's own pages are the ones the tree map shows.
    b.FormSet(kSetupFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.Form(kFirstForm, kTitle);
    b.Ref({.prompt = kToPing, .id = 5}, kPingForm);
    b.End();
    b.Form(kPingForm, kTitle);
    b.Checkbox({.prompt = kPingSetting, .id = 1, .var_store_id = kStore, .var_store_info = 0})
        .End();
    b.Ref({.prompt = kToPong, .id = 2}, kPongForm);
    b.End();
    b.Form(kPongForm, kTitle);
    b.Checkbox({.prompt = kPongSetting, .id = 3, .var_store_id = kStore, .var_store_info = 1})
        .End();
    b.Ref({.prompt = kToPing, .id = 4}, kPingForm);
    b.End();
    b.End();
    Parse(b.Build());
  }

  static std::vector<uint16_t> Prompts(const ITEM_NODE* parent) {
    std::vector<uint16_t> prompts;
    for (const ITEM_NODE* child = parent->first_child; child != nullptr; child = child->next) {
      prompts.push_back(static_cast<QUICK_PICK_ITEM*>(child->record->data)->token);
    }
    return prompts;
  }
};

TEST_F(SetupTree, TwoPagesThatLinkToEachOtherAreEachOpenedOnceOnTheWayDown) {
  ParseLinkedForms();
  BuildSetupTreeMap();
  PAGE_RECORD* ping = FindPageRecord(kPingForm);
  ASSERT_NE(ping, nullptr);
  BuildSetupTreePages(ping->page_id, ping->page_id + 1);
  const ITEM_NODE* tree = FindSetupTreePage(kPingForm);
  ASSERT_NE(tree, nullptr);
  // Ping: its setting, then the way to Pong with Pong's controls below it; Pong's way back to
  // Ping is listed but not opened again.
  ASSERT_EQ(Prompts(tree), (std::vector<uint16_t>{kPingSetting, kToPong}));
  const ITEM_NODE* to_pong = tree->first_child->next;
  EXPECT_TRUE(static_cast<QUICK_PICK_ITEM*>(to_pong->record->data)->expanded);
  ASSERT_EQ(Prompts(to_pong), (std::vector<uint16_t>{kPongSetting, kToPing}));
  const ITEM_NODE* to_ping = to_pong->first_child->next;
  EXPECT_EQ(to_ping->first_child, nullptr);
  EXPECT_FALSE(static_cast<QUICK_PICK_ITEM*>(to_ping->record->data)->expanded);
}

}  // namespace

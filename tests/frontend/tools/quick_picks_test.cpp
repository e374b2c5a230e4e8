// The favourites over the reference board's forms: the tree-map window that F3 opens, the list
// it edits, the favourites tab that shows the list's controls, and what is stored when saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/option_list.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_value.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/save_summary.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/widgets/button.h"
#include "gui/widgets/item_button.h"
#include "gui/widgets/tree_node_container.h"
#include "reference-board/forms/board_form_ids.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/frontend/support/board_scenario.h"
#include "uefi/ifr_builder.h"
#include "uefi/key_code.h"
#include "uefi/pointer_device.h"

namespace {

using testing::Contains;
using testing::Each;
using testing::Not;

class Favourites : public BoardScenario {
 protected:
  void SetUp() override { SetUpBoard(/*qx_mode=*/false); }

  std::vector<QPICK_ENTRY> StoredList() {
    const std::vector<uint8_t> bytes = Stored(kQuickPicksVariable, kSetupUtilityVariableGuid);
    std::vector<QPICK_ENTRY> entries(bytes.size() / sizeof(QPICK_ENTRY));
    std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(QPICK_ENTRY));
    return entries;
  }
  std::vector<QPICK_ENTRY> List() { return {gQuickPicks, gQuickPicks + gQuickPickCount}; }

  static std::vector<ITEM_NODE*> Children(ITEM_NODE* parent) {
    std::vector<ITEM_NODE*> children;
    for (ITEM_NODE* child = parent != nullptr ? parent->first_child : nullptr; child != nullptr;
         child = child->next) {
      children.push_back(child);
    }
    return children;
  }
  // The window item below `root` that shows the driver's string `token`.
  static ITEM_NODE* FindNodeByToken(ITEM_NODE* root, uint16_t token) {
    for (ITEM_NODE* child : Children(root)) {
      const ITEM_RECORD* record = child->record;
      if (record != nullptr && record->kind == kItemWindow && record->data != nullptr &&
          static_cast<const WINDOW_ITEM_DATA*>(record->data)->token == token) {
        return child;
      }
      if (ITEM_NODE* found = FindNodeByToken(child, token)) return found;
    }
    return nullptr;
  }
  static std::vector<ITEM_NODE*> ShownFavourites() {
    return Children(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksFavourites));
  }
  static CONTROL_RECORD* ControlOf(const ITEM_NODE* node) {
    return static_cast<QUICK_PICK_ITEM*>(node->record->data)->control;
  }
  // The tree item of the first one-of on the shown page tree that is not a favourite yet.
  static ITEM_NODE* NewOneOfItem() {
    ITEM_NODE* tree = FindVisibleSetupTreePage();
    for (ITEM_NODE* item : Children(tree)) {
      CONTROL_RECORD* control = ControlOf(item);
      PAGE_RECORD* page = nullptr;
      // A control of its own driver would hear the change, and the fake driver refuses it.
      if ((control->control_type & kControlTypeMask) != kControlOneOf ||
          (control->flags & kControlInteractive) != 0 ||
          GetPageRecord(control->page_index, &page) != EFI_SUCCESS) {
        continue;
      }
      const QPICK_ENTRY entry = QuickPickOf(*page, *control);
      const bool known =
          std::any_of(gQuickPicks, gQuickPicks + gQuickPickCount, [&](const QPICK_ENTRY& other) {
            return std::memcmp(&other, &entry, sizeof(entry)) == 0;
          });
      if (!known) return item;
    }
    return nullptr;
  }
  void ShowFavouritesTab() {
    ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip);
    ASSERT_NE(strip, nullptr);
    for (ITEM_NODE* tab : Children(strip)) {
      if (static_cast<TAB_DATA*>(tab->record->data)->form_id == kFormFavourites) {
        OnTabActivated(tab->record);
        return;
      }
    }
    FAIL() << "no favourites tab";
  }
  void SaveWithF10() {
    OnSaveExitKey();
    ASSERT_EQ(ShownWindow(), gSaveSummaryTree);
    ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
    ASSERT_NE(ok, nullptr);
    OnSaveSummaryOk(ok->record, 0);
  }
};

TEST_F(Favourites, F3ShowsTheSetupPagesAndTheMainPagesControlsAndEscapeCloses) {
  std::vector<uint16_t> forms;
  ITEM_NODE* shown_tree = nullptr;
  bool opened = false;
  bool closed = false;
  std::vector<std::u16string> texts;
  RunSetup({[&] { Press(SCAN_F3); },
            [&] {
              opened = ShownWindow() == gQuickPicksRoot;
              for (ITEM_NODE* button :
                   Children(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksPageButtons))) {
                forms.push_back(static_cast<TAB_DATA*>(button->record->data)->form_id);
              }
              shown_tree = FindVisibleSetupTreePage();
              texts = ShownTexts();
              Picture("tree_map");
              Press(SCAN_ESC);
            },
            [&] { closed = ShownWindow() == gMainPagesRoot; }});
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
  EXPECT_THAT(texts, Contains(u"Setup Tree Map"));
  // The board's own pages, without the group form, the hidden form and the favourites.
  ASSERT_THAT(forms, Contains(kFormMain));
  EXPECT_THAT(forms, Not(Contains(kFormGroup)));
  EXPECT_THAT(forms, Not(Contains(kFormFavourites)));
  ASSERT_NE(shown_tree, nullptr);
  EXPECT_EQ(shown_tree->record->form_id, kFormMain);
  EXPECT_FALSE(Children(shown_tree).empty());
}

// The buttons under the panels are laid out once for the longest of their translations: each
// keeps its text on one line in every language.
TEST_F(Favourites, TheBottomButtonsKeepTheirTextsOnOneLineInEveryLanguage) {
  const char16_t* const languages[] = {u"en-US", u"fr-FR", u"zh-cht", u"chs",  u"ja-JP",
                                       u"de-DE", u"es-ES", u"ru-RU",  u"ko-KR"};
  std::vector<std::string> wrapped;
  RunSetup({[&] { Press(SCAN_F3); },
            [&] {
              for (const uint16_t token : {kStrRecoverDefault, kStrDeleteAll, kStrExitEscButton}) {
                ITEM_NODE* node = FindNodeByToken(gQuickPicksRoot, token);
                ASSERT_NE(node, nullptr) << token;
                auto* button = static_cast<CButton*>(node->widget);
                for (const char16_t* language : languages) {
                  const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, language));
                  ASSERT_NE(text, nullptr);
                  button->SetTitle(text.get());
                  if (button->GetTextElement()->CountLines() != 1) {
                    wrapped.push_back(std::to_string(token) + " in " +
                                      std::string(language, language + 5));
                  }
                }
              }
              Press(SCAN_ESC);
            },
            [] {}});
  EXPECT_THAT(wrapped, testing::IsEmpty());
}

TEST_F(Favourites, AControlAddedTwiceIsStoredOnceAndIsChangedOnTheFavouritesTab) {
  std::vector<QPICK_ENTRY> before;
  CONTROL_RECORD* control = nullptr;
  size_t shown_favourites = 0;
  bool has_row = false;
  uint8_t old_value = 0;
  uint8_t new_value = 0;
  UINTN offset = 0;
  std::u16string variable_name;
  EFI_GUID variable_guid{};
  RunSetup({[&] { Press(SCAN_F3); },
            [&] {
              before = List();
              // The page buttons, until a page shows a one-of that is no favourite yet.
              ITEM_NODE* item = NewOneOfItem();
              for (ITEM_NODE* button :
                   Children(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksPageButtons))) {
                if (item != nullptr) break;
                Activate(button->record);
                item = NewOneOfItem();
              }
              ASSERT_NE(item, nullptr);
              control = ControlOf(item);
              // Enter on a tree item adds it, and a second time changes nothing.
              Activate(item->record);
              Activate(item->record);
              shown_favourites = ShownFavourites().size();
              Press(SCAN_ESC);
            },
            [&] { ShowFavouritesTab(); },
            [&] {
              offset = GetVariableOffset(control);
              GetSetupValue(control->variable_slot, offset, 1, &old_value, 0);
              const VARIABLE_RECORD* variable = GetVariableRecord(control->variable_slot);
              ASSERT_NE(variable, nullptr);
              variable_name = variable->name;
              variable_guid = variable->guid;
              for (ITEM_NODE* row = FindNodeById(gCurrentPageNode, kStyleRow); row != nullptr;
                   row = row->next) {
                if (row->record->data != control) continue;
                has_row = true;
                for (ITEM_NODE* value : Children(row)) {
                  if (value->record->code != kCodeControlValue) continue;
                  // Whichever of the first two options it does not hold now.
                  for (int32_t option : {0, 1}) {
                    ActivateWith(value->record, option);
                    GetSetupValue(control->variable_slot, offset, 1, &new_value, 0);
                    if (new_value != old_value) break;
                  }
                }
              }
            },
            [&] { SaveWithF10(); }});
  ASSERT_NE(control, nullptr);  // (the engine's tables are gone now: only compared)
  EXPECT_EQ(List().size(), before.size() + 1);
  EXPECT_EQ(shown_favourites, before.size() + 1);
  ASSERT_TRUE(has_row) << "the new favourite has its row on the tab";
  EXPECT_EQ(Stored(kQuickPicksVariable, kSetupUtilityVariableGuid).size(),
            (before.size() + 1) * sizeof(QPICK_ENTRY));
  EXPECT_EQ(Stored(kQuickPicksClearedVariable, kSetupUtilityVariableGuid), std::vector<uint8_t>{0});
  EXPECT_NE(new_value, old_value);
  const std::vector<uint8_t> stored = Stored(variable_name.c_str(), variable_guid);
  ASSERT_LT(offset, stored.size());
  EXPECT_EQ(stored[offset], new_value);
}

TEST_F(Favourites, TheSelectedTreeItemShowsItsHelpAndTheWindowsButtonsEditTheList) {
  std::vector<std::u16string> texts;
  size_t after_delete = 99;
  size_t after_recover = 0;
  std::vector<uint8_t> cleared;
  std::vector<QPICK_ENTRY> defaults;
  std::u16string focused_help;
  RunSetup({[&] { Press(SCAN_F3); },
            [&] {
              // A tree item has the focus: its help replaces the operating help.
              ITEM_NODE* focused = nullptr;
              for (ITEM_NODE* item : Children(FindVisibleSetupTreePage())) {
                if (item->widget != nullptr && item->widget->IsFocused()) focused = item;
              }
              ASSERT_NE(focused, nullptr);
              const CONTROL_RECORD* control = ControlOf(focused);
              CHAR16* help = GetHiiString(
                  reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(control->hii_handle)),
                  control->help_token, nullptr);
              ASSERT_NE(help, nullptr);
              focused_help = help;
              FreePoolBuffer(help);
              texts = ShownTexts();
              defaults = List();
              DeleteAllQuickPicks(nullptr, 0);
              after_delete = ShownFavourites().size();
              cleared.push_back(Stored(kQuickPicksClearedVariable, kSetupUtilityVariableGuid)[0]);
              RecoverDefaultQuickPicks(nullptr, 0);
              after_recover = ShownFavourites().size();
              cleared.push_back(Stored(kQuickPicksClearedVariable, kSetupUtilityVariableGuid)[0]);
            }});
  EXPECT_THAT(texts, Contains(focused_help));
  EXPECT_EQ(after_delete, 0u);
  EXPECT_EQ(after_recover, defaults.size());
  EXPECT_EQ(cleared, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(List().size(), defaults.size());
}

TEST_F(Favourites, WithDeleteAllStoredAndNoListTheTabListsNone) {
  firmware().variables().Put(kQuickPicksClearedVariable, kSetupUtilityVariableGuid, 3, {1});
  size_t rows = 99;
  RunSetup({[&] { ShowFavouritesTab(); },
            [&] {
              rows = 0;
              for (ITEM_NODE* row = FindNodeById(gCurrentPageNode, kStyleRow); row != nullptr;
                   row = row->next) {
                ++rows;
              }
            }});
  EXPECT_EQ(gQuickPickCount, 0u);
  EXPECT_EQ(rows, 0u);
}

// An entry whose control this boot lacks is not shown, so Delete All leaves it and it is saved.
TEST_F(Favourites, DeleteAllKeepsTheEntriesItDoesNotShow) {
  constexpr QPICK_ENTRY kAbsent = {7, 0, 0xBEEF};
  size_t shown_before = 0;
  RunSetup({[&] {
              ASSERT_TRUE(AddQuickPickEntry(kAbsent));
              shown_before = ShownFavourites().size();
              DeleteAllQuickPicks(nullptr, 0);
            },
            [&] { SaveWithF10(); }});
  EXPECT_GT(shown_before, 0u);
  const std::vector<QPICK_ENTRY> stored = StoredList();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].first_key, kAbsent.first_key);
  EXPECT_EQ(stored[0].form_id, kAbsent.form_id);
}

TEST_F(Favourites, TheListGrowsPastAHundredAdditionsAndIsStoredWhole) {
  UINTN count = 0;
  RunSetup({[&] {
              for (uint16_t key = 1; key <= 150; ++key) {
                EXPECT_TRUE(AddQuickPickEntry({key, 0, 0xBEEF}));
              }
              count = gQuickPickCount;
            },
            [&] { SaveWithF10(); }});
  ASSERT_GE(count, 150u);
  const std::vector<QPICK_ENTRY> stored = StoredList();
  ASSERT_EQ(stored.size(), count);
  EXPECT_EQ(stored.back().first_key, 150);
  EXPECT_EQ(stored.back().form_id, 0xBEEF);
}

}  // namespace

namespace {

// What the pointer does on a tree line that is not a favourite: a click at its right end (on
// its plus), a double click anywhere on it and a drag let go over the favourites add its
// control; a single click on its name and a drag let go over the tree only select it.
enum PointerPlace { kLineEnd, kLineMiddle, kFavouritesPanel, kTreeBelow };
struct TREE_GESTURE {
  const char* name;
  std::vector<std::pair<PointerPlace, uint32_t>> steps;  // where the pointer is, its buttons
  bool adds;
};
constexpr uint32_t kDown = kPointerEventLeftButton;
const TREE_GESTURE kTreeGestures[] = {
    {"ClickAtTheEnd", {{kLineEnd, 0}, {kLineEnd, kDown}, {kLineEnd, 0}}, true},
    {"ClickOnTheName", {{kLineMiddle, 0}, {kLineMiddle, kDown}, {kLineMiddle, 0}}, false},
    {"DoubleClick",
     {{kLineMiddle, 0},
      {kLineMiddle, kDown},
      {kLineMiddle, 0},
      {kLineMiddle, kDown},
      {kLineMiddle, 0}},
     true},
    {"DragToTheFavourites",
     {{kLineMiddle, 0}, {kLineMiddle, kDown}, {kFavouritesPanel, kDown}, {kFavouritesPanel, 0}},
     true},
    {"DragWithinTheTree",
     {{kLineMiddle, 0}, {kLineMiddle, kDown}, {kTreeBelow, kDown}, {kTreeBelow, 0}},
     false},
};

void PrintTo(const TREE_GESTURE& gesture, std::ostream* out) { *out << gesture.name; }

class TreeGestures : public Favourites, public testing::WithParamInterface<TREE_GESTURE> {};

TEST_P(TreeGestures, AddTheLinesControlWhereTheyShould) {
  size_t before = 0;
  size_t after = 0;
  ITEM_NODE* item = nullptr;
  std::vector<std::function<void()>> steps = {
      [&] { Press(SCAN_F3); },
      [&] {
        before = gQuickPickCount;
        item = NewOneOfItem();
        for (ITEM_NODE* button :
             Children(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksPageButtons))) {
          if (item != nullptr) break;
          Activate(button->record);
          item = NewOneOfItem();
        }
        ASSERT_NE(item, nullptr);
      }};
  for (const auto& [place, buttons] : GetParam().steps) {
    steps.push_back([&, place = place, buttons = buttons] {
      if (item == nullptr) return;
      const CView* line = NodeView(item);
      const CView* panel = NodeView(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksFavourites));
      int32_t x = line->GetScreenX() + line->GetWidth() / 2;
      int32_t y = line->GetScreenY() + 10;
      if (place == kLineEnd) x = line->GetScreenX() + line->GetWidth() - 8;
      if (place == kFavouritesPanel) {
        x = panel->GetScreenX() + panel->GetWidth() / 2;
        y = panel->GetScreenY() + panel->GetHeight() - 20;
      }
      if (place == kTreeBelow) y += 120;
      pointer_.Set(x, y, buttons);
    });
  }
  steps.push_back([&] { after = gQuickPickCount; });
  RunSetup(steps);
  EXPECT_EQ(after, GetParam().adds ? before + 1 : before);
}

INSTANTIATE_TEST_SUITE_P(Favourites, TreeGestures, testing::ValuesIn(kTreeGestures),
                         [](const testing::TestParamInfo<TREE_GESTURE>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Each favourite added below the list's shown part is scrolled into view whole, the newest at
// the list's bottom edge.
TEST_F(Favourites, AFavouriteAddedPastTheListsEndIsScrolledIntoView) {
  // The board's defaults and these fill more than the list shows.
  constexpr size_t kAdditions = 4;
  size_t added = 0;
  bool scrolls = false;
  std::vector<std::string> cut;
  RunSetup({[&] { Press(SCAN_F3); },
            [&] {
              const CView* list = NodeView(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksFavourites));
              ASSERT_NE(list, nullptr);
              const int32_t top = list->GetScreenY();
              const int32_t bottom = top + list->GetHeight();
              for (ITEM_NODE* button :
                   Children(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksPageButtons))) {
                Activate(button->record);
                for (ITEM_NODE* item = NewOneOfItem(); item != nullptr && added < kAdditions;
                     item = NewOneOfItem()) {
                  Activate(item->record);
                  ++added;
                  const CView* newest = NodeView(ShownFavourites().back());
                  if (newest->GetScreenY() < top ||
                      newest->GetScreenY() + newest->GetHeight() > bottom) {
                    cut.push_back("addition " + std::to_string(added));
                  }
                }
              }
              const CView* content = NodeView(ShownFavourites().back())->GetParent();
              scrolls = content->GetHeight() > list->GetHeight();
              Picture("tree_map_many_favourites");
            }});
  EXPECT_EQ(added, kAdditions);
  EXPECT_TRUE(scrolls);
  EXPECT_THAT(cut, testing::IsEmpty());
}

// Delete on a favourite takes it off the list and gives the focus to the next one; F4 on a
// favourite goes to its setting on its own page.
TEST_F(Favourites, DeleteRemovesTheFocusedFavouriteAndF4GoesToItsSetting) {
  std::vector<QPICK_ENTRY> before;
  size_t shown_after = 0;
  bool next_focused = false;
  uint16_t target_page = 0;
  bool went = false;
  RunSetup({[&] { Press(SCAN_F3); },
            [&] {
              before = List();
              std::vector<ITEM_NODE*> favourites = ShownFavourites();
              ASSERT_GE(favourites.size(), 3u);
              CApplication::GetInstance()->SetFocusView(NodeView(favourites[0]));
              ActivateWith(favourites[0]->record, kItemButtonRemove);
              shown_after = ShownFavourites().size();
              next_focused = favourites[1]->widget->IsFocused();
              target_page = ControlOf(favourites[1])->page_index;
              ActivateWith(favourites[1]->record, kItemButtonOpen);
            },
            [&] {
              went = ShownWindow() == gMainPagesRoot && gCurrentPageNode != nullptr &&
                     gCurrentPageNode->record->page_number == target_page;
            }});
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(List().size(), before.size() - 1);
  EXPECT_EQ(std::memcmp(&List()[0], &before[1], sizeof(QPICK_ENTRY)), 0);
  EXPECT_EQ(shown_after, before.size() - 1);
  EXPECT_TRUE(next_focused);
  EXPECT_TRUE(went);
}

}  // namespace

namespace {

// A driver's form set that comes during setup has the pages and the tree map built again from
// the engine's new tables: the favourites are listed beside the tree as before, and each row of
// a control among them is ticked.
TEST_F(Favourites, AFormSetParsedDuringSetupKeepsTheFavouritesShownAndTicked) {
  constexpr EFI_GUID kLateFormSet = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  constexpr EFI_GUID kLateList = {0x55555555, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  constexpr EFI_STRING_ID kLateTitle = 2;
  size_t listed = 0;
  size_t shown = 0;
  std::vector<bool> ticked;
  std::vector<bool> expected;
  RunSetup({[&] {
              IfrPackageBuilder b;
              b.FormSet(kLateFormSet, kLateTitle, kLateTitle);
              b.Form(1, kLateTitle).Subtitle(kLateTitle).End();
              b.End();
              STRING_PACKAGE strings;
              strings.language = "en-US";
              strings.strings = {{kLateTitle, u"Late driver"}};
              const std::vector<uint8_t> list =
                  BuildPackageList(kLateList, {BuildStringPackage(strings), b.Build()});
              EFI_HII_HANDLE handle = nullptr;
              ASSERT_EQ(gHiiDatabase->new_package_list(
                            gHiiDatabase,
                            reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                            nullptr, &handle),
                        EFI_SUCCESS);
            },
            [] {}, [&] { Press(SCAN_F3); },
            [&] {
              listed = gQuickPickCount;
              shown = ShownFavourites().size();
              for (ITEM_NODE* button :
                   Children(FindNodeByOwnId(gQuickPicksRoot, kQuickPicksPageButtons))) {
                if (static_cast<TAB_DATA*>(button->record->data)->form_id == kTuningForm) {
                  Activate(button->record);
                }
              }
              ITEM_NODE* tree = FindVisibleSetupTreePage();
              ASSERT_NE(tree, nullptr);
              ASSERT_EQ(tree->record->form_id, kTuningForm);
              for (ITEM_NODE* item : Children(tree)) {
                PAGE_RECORD* page = nullptr;
                ASSERT_EQ(GetPageRecord(ControlOf(item)->page_index, &page), EFI_SUCCESS);
                const QPICK_ENTRY entry = QuickPickOf(*page, *ControlOf(item));
                expected.push_back(std::any_of(
                    gQuickPicks, gQuickPicks + gQuickPickCount, [&](const QPICK_ENTRY& other) {
                      return std::memcmp(&other, &entry, sizeof(entry)) == 0;
                    }));
                ticked.push_back(static_cast<CTreeNodeContainer*>(item->widget)->IsMarked());
              }
              // Adding an unticked row ticks it.
              const auto first_new = std::find(expected.begin(), expected.end(), false);
              ASSERT_NE(first_new, expected.end());
              ITEM_NODE* item = Children(tree)[first_new - expected.begin()];
              Activate(item->record);
              *first_new = true;
              ticked[first_new - expected.begin()] =
                  static_cast<CTreeNodeContainer*>(item->widget)->IsMarked();
            }});
  EXPECT_GT(listed, 0u);
  EXPECT_EQ(shown, listed);
  EXPECT_EQ(ticked, expected);
  EXPECT_THAT(expected, Contains(true));
}

}  // namespace

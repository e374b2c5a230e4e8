// Item trees as window builders use them: a window table becomes a linked tree with its layout,
// rows are removed before building, and the list operations keep the chains consistent.
#include "frontend/item_tree.h"

#include <gmock/gmock.h>

#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "tests/fake/firmware_test.h"

namespace {

// Builds item trees from a small dialog table and checks their links, codes, callbacks and
// attributes, then exercises the list operations on their own. The dialog tests pass the same rows
// and layout to BuildWindowTree with different options, and release the result with
// FreeWindowTree. The node tests link zeroed nodes on the stack, so they have nothing to free. Row
// removal works on a plain array before any tree exists. This callback does no work: the tests
// compare its address to see where the builder stored it.
EFI_STATUS Activate(ITEM_RECORD*, INTN) { return EFI_SUCCESS; }

// A dialog: a root, a title, a row of two buttons.
constexpr WINDOW_CONTROL_ROW kDialogRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, 100, 4096},
    {nullptr, 70, 105, kWidgetLabel, 100, 101, 4097},
    {nullptr, 0, 0, kWidgetPageContainer, 100, 102, 4098},
    {Activate, 71, 105, kWidgetButton, 102, 103, 4099},
    {Activate, 72, 105, kWidgetButton, 102, 104, 4100},
};
// Rows are grouped by view id, with an end row closing each group and another closing the table.
// Views 4098 to 4100 have no group, so their nodes carry no attributes.
constexpr LAYOUT_ROW kDialogLayout[] = {
    LayoutRow(4096, kAttrWidth, 1024),
    LayoutRow(4096, kAttrHeight, 786),
    LayoutViewEnd(4096),
    LayoutRow(4097, kAttrForegroundColor, 0xFF1CECFE),
    LayoutViewEnd(4097),
    LayoutTableEnd(),
};

class ItemTreeTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
  }
};

// Follows the next links of the direct children, so it shows their order but neither deeper nodes
// nor the previous links.
std::vector<int32_t> ChildOwnIds(const ITEM_NODE* parent) {
  std::vector<int32_t> ids;
  for (const ITEM_NODE* child = parent->first_child; child != nullptr; child = child->next) {
    ids.push_back(child->own_id);
  }
  return ids;
}

TEST_F(ItemTreeTest, AWindowTableBecomesATreeInRowOrderWithItsLayout) {
  CheckLeaksAtEnd();
  // A row's fifth value names its parent's own id and its sixth is its own: 101 and 102 hang under
  // 100, and 103 and 104 under 102. The 5 is the row count and must follow the table.
  ITEM_NODE* root =
      BuildWindowTree({kDialogRows, 5, kDialogLayout}, {.root_code = kCodeWindowRoot});
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->record->code, kCodeWindowRoot);
  // The root has the flag although its row has no callback; the button container, also without
  // one, does not.
  EXPECT_EQ(root->callback_flag, 1);
  EXPECT_THAT(ChildOwnIds(root), testing::ElementsAre(101, 102));
  ITEM_NODE* buttons = FindNodeById(root, 4098);
  ASSERT_NE(buttons, nullptr);
  EXPECT_THAT(ChildOwnIds(buttons), testing::ElementsAre(103, 104));
  EXPECT_EQ(buttons->first_child->next->previous, buttons->first_child);

  ITEM_NODE* ok = FindNodeByOwnId(root, 103);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->record->kind, kItemWindow);
  EXPECT_EQ(ok->record->code, kCodeTokenText);
  EXPECT_EQ(WindowItemData(ok->record)->token, 71);
  EXPECT_EQ(WindowItemData(ok->record)->on_press, &Activate);
  EXPECT_EQ(ok->callback_flag, 1);
  EXPECT_EQ(buttons->callback_flag, 0);
  EXPECT_EQ(ok->update_level, kUpdateLayout);
  EXPECT_EQ(FindNodeByItem(ok->record, root), ok);

  ASSERT_NE(root->attributes, nullptr);
  EXPECT_EQ(AttributeValue<uint32_t>(*FindAttribute(root->attributes, kAttrHeight)), 786u);
  EXPECT_EQ(AttributeValue<uint32_t>(
                *FindAttribute(FindNodeById(root, 4097)->attributes, kAttrForegroundColor)),
            0xFF1CECFEu);
  EXPECT_EQ(ok->attributes, nullptr);  // no rows: the widget keeps its class defaults

  ITEM_NODE* title = FindNodeById(root, 4097);
  // The tree takes over a text buffer attached to a record: nothing else here frees it, and the
  // leak check would report it if FreeWindowTree left it behind.
  title->record->text = AllocZeroedBuffer(8);
  FreeWindowTree(root);
}

TEST_F(ItemTreeTest, ABuilderMayStoreTheCallbackAsTheThirdAndChooseCodes) {
  ITEM_NODE* root = BuildWindowTree({kDialogRows, 5, kDialogLayout},
                                    {.root_code = kCodeFlashRoot,
                                     .callback_hears_events = true,
                                     .code_for_row = [](const WINDOW_CONTROL_ROW& row) -> uint32_t {
                                       return row.type_code == kWidgetButton ? kCodeTokenButton : 0;
                                     }});
  ASSERT_NE(root, nullptr);
  ITEM_NODE* ok = FindNodeByOwnId(root, 103);
  EXPECT_EQ(root->record->code, kCodeFlashRoot);
  EXPECT_EQ(ok->record->code, kCodeTokenButton);
  // The chosen code is stored even when it is 0; there is no fallback to kCodeTokenText. The root
  // is not subject to the choice and keeps root_code.
  EXPECT_EQ(FindNodeByOwnId(root, 101)->record->code, 0u);
  EXPECT_EQ(WindowItemData(ok->record)->on_press, nullptr);
  EXPECT_EQ(WindowItemData(ok->record)->on_event, &Activate);
  FreeWindowTree(root);
}

TEST_F(ItemTreeTest, FindNodeByIdSkipsTheRootAndFindsTheFirstInDepthFirstOrder) {
  ITEM_NODE nodes[4] = {};
  nodes[0].view_id = 7;
  nodes[1].view_id = 1;
  nodes[2].view_id = 7;  // under nodes[1]
  nodes[3].view_id = 7;
  AppendChildNode(&nodes[0], &nodes[1]);
  AppendChildNode(&nodes[1], &nodes[2]);
  AppendChildNode(&nodes[0], &nodes[3]);
  // The root has id 7 itself but is skipped. nodes[2] lies deeper than nodes[3] yet comes first,
  // because the subtree of nodes[1] is searched before its sibling.
  EXPECT_EQ(FindNodeById(&nodes[0], 7), &nodes[2]);
  // The search stays below the node it is given, so a leaf finds neither itself nor nodes[3].
  EXPECT_EQ(FindNodeById(&nodes[2], 7), nullptr);
}

TEST_F(ItemTreeTest, AnOnlyChildMovedFromAnotherParentLeavesItsOldSiblingsBehind) {
  ITEM_NODE old_parent = {}, new_parent = {}, a = {}, b = {}, c = {};
  AppendChildNode(&old_parent, &a);
  AppendChildNode(&old_parent, &b);
  AppendChildNode(&old_parent, &c);
  // b sits between a and c, so its removal has to join those two and clear b's own links. A
  // leftover next would pull c into the new parent's chain.
  RemoveChildNode(&old_parent, &b);
  EXPECT_EQ(AppendChildNode(&new_parent, &b), nullptr);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.previous, nullptr);
  EXPECT_EQ(b.parent, &new_parent);
  EXPECT_THAT(ChildOwnIds(&old_parent), testing::SizeIs(2));
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(c.previous, &a);

  RemoveChildNode(&old_parent, &a);  // the first child: its next takes its place
  EXPECT_EQ(old_parent.first_child, &c);
}

// The own ids in the table before the call, the id to remove, and the ids expected within the
// returned count.
struct REMOVE_CASE {
  std::vector<uint32_t> own_ids;
  uint32_t remove;
  std::vector<uint32_t> left;
};

TEST_F(ItemTreeTest, RemovingARowLeavesTheCountAtTheRowsLeft) {
  const REMOVE_CASE cases[] = {
      {{1, 2, 3, 4}, 3, {1, 2, 4}},
      {{1, 2, 3, 4}, 4, {1, 2, 3}},
      {{1, 2, 3, 4}, 9, {1, 2, 3, 4}},
      // Of two adjacent matches only the first goes: the second moves up and is not compared.
      {{1, 5, 5, 2}, 5, {1, 5, 2}},
  };
  for (const REMOVE_CASE& c : cases) {
    std::vector<WINDOW_CONTROL_ROW> rows;
    for (uint32_t id : c.own_ids) rows.push_back({nullptr, 0, 0, kWidgetImage, 1, id, id});
    uint64_t count = rows.size();
    // The count is passed in and updated. An id that is absent, such as 9, still gives success and
    // leaves the count at 4.
    EXPECT_EQ(RemoveWindowRow(rows.data(), &count, &c.remove), EFI_SUCCESS);
    std::vector<uint32_t> left;
    for (uint64_t i = 0; i < count; ++i) left.push_back(rows[i].own_id);
    EXPECT_EQ(left, c.left) << "removing " << c.remove;
    // The slot vacated at the end is cleared: after 3 is removed from four rows, the count is 3
    // and rows[3] has own id 0.
    for (uint64_t i = count; i < rows.size(); ++i) EXPECT_EQ(rows[i].own_id, 0u);
  }
  uint64_t zero = 0;
  const uint32_t id = 1;
  WINDOW_CONTROL_ROW row = {};
  // An empty table is refused, unlike a filled one without a match.
  EXPECT_EQ(RemoveWindowRow(&row, &zero, &id), EFI_UNSUPPORTED);
  EXPECT_EQ(RemoveWindowRow(nullptr, &zero, &id), EFI_UNSUPPORTED);
}

TEST_F(ItemTreeTest, AttributeNodesAppendInOrder) {
  CheckLeaksAtEnd();
  // The list starts as a null head, which the first append sets through the pointer it is given.
  ATTRIBUTE_NODE* list = nullptr;
  const uint32_t colour = 0xFF112233;
  const uint16_t image = 781;
  ASSERT_TRUE(AppendAttributeNode(&list, kAttrBackgroundColor, sizeof(colour), &colour));
  ASSERT_TRUE(AppendAttributeNode(&list, 382, sizeof(image), &image));
  // A value one byte over the limit is refused before anything is linked, as the null after the
  // second node confirms below.
  EXPECT_FALSE(AppendAttributeNode(&list, 382, kLayoutValueSize + 1, &image));
  EXPECT_EQ(list->key, kAttrBackgroundColor);
  EXPECT_EQ(AttributeValue<uint16_t>(*list->next), 781);
  EXPECT_EQ(list->next->next, nullptr);
  FreeAttributeList(&list);
}

}  // namespace

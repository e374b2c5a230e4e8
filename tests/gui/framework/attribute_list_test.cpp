// Layout tables turned into attribute lists, scaled to the screen.
#include "gui/framework/attribute_list.h"
#include "gmock/gmock.h"
#include "gui/framework/layout_table.h"
#include "gui/framework/screen_scale.h"

namespace {

// Builds attribute lists from a small layout table for bare nodes and checks the scaled values,
// the dirty flags and which nodes get a list. The table holds rows for two views, and a node is
// matched to its rows by its view id. The screen scale is global state, so the fixture puts it
// back to 1 after each test.
constexpr uint32_t kBox = 30100;
constexpr uint32_t kTitle = 30101;

// Has just the members that the layout code reads and writes through; the nodes live on the stack,
// so the destructor frees the list built for them.
struct NODE {
  ATTRIBUTE_NODE* attribute_list = nullptr;
  uint32_t dirty_flags = 0;
  uint32_t view_id = 0;
  NODE* first_child = nullptr;
  NODE* next_sibling = nullptr;
  ~NODE() { FreeAttributeList(&attribute_list); }
};

constexpr EFI_GUID kFontFile = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// The rows of a view stand together and end with its LayoutViewEnd; LayoutTableEnd closes the
// whole table.
const LAYOUT_ROW kTable[] = {
    LayoutRow(kBox, kAttrX, 100),
    LayoutRow(kBox, kAttrHeight, 30),
    LayoutRow(kBox, 308, 5),  // a key the table does not know
    LayoutRow(kBox, kAttrY, static_cast<uint32_t>(-10)),
    LayoutRow(kBox, kAttrBackgroundColor, 0xFF1CECFE),
    LayoutRow(kBox, kAttrTypeface, kFontFile),
    LayoutRow(kBox, kAttrTextBackground, 0xFF000001),
    LayoutViewEnd(kBox),
    LayoutRow(kTitle, kAttrWidth, 200),
    LayoutViewEnd(kTitle),
    LayoutTableEnd(),
};

class AttributeList : public ::testing::Test {
 protected:
  void TearDown() override { SetScreenScale(1.0f, 1.0f); }
};

TEST_F(AttributeList, PositionsAndSizesAreScaledToTheScreen) {
  SetScreenScale(1920.0f / 1024, 1080.0f / 768);
  NODE node;
  node.view_id = kBox;
  ApplyLayoutTable(&node, kTable);
  const ATTRIBUTE_NODE* list = node.attribute_list;
  // The factors are 1.875 across and 1.40625 down, and fractions are cut off: 187.5 gives 187,
  // 42.1875 gives 42 and -14.06 gives -14, so the offset must be scaled as a signed number.
  EXPECT_EQ(AttributeValue<int32_t>(*FindAttribute(list, kAttrX)), 187);
  EXPECT_EQ(AttributeValue<uint32_t>(*FindAttribute(list, kAttrHeight)), 42u);
  EXPECT_EQ(AttributeValue<int32_t>(*FindAttribute(list, kAttrY)), -14);
  EXPECT_EQ(AttributeValue<uint32_t>(*FindAttribute(list, kAttrBackgroundColor)), 0xFF1CECFEu);
  EXPECT_EQ(AttributeValue<EFI_GUID>(*FindAttribute(list, kAttrTypeface)), kFontFile);
  EXPECT_NE(FindAttribute(list, kAttrTextBackground), nullptr);
  EXPECT_EQ(FindAttribute(list, 308), nullptr);
  int count = 0;
  for (const ATTRIBUTE_NODE* n = list; n != nullptr; n = n->next) ++count;
  // The box has seven rows, and the one with the unknown key adds no node.
  EXPECT_EQ(count, 6);
}

TEST_F(AttributeList, EveryNodeOfTheTreeIsMarkedAndOnlyListedViewsGetAttributes) {
  NODE root;
  root.view_id = kBox;
  root.dirty_flags = 1 | 2;
  NODE title;
  title.view_id = kTitle;
  NODE stranger;
  stranger.view_id = 999;
  root.first_child = &title;
  title.next_sibling = &stranger;
  ApplyLayoutTable(&root, kTable);
  EXPECT_EQ(root.dirty_flags, kNodeDirtyLayout);
  EXPECT_EQ(stranger.dirty_flags, kNodeDirtyLayout);
  EXPECT_EQ(stranger.attribute_list, nullptr);
  ASSERT_NE(title.attribute_list, nullptr);
  EXPECT_EQ(AttributeValue<uint32_t>(*title.attribute_list), 200u);
  // Building again frees the old list first (the sanitizer sees a leak otherwise).
  ApplyLayoutTable(&root, kTable);
  EXPECT_EQ(title.attribute_list->next, nullptr);
}

}  // namespace

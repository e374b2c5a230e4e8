// The window stack: a window opened over another gives the one below back with its focus, the
// bottom window outlives every close, and a freed tree leaves no reference behind.
#include <gtest/gtest.h>

#include "frontend/item_tree.h"
#include "frontend/window_stack.h"

namespace {

// A root with one child item, enough for the stack to find a focus item in it.
struct SMALL_TREE {
  ITEM_RECORD root_record = {};
  ITEM_RECORD child_record = {};
  ITEM_NODE root = {};
  ITEM_NODE child = {};
  SMALL_TREE() {
    root.record = &root_record;
    child.record = &child_record;
    AppendChildNode(&root, &child);
  }
};

class WindowStack : public testing::Test {
 protected:
  void SetUp() override { ResetWindowStack(); }
  void TearDown() override { ResetWindowStack(); }
  SMALL_TREE page_, tool_, dialog_;
};

TEST_F(WindowStack, AClosedWindowGivesBackTheOneBelowWithItsFocus) {
  SetReturnWindow(&page_.root, page_.root.record);
  RememberReturnFocus(&page_.child_record);
  ASSERT_TRUE(PushReturnWindow(&tool_.root, nullptr));
  EXPECT_EQ(ReturnWindow(), &tool_.root);
  EXPECT_EQ(ReturnFocus(), nullptr);

  // The tool remembers its own focus; the page's stays as it was.
  RememberReturnFocus(&tool_.child_record);
  PopReturnWindow();
  EXPECT_EQ(ReturnWindow(), &page_.root);
  EXPECT_EQ(ReturnFocus(), &page_.child_record);

  // The page is the bottom: closing more leaves it there.
  PopReturnWindow();
  EXPECT_EQ(ReturnWindow(), &page_.root);
}

TEST_F(WindowStack, AFreedTreeIsForgottenWhereverItStands) {
  SetReturnWindow(&page_.root, &tool_.child_record);  // a focus item of another tree
  PushReturnWindow(&tool_.root, &page_.child_record);
  NoteShownWindow(&tool_.root);

  ForgetWindow(&tool_.root);
  EXPECT_EQ(ShownWindow(), nullptr);
  EXPECT_EQ(ReturnWindow(), nullptr);
  EXPECT_EQ(ReturnFocus(), &page_.child_record);
  PopReturnWindow();
  EXPECT_EQ(ReturnWindow(), &page_.root);
  EXPECT_EQ(ReturnFocus(), nullptr);
}

TEST_F(WindowStack, AFullStackRefusesAnotherWindow) {
  int pushed = 0;
  while (PushReturnWindow(&dialog_.root, nullptr) && pushed < 100) ++pushed;
  EXPECT_LT(pushed, 100);
  EXPECT_EQ(ReturnWindow(), &dialog_.root);
  for (int i = 0; i < pushed; ++i) PopReturnWindow();
  EXPECT_EQ(ReturnWindow(), nullptr) << "the bottom was never written";
}

}  // namespace

// A password typed into setup's password dialog leaves no copy behind: not in a pool block held
// or freed, not in an HII string, not on the console.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/engine/setup_data_records.h"
#include "browser/variables/page_controls.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/item_tree.h"
#include "frontend/password_dialog.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/monkey/board_setup.h"
#include "uefi/hii_package.h"
#include "uefi/simple_text.h"

namespace {

constexpr char16_t kSecret[] = u"Qz7xPw9k";
// Setup runs this many further passes after pass 3, so the callback leaves on pass 23, giving
// later passes time to copy the text somewhere.
constexpr int kPassesAfterTyping = 20;
constexpr UINTN kPagesSearched = 512;

// Low byte first, as the text lies in memory: 'Q' (0x0051) becomes 51 00. No terminator is added,
// so the pattern also matches inside a longer string.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// Each character is narrowed to its low byte, which loses nothing for kSecret: its eight
// characters become 8 bytes here against 16 in UTF-16.
std::vector<uint8_t> AsciiBytes(const std::u16string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

CONTROL_RECORD* FirstPasswordControl() {
  for (UINTN page = 0; page < kPagesSearched; ++page) {
    UINTN count = 0;
    // A page number that gives no count is skipped and does not end the search, so gaps in the
    // numbering are allowed.
    if (GetPageControlCount(page, &count) != EFI_SUCCESS) continue;
    for (UINTN n = 0; n < count; ++n) {
      CONTROL_RECORD* control = nullptr;
      // The status is tested first, since `control` stays null when the call fails. The mask drops
      // the other bits of the type field before the comparison.
      if (GetPageControl(page, n, &control) == EFI_SUCCESS &&
          (control->control_type & kControlTypeMask) == kControlPassword) {
        return control;
      }
    }
  }
  return nullptr;
}

class PasswordResidue : public BoardSetup {
 protected:
  bool AnyHiiStringHolds(const std::u16string& text) {
    for (const FakeHiiDatabase::PACKAGE_LIST& list : firmware().hii_database().Lists()) {
      for (const FakeHiiDatabase::PACKAGE& package : list.packages) {
        if (package.type != EFI_HII_PACKAGE_STRINGS) continue;
        const auto strings = ParseStringPackage(package.bytes);
        if (!strings) continue;
        for (const auto& [id, string] : strings->strings) {
          if (string.find(text) != std::u16string::npos) return true;
        }
      }
    }
    return false;
  }
};

TEST_F(PasswordResidue, ASetupPasswordTypedTwiceIsInNoPoolBlockStringOrTrace) {
  ASSERT_TRUE(StartBoard());
  const std::u16string secret = kSecret;
  // Both forms are registered before setup runs: the query for freed blocks at the end takes no
  // pattern and relies on these.
  firmware().pool().WatchFor(Utf16Bytes(secret));
  firmware().pool().WatchFor(AsciiBytes(secret));
  // Declared outside the callback because the event handler is given its address, which thus stays
  // valid through the later passes.
  ITEM_RECORD item = {};
  int pass = 0;
  bool typed = false;
  RunSetup([&] {
    ++pass;
    if (pass == 2) {
      CONTROL_RECORD* control = FirstPasswordControl();
      ASSERT_NE(control, nullptr) << "the board's forms have a password";
      item.kind = kItemSetup;
      item.code = kCodeControlValue;
      item.data = control;
      WIDGET_EVENT activate = {kEventActivated};
      HandleItemEvent(reinterpret_cast<uint64_t>(&item), &activate, nullptr);
    } else if (pass == 3) {
      ASSERT_NE(gPasswordDialogTree, nullptr);
      for (int32_t field : {kPasswordNewId, kPasswordConfirmId}) {
        ITEM_NODE* node = FindNodeByOwnId(gPasswordDialogTree, field);
        ASSERT_NE(node, nullptr);
        for (char16_t c : secret) EditPasswordField(gPasswordDialogTree, node->record, c, 0);
      }
      // Acceptance shows that both fields really took the same text, so the searches below have
      // something to look for.
      EXPECT_EQ(CheckPasswordInput(gPasswordDialogTree), kPasswordAccepted);
      typed = true;
      Press(Key::Escape());
    } else if (pass == 3 + kPassesAfterTyping) {
      LeaveSetup();
    }
  });
  // A failed ASSERT inside the callback only returns from that one pass. Without this check, a run
  // that typed nothing would find no residue and pass.
  ASSERT_TRUE(typed);
  for (const std::vector<uint8_t>& form : {Utf16Bytes(secret), AsciiBytes(secret)}) {
    for (const FakePool::BLOCK& block : firmware().pool().LiveBlocksHolding(form)) {
      ADD_FAILURE() << "a held pool block of " << block.size << " bytes (allocation #"
                    << block.sequence << ") holds the password";
    }
  }
  for (const FakePool::BLOCK& block : firmware().pool().FreedBlocksHoldingWatched()) {
    ADD_FAILURE() << "a pool block of " << block.size << " bytes (allocation #" << block.sequence
                  << ") was freed with the password in it";
  }
  EXPECT_FALSE(AnyHiiStringHolds(secret)) << "an HII string holds the password";
  EXPECT_FALSE(firmware().console().Shows(secret)) << "the console showed the password";
}

}  // namespace

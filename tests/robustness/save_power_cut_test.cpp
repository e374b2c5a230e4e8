// A save from setup whose n-th variable write fails, for every n the save reaches: the failure is
// never shown as success, and with the power cut right at that write the next boot reaches setup
// with every boot option still there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/engine/post_services.h"
#include "browser/variables/setup_value.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/save_summary.h"
#include "frontend/window_stack.h"
#include "tests/monkey/board_setup.h"
#include "tests/monkey/nvram_file.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ExitedWithCode;

constexpr UINTN kSetupSlot = 0;
constexpr UINTN kFastBootOffset = 0;
// Passes the summary and its message are given before the run is left by the test.
constexpr int kPassesAfterOk = 40;
constexpr int kPassesBeforeCheck = 3;
constexpr char16_t kSaveCounter[] = u"SetUpdateCountVar";
constexpr char16_t kFavourites[] = u"QPick";
// A save writes fewer variables than this.
constexpr uint64_t kWritesAtMost = 200;

class SavePowerCut : public BoardSetup {
 protected:
  // Changes Fast Boot, opens the summary with F10 and answers Ok with the n-th write failing.
  // The child writes NVRAM as the power cut left it (the writes before the failing one) and
  // says on stderr how many writes the save made, whether one failed and whether the machine
  // was reset.
  [[noreturn]] void SaveWithFailingWrite(uint64_t n, const std::string& nvram_file) {
    GivenBootOptions();
    if (!StartBoard()) _exit(3);
    before_ = firmware().variables().All();
    nvram_file_ = nvram_file;
    // The save ends at the reset; what POST writes after it belongs to the next boot.
    static SavePowerCut* self;
    static EFI_RESET_SYSTEM reset;
    self = this;
    reset = RuntimeServices()->reset_system;
    RuntimeServices()->reset_system = [](EFI_RESET_TYPE type, EFI_STATUS status, UINTN size,
                                         const void* data) EFIAPI {
      self->writes_at_reset_ = self->firmware().variables().Writes().size();
      reset(type, status, size, data);
    };
    BootToSetup([this, n](int pass) { return SavePass(pass, n); }, [this] { Report(); });
  }

  // Setup's passes: Fast Boot changed and F10, then Ok on the summary with the n-th write to
  // fail, then passes that watch for the box; done once they have run.
  bool SavePass(int pass, uint64_t n) {
    if (pass == 2) {
      uint8_t fast_boot = 0;
      GetSetupValue(kSetupSlot, kFastBootOffset, sizeof(fast_boot), &fast_boot, false);
      fast_boot = fast_boot == 0 ? 1 : 0;
      SetSetupValue(kSetupSlot, kFastBootOffset, sizeof(fast_boot), &fast_boot);
      Press(Key::Scan(SCAN_F10));
    } else if (after_ok_ < 0 && gSaveSummaryTree != nullptr && ShownWindow() == gSaveSummaryTree) {
      first_write_ = firmware().variables().Writes().size();
      firmware().variables().FailNthWrite(n);
      Press(Key::Enter());
      after_ok_ = 0;
    } else if (after_ok_ >= 0) {
      failure_shown_ = failure_shown_ || SaveFailureShown();
      return ++after_ok_ >= kPassesAfterOk;
    } else if (pass > kPassesAfterOk * 4) {
      ADD_FAILURE() << "the summary did not open";
      return true;
    }
    return false;
  }

  // Writes NVRAM as the power cut left it (the writes before the failing one) and says on
  // stderr how many writes the save made, whether one failed and whether the machine was reset.
  void Report() {
    const auto& all_writes = firmware().variables().Writes();
    const std::vector<FakeVariableStore::WRITE> writes(
        all_writes.begin(),
        all_writes.begin() + static_cast<long>(std::min(writes_at_reset_, all_writes.size())));
    const size_t made = writes.size() - first_write_;
    bool failed = false;
    bool setting = false;
    std::vector<FakeVariableStore::VARIABLE> cut = before_;
    bool past_favourites = false;
    for (size_t i = first_write_; i < writes.size() && !failed; ++i) {
      // Deleting what is not there is no failure.
      failed = EFI_ERROR(writes[i].status) &&
               !(writes[i].data.empty() && writes[i].status == EFI_NOT_FOUND);
      // The settings end with the favourites; the board's save counter and what the leave
      // writes after them are bookkeeping, not settings.
      setting = failed && !past_favourites && writes[i].name != kSaveCounter;
      past_favourites = past_favourites || writes[i].name == kFavourites;
      if (!failed) ApplyWrite(writes[i], &cut);
    }
    WriteNvramFile(nvram_file_, cut);
    std::fprintf(stderr, "writes %zu failed %d setting %d reset %d shown %d\n", made,
                 failed ? 1 : 0, setting ? 1 : 0, firmware().WasReset() ? 1 : 0,
                 failure_shown_ ? 1 : 0);
  }

  // A box is up over setup after the summary's Ok: it says the save failed.
  static bool SaveFailureShown() {
    return ModalWindowOpen() && ShownWindow() != nullptr && ShownWindow() == gConfirmDialog;
  }

  std::vector<FakeVariableStore::VARIABLE> before_;
  std::string nvram_file_;
  size_t first_write_ = 0;
  size_t writes_at_reset_ = SIZE_MAX;
  int after_ok_ = -1;
  bool failure_shown_ = false;
};

struct SAVE_REPORT {
  size_t writes = 0;
  bool failed = false;
  bool setting = false;
  bool reset = false;
  bool shown = false;
};

SAVE_REPORT ParseReport(const std::string& output) {
  SAVE_REPORT report;
  const size_t at = output.rfind("writes ");
  if (at == std::string::npos) return report;
  int failed = 0;
  int setting = 0;
  int reset = 0;
  int shown = 0;
  std::sscanf(output.c_str() + at, "writes %zu failed %d setting %d reset %d shown %d",
              &report.writes, &failed, &setting, &reset, &shown);
  report.failed = failed != 0;
  report.setting = setting != 0;
  report.reset = reset != 0;
  report.shown = shown != 0;
  return report;
}

// Setup entered with no boot option enumerated (as when a platform enters it before its boot
// manager has run): the save writes what it knows and keeps the stored order.
TEST_F(SavePowerCut, ASaveWithoutEnumeratedOptionsKeepsTheBootOrder) {
  GivenBootOptions();
  ASSERT_TRUE(StartBoard());
  int pass = 0;
  bool ok_pressed = false;
  RunSetup([&] {
    ++pass;
    if (pass == 2) Press(Key::Scan(SCAN_F10));
    if (!ok_pressed && gSaveSummaryTree != nullptr && ShownWindow() == gSaveSummaryTree) {
      Press(Key::Enter());
      ok_pressed = true;
    }
    if (pass > kPassesAfterOk) LeaveSetup();
  });
  ASSERT_TRUE(ok_pressed);
  EXPECT_TRUE(firmware().WasReset());
  EXPECT_EQ(StoredBootOptions(), kBootOptions);
}

TEST_F(SavePowerCut, EachFailingWriteIsReportedAndTheNextBootKeepsSetupAndEveryBootOption) {
  const std::string nvram_file =
      ::testing::TempDir() + "save_power_cut_" + std::to_string(getpid()) + ".nvram";
  const std::string report_file = nvram_file + ".report";
  for (uint64_t n = 1; n <= kWritesAtMost; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    // The save runs in a child of its own, which writes its report into a file.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (std::freopen(report_file.c_str(), "w", stderr) == nullptr) _exit(4);
      SaveWithFailingWrite(n, nvram_file);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(report_file);
    const std::string output((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const SAVE_REPORT report = ParseReport(output);
    ASSERT_GT(report.writes, 0U) << output;
    if (!report.failed) break;  // n is past the last write of the save
    if (report.setting) {
      EXPECT_FALSE(report.reset) << "a failed save reset the machine as a saved one does";
      EXPECT_TRUE(report.shown) << "a failed save said nothing";
    }

    const std::vector<FakeVariableStore::VARIABLE> cut = ReadNvramFile(nvram_file);
    EXPECT_EXIT(
        {
          for (const auto& variable : cut) {
            firmware().variables().Put(variable.name, variable.guid, variable.attributes,
                                       variable.data);
          }
          if (!StartBoard()) _exit(3);
          BootToSetup([this](int pass) {
            if (pass < kPassesBeforeCheck) return false;
            EXPECT_EQ(StoredBootOptions(), kBootOptions);
            return true;
          });
        },
        ExitedWithCode(0), "reached setup");
  }
  std::remove(nvram_file.c_str());
  std::remove(report_file.c_str());
}

}  // namespace

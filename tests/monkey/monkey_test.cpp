// A seeded monkey on the reference board's setup: random keys, clicks, drags, wheel turns, time
// passing, and form sets and USB sticks that come and go, through whatever window the input
// reaches. Every boot runs in a process of its own (a save resets the machine); NVRAM carries
// from one boot to the next. It fails on any sanitizer or firmware report, on a step that hangs,
// and when pool use or the HII string count keeps growing over the last stretch of a boot.
//
//   monkey_test [--seed=N] [--events=N]      (default: seed 1, 2000 events)
#include <gtest/gtest.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/fake/device_path_bytes.h"
#include "tests/fake/file_system.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/monkey/board_setup.h"
#include "tests/monkey/nvram_file.h"
#include "uefi/device_path.h"
#include "uefi/ifr_builder.h"
#include "uefi/pointer_device.h"
#include "uefi/simple_text.h"

namespace {

constexpr uint64_t kDefaultEvents = 2000;
uint64_t gSeed = 1;
uint64_t gEvents = kDefaultEvents;

// A step (one loop pass, or one wait) that takes longer than this hangs.
constexpr unsigned kWatchdogSeconds = 60;
// Pool and string counts are sampled this often; growth is judged once a boot holds enough.
constexpr uint64_t kSampleEvery = 1000;
constexpr size_t kSamplesJudged = 16;
// The pool floor of the last quarter of a boot may exceed that of its second quarter by this
// much (caches that fill up to their bound).
constexpr size_t kPoolSlackBytes = 256 * 1024;
constexpr int kHangExit = 97;
// A wait that took this many keys in a row, with no loop pass between, lets none of them end it.
constexpr uint64_t kIdleKeysAtMost = 20'000;
// A boot that ended where the product halts on purpose: after the last wrong password, it reads
// every key and ignores it until the power goes. The owner then clears the passwords (the board's
// jumper does that to its password record) and starts again.
constexpr int kHaltedExit = 98;
constexpr EFI_STATUS_CODE_VALUE kPasswordInvalidCode = 0x03051001;
constexpr char16_t kPasswordRecordName[] = u"OkaZubSetup";
// The child's end of the pipe to the run, for a boot that ends inside the product.
int gResultChannel = -1;
constexpr int kUsbSticksAtMost = 3;
constexpr int kFormSetsAtMost = 3;
constexpr uint64_t kLongPauseMs = 15'000;

// What a boot hands back to the run: the events it used and NVRAM as it left it.
struct BOOT_RESULT {
  uint64_t events = 0;
  std::vector<FakeVariableStore::VARIABLE> nvram;
};

// The keys a person reaches for, with the movement and selection keys weighted up.
constexpr uint16_t kScanKeys[] = {
    SCAN_UP,     SCAN_UP,    SCAN_DOWN, SCAN_DOWN, SCAN_DOWN,    SCAN_LEFT,      SCAN_RIGHT,
    SCAN_LEFT,   SCAN_RIGHT, SCAN_HOME, SCAN_END,  SCAN_PAGE_UP, SCAN_PAGE_DOWN, SCAN_INSERT,
    SCAN_DELETE, SCAN_F1,    SCAN_F2,   SCAN_F3,   SCAN_F4,      SCAN_F5,        SCAN_F6,
    SCAN_F7,     SCAN_F8,    SCAN_F9,   SCAN_F10,  SCAN_F11,     SCAN_F12,       SCAN_ESC};
constexpr char16_t kCharKeys[] = u"\r\r\r\t +-0123456789azAZ.,/\\:\x08\x08 q";
constexpr uint32_t kShiftStates[] = {EFI_LEFT_SHIFT_PRESSED, EFI_LEFT_CONTROL_PRESSED,
                                     EFI_LEFT_ALT_PRESSED, EFI_RIGHT_CONTROL_PRESSED};

// A driver's small form set that the monkey registers and removes while setup runs.
enum VisitorToken : EFI_STRING_ID {
  kVisitorTitle = 1,
  kVisitorHelp,
  kVisitorChoice,
  kVisitorOff,
  kVisitorOn,
  kVisitorNumber,
  kVisitorName,
  kVisitorLink,
  kVisitorSubTitle,
};
constexpr EFI_GUID kVisitorFormSet = {0x0c1e5a77, 0x3b0d, 0x4f2e, {0x81, 0x6a, 0, 1, 2, 3, 4, 5}};
constexpr EFI_GUID kVisitorStore = {0x0c1e5a78, 0x3b0d, 0x4f2e, {0x81, 0x6a, 0, 1, 2, 3, 4, 5}};
constexpr EFI_VARSTORE_ID kVisitorStoreId = 1;
constexpr uint16_t kVisitorStoreSize = 32;

EFI_STATUS EFIAPI VisitorExtract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**,
                                 CHAR16**) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI VisitorRoute(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**) {
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI VisitorCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                                  EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                                  EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

std::vector<uint8_t> VisitorPackageList() {
  IfrPackageBuilder b;
  b.FormSet(kVisitorFormSet, kVisitorTitle, kVisitorHelp)
      .VarStore(kVisitorStore, kVisitorStoreId, kVisitorStoreSize, "Visitor");
  b.Form(1, kVisitorTitle);
  b.OneOf({.prompt = kVisitorChoice,
           .id = 0x101,
           .var_store_id = kVisitorStoreId,
           .var_store_info = 0},
          EFI_IFR_NUMERIC_SIZE_1)
      .Option(kVisitorOff, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .Option(kVisitorOn, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .End();
  b.Numeric({.prompt = kVisitorNumber,
             .id = 0x102,
             .var_store_id = kVisitorStoreId,
             .var_store_info = 2},
            EFI_IFR_NUMERIC_SIZE_2, {0, 1000, 10})
      .End();
  b.Ref({.prompt = kVisitorLink, .id = 0x103}, 2);
  b.End();
  b.Form(2, kVisitorSubTitle);
  b.Checkbox(
       {.prompt = kVisitorOn, .id = 0x104, .var_store_id = kVisitorStoreId, .var_store_info = 4})
      .End();
  b.End();
  b.End();
  STRING_PACKAGE strings;
  strings.language = "en-US";
  strings.strings = {{kVisitorTitle, u"Visiting Driver"},
                     {kVisitorHelp, u"Comes and goes"},
                     {kVisitorChoice, u"Choice"},
                     {kVisitorOff, u"Off"},
                     {kVisitorOn, u"On"},
                     {kVisitorNumber, u"Number"},
                     {kVisitorName, u"Name"},
                     {kVisitorLink, u"More"},
                     {kVisitorSubTitle, u"More settings"}};
  return BuildPackageList(kVisitorFormSet, {b.Build(), BuildStringPackage(strings)});
}

struct VISITOR {
  EFI_HANDLE driver = nullptr;
  EFI_HII_HANDLE hii = nullptr;
  std::vector<uint8_t> path;
  EFI_HII_CONFIG_ACCESS_PROTOCOL access{VisitorExtract, VisitorRoute, VisitorCallback};
};

// The watchdog: a timer ticks once a second and counts the ticks in which no pass began.
volatile sig_atomic_t gStepEvent = 0;
std::atomic<int> gPasses{0};
int gPassesAtTick = 0;
unsigned gStalledSeconds = 0;

void OnWatchdogTick(int) {
  if (gPasses != gPassesAtTick) {
    gPassesAtTick = gPasses;
    gStalledSeconds = 0;
    return;
  }
  if (++gStalledSeconds < kWatchdogSeconds) return;
  char message[96];
  const int length =
      std::snprintf(message, sizeof(message), "monkey: event %llu hangs; where it is:\n",
                    static_cast<unsigned long long>(gStepEvent));
  if (length > 0) (void)!write(STDERR_FILENO, message, static_cast<size_t>(length));
  __sanitizer_print_stack_trace();
  _exit(kHangExit);
}

void WriteResult(int fd, const BOOT_RESULT& result);

// A hang the product is busy in: where it waits, then the boot's end as a hang.
[[noreturn]] void ReportStuckWait(uint64_t event) {
  std::fprintf(stderr, "monkey: event %llu: a wait took %llu keys and ends by none; where it is:\n",
               static_cast<unsigned long long>(event),
               static_cast<unsigned long long>(kIdleKeysAtMost));
  __sanitizer_print_stack_trace();
  _exit(kHangExit);
}

void StartWatchdog() {
  signal(SIGALRM, OnWatchdogTick);
  const itimerval every_second = {{1, 0}, {1, 0}};
  setitimer(ITIMER_REAL, &every_second, nullptr);
}

void StopWatchdog() {
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
}

class Monkey : public BoardSetup {
 protected:
  // One boot: setup entered again each time it is left without a reset, until the reset or the
  // end of the budget.
  BOOT_RESULT RunBoot(uint64_t boot, uint64_t first_event, uint64_t budget,
                      const std::vector<FakeVariableStore::VARIABLE>& nvram) {
    random_.seed(gSeed * 1'000'003 + boot);
    first_event_ = first_event;
    budget_ = budget;
    for (const auto& variable : nvram) {
      firmware().variables().Put(variable.name, variable.guid, variable.attributes, variable.data);
    }
    StartWatchdog();
    if (StartBoard()) {
      while (!firmware().WasReset() && events_ < budget_) {
        const uint64_t before = events_;
        RunSetup([this] { OnPass(); }, [this] { return OnIdle(); });
        if (events_ == before) {
          ADD_FAILURE() << "setup ran no loop pass";
          break;
        }
      }
    }
    StopWatchdog();
    ReleaseDevices();
    JudgeGrowth();
    return {events_, firmware().variables().All()};
  }

 private:
  uint64_t Random(uint64_t bound) {
    return std::uniform_int_distribution<uint64_t>(0, bound - 1)(random_);
  }
  int32_t RandomX() { return static_cast<int32_t>(Random(kScreenWidth)); }
  int32_t RandomY() { return static_cast<int32_t>(Random(kScreenHeight)); }

  void OnPass() {
    ++gPasses;
    idle_keys_ = 0;
    if (!pointer_states_.empty()) {
      const POINTER_STATE state = pointer_states_.front();
      pointer_states_.erase(pointer_states_.begin());
      pointer().Set(state.x, state.y, state.event_code);
      return;
    }
    pointer().Set(pointer().X(), pointer().Y(), 0);
    if (events_ >= budget_) {
      // A modal window ends by its own keys, not by the main loop's quit.
      LeaveSetup();
      if (firmware().console().HasKey(true)) return;
      EFI_KEY_DATA escape{};
      escape.key.scan_code = SCAN_ESC;
      firmware().console().Press(escape);
      return;
    }
    NextEvent();
  }

  // A wait inside a window (a message box, a progress wait) gets keys only.
  bool OnIdle() {
    ++gPasses;
    if (++idle_keys_ > kIdleKeysAtMost) {
      if (HaltedOnAWrongPassword()) EndHaltedBoot();
      ReportStuckWait(first_event_ + events_);
    }
    if (events_ >= budget_) {
      // Out of events: Escape until the window lets the main loop end the boot.
      EFI_KEY_DATA escape{};
      escape.key.scan_code = SCAN_ESC;
      firmware().console().Press(escape);
      return true;
    }
    Count();
    PressRandomKey();
    return true;
  }

  bool HaltedOnAWrongPassword() {
    const auto& reports = firmware().status_code().Reports();
    return !reports.empty() && reports.back().value == kPasswordInvalidCode;
  }

  // The power goes: the run gets this boot's events and NVRAM without the password record.
  [[noreturn]] void EndHaltedBoot() {
    BOOT_RESULT result = {events_, firmware().variables().All()};
    std::erase_if(result.nvram, [](const FakeVariableStore::VARIABLE& variable) {
      return variable.name == kPasswordRecordName;
    });
    WriteResult(gResultChannel, result);
    std::fflush(nullptr);
    _exit(kHaltedExit);
  }

  void Count() {
    ++events_;
    gStepEvent = first_event_ + events_;
    if (events_ % kSampleEvery == 0) Sample();
  }

  void NextEvent() {
    Count();
    const uint64_t kind = Random(100);
    if (kind < 55) {
      PressRandomKey();
    } else if (kind < 70) {
      Click(Random(4) == 0 ? kPointerEventRightButton : kPointerEventLeftButton);
    } else if (kind < 75) {
      Drag();
    } else if (kind < 80) {
      Wheel();
    } else if (kind < 93) {
      AdvanceTime(Random(50) == 0 ? kLongPauseMs : 1 + Random(1500));
    } else if (kind < 95) {
      pointer().Set(RandomX(), RandomY(), 0);
    } else if (kind < 97) {
      ToggleFormSet();
    } else {
      ToggleUsbStick();
    }
  }

  void PressRandomKey() {
    EFI_KEY_DATA key{};
    if (Random(2) == 0) {
      key.key.scan_code = kScanKeys[Random(std::size(kScanKeys))];
    } else {
      key.key.unicode_char = kCharKeys[Random(std::size(kCharKeys) - 1)];
    }
    if (Random(10) == 0) {
      key.key_state.key_shift_state =
          EFI_SHIFT_STATE_VALID | kShiftStates[Random(std::size(kShiftStates))];
    }
    firmware().console().Press(key);
  }

  void Click(uint32_t button) {
    const int32_t x = RandomX();
    const int32_t y = RandomY();
    pointer_states_.push_back({x, y, 0});
    pointer_states_.push_back({x, y, button});
    pointer_states_.push_back({x, y, 0});
  }

  void Drag() {
    int32_t x = RandomX();
    int32_t y = RandomY();
    const int steps = 2 + static_cast<int>(Random(8));
    const int32_t dx = static_cast<int32_t>(Random(121)) - 60;
    const int32_t dy = static_cast<int32_t>(Random(121)) - 60;
    pointer_states_.push_back({x, y, 0});
    for (int i = 0; i < steps; ++i) {
      pointer_states_.push_back({x, y, kPointerEventLeftButton});
      x = std::clamp<int32_t>(x + dx, 0, kScreenWidth - 1);
      y = std::clamp<int32_t>(y + dy, 0, kScreenHeight - 1);
    }
    pointer_states_.push_back({x, y, 0});
  }

  void Wheel() {
    const int32_t x = RandomX();
    const int32_t y = RandomY();
    const uint32_t code = Random(2) == 0 ? kPointerEventWheelUp : kPointerEventWheelDown;
    pointer_states_.push_back({x, y, 0});
    for (uint64_t i = 1 + Random(3); i > 0; --i) {
      pointer_states_.push_back({x, y, code});
      pointer_states_.push_back({x, y, 0});
    }
  }

  void ToggleFormSet() {
    if (!visitors_.empty() && (visitors_.size() >= kFormSetsAtMost || Random(2) == 0)) {
      auto leaving = std::next(visitors_.begin(), static_cast<long>(Random(visitors_.size())));
      RemoveVisitor(*leaving);
      visitors_.erase(leaving);
      return;
    }
    VISITOR& visitor = visitors_.emplace_back();
    visitor.path =
        DevicePathBuilder()
            .Vendor(HARDWARE_DEVICE_PATH, {0x517e0000 + ++visitors_made_, 0x7e, 0x11, {0x51}})
            .Build();
    ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                  &visitor.driver, &kDevicePathProtocolGuid, visitor.path.data(),
                  &kHiiConfigAccessProtocolGuid, &visitor.access, nullptr),
              EFI_SUCCESS);
    const std::vector<uint8_t> list = VisitorPackageList();
    EFI_HII_DATABASE_PROTOCOL* database = firmware().hii_database().Protocol();
    ASSERT_EQ(database->new_package_list(
                  database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  visitor.driver, &visitor.hii),
              EFI_SUCCESS);
  }

  void RemoveVisitor(VISITOR& visitor) {
    EFI_HII_DATABASE_PROTOCOL* database = firmware().hii_database().Protocol();
    database->remove_package_list(database, visitor.hii);
    BootServices()->uninstall_multiple_protocol_interfaces(
        visitor.driver, &kDevicePathProtocolGuid, visitor.path.data(),
        &kHiiConfigAccessProtocolGuid, &visitor.access, nullptr);
  }

  void ToggleUsbStick() {
    if (!sticks_.empty() && (sticks_.size() >= kUsbSticksAtMost || Random(2) == 0)) {
      // A stick leaves only between reads; a pull during a write is the file tests' business.
      for (auto stick = sticks_.begin(); stick != sticks_.end(); ++stick) {
        if ((*stick)->OpenFiles() != 0) continue;
        sticks_.erase(stick);
        return;
      }
      return;
    }
    auto stick = std::make_unique<FakeFileSystem>(
        BootServices(), u"STICK" + std::u16string(1, u'0' + char16_t(Random(10))));
    std::vector<uint8_t> junk(64 + Random(4096));
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(Random(256));
    stick->AddFile(u"FIRMWARE.CAP", junk);
    stick->AddFile(u"PROFILES\\OC1.bin", std::vector<uint8_t>(junk.begin(), junk.begin() + 64));
    stick->AddFolder(u"EFI\\BOOT");
    sticks_.push_back(std::move(stick));
  }

  void ReleaseDevices() {
    for (VISITOR& visitor : visitors_) RemoveVisitor(visitor);
    visitors_.clear();
    // Sticks with files still open stay: the fake would report the open file, which is the
    // driver's to close.
    sticks_.clear();
  }

  void Sample() {
    const SAMPLE sample = {firmware().pool().LiveBytes(), HiiStringCount()};
    samples_.push_back(sample);
    std::fprintf(stderr, "monkey: event %llu: pool %zu bytes, %zu HII strings\n",
                 static_cast<unsigned long long>(first_event_ + events_), sample.pool_bytes,
                 sample.hii_strings);
  }

  // A leak shows as a floor that keeps rising: the least held over the last quarter of the
  // boot's samples against the least held over its second quarter.
  void JudgeGrowth() {
    if (samples_.size() < kSamplesJudged) return;
    const size_t quarter = samples_.size() / 4;
    auto floor = [this](size_t from, size_t to) {
      SAMPLE least = samples_[from];
      for (size_t i = from; i < to; ++i) {
        least.pool_bytes = std::min(least.pool_bytes, samples_[i].pool_bytes);
        least.hii_strings = std::min(least.hii_strings, samples_[i].hii_strings);
      }
      return least;
    };
    const SAMPLE early = floor(quarter, 2 * quarter);
    const SAMPLE late = floor(samples_.size() - quarter, samples_.size());
    EXPECT_LE(late.pool_bytes, early.pool_bytes + kPoolSlackBytes)
        << "pool use keeps growing over the boot from event " << first_event_;
    EXPECT_LE(late.hii_strings, early.hii_strings)
        << "the HII string count keeps growing over the boot from event " << first_event_;
  }

  struct POINTER_STATE {
    int32_t x;
    int32_t y;
    uint32_t event_code;
  };
  struct SAMPLE {
    size_t pool_bytes;
    size_t hii_strings;
  };

  std::mt19937_64 random_;
  uint64_t first_event_ = 0;
  uint64_t budget_ = 0;
  uint64_t events_ = 0;
  uint64_t idle_keys_ = 0;  // keys taken by waits since the last loop pass
  std::vector<POINTER_STATE> pointer_states_;
  std::list<VISITOR> visitors_;
  uint32_t visitors_made_ = 0;  // each driver's device path is its own
  std::list<std::unique_ptr<FakeFileSystem>> sticks_;
  std::vector<SAMPLE> samples_;
};

// The boot's result through a pipe: the event count, then NVRAM.
void WriteResult(int fd, const BOOT_RESULT& result) {
  if (write(fd, &result.events, sizeof(result.events)) != sizeof(result.events)) return;
  WriteNvram(fd, result.nvram);
}

bool ReadResult(int fd, BOOT_RESULT* result) {
  if (read(fd, &result->events, sizeof(result->events)) != sizeof(result->events)) return false;
  std::optional<NVRAM> nvram = ReadNvram(fd);
  if (!nvram) return false;
  result->nvram = std::move(*nvram);
  return true;
}

TEST_F(Monkey, RandomInputThroughEveryWindowLeavesNoFaultNoHangAndNoGrowth) {
  std::vector<FakeVariableStore::VARIABLE> nvram;
  uint64_t done = 0;
  for (uint64_t boot = 0; done < gEvents; ++boot) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(channel[0]);
      gResultChannel = channel[1];
      const BOOT_RESULT result = RunBoot(boot, done, gEvents - done, nvram);
      WriteResult(channel[1], result);
      close(channel[1]);
      std::fflush(nullptr);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    close(channel[1]);
    BOOT_RESULT result;
    const bool read = ReadResult(channel[0], &result);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const bool halted = WIFEXITED(status) && WEXITSTATUS(status) == kHaltedExit;
    const bool clean = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || halted);
    ASSERT_TRUE(clean && read) << "seed " << gSeed << ", boot " << boot << " (events from " << done
                               << ") "
                               << (WIFEXITED(status) && WEXITSTATUS(status) == kHangExit
                                       ? "hung"
                                       : "failed; its report is above");
    ASSERT_GT(result.events, 0U) << "boot " << boot << " ran no event";
    done += result.events;
    nvram = std::move(result.nvram);
    std::fprintf(stderr, "monkey: boot %llu ended after event %llu%s\n",
                 static_cast<unsigned long long>(boot), static_cast<unsigned long long>(done),
                 halted ? ", halted after wrong passwords; the passwords are cleared" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--seed=", 0) == 0) gSeed = std::stoull(argument.substr(7));
    if (argument.rfind("--events=", 0) == 0) gEvents = std::stoull(argument.substr(9));
  }
  return RUN_ALL_TESTS();
}

#include "post/flow/post_flow.h"

#include "browser/engine/front_end_services.h"
#include "browser/engine/language_list.h"
#include "browser/engine/password_encoding.h"
#include "browser/engine/password_record.h"
#include "browser/engine/post_services.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/setup_browser_entry.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/owned_event.h"
#include "browser/text/version_strings.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "platform/hardware.h"
#include "post/boot/boot_options.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_flow_table.h"
#include "post/flow/boot_list_walk.h"
#include "post/flow/post_error_check.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_manager.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "post/security/password_check.h"
#include "uefi/simple_text.h"

uint8_t& gSetupForced = gPostFlags[kPostFlagSetupForced];
uint8_t& gPostNoBootFlag = gPostFlags[kPostFlagSetupForced];

bool SetupIsEnteredAgain() { return gSetupForced != 0; }
uint64_t gPostFlowDepth = 0;
uint8_t gPostPrintEnabled = 1;

namespace {

constexpr uint64_t kTenthOfSecond = 1'000'000;  // in 100-ns units
constexpr uint32_t kTenthsPerSecond = 10;
constexpr uint32_t kLongestWaitTenths = 0xFFFE;
constexpr uint16_t kFirstCutSeconds = 6553;  // from here on the wait is the longest one
constexpr uint16_t kKeyboardStatusPort = 0x64;
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kKeyboardOutputFull = 0x01;
constexpr uint64_t kKeySettlePeriod = 1'000'000;  // 100 ms
constexpr UINTN kKeySettleMicroseconds = 1'000'000;
constexpr UINTN kWaitPollMicroseconds = 10'000;

struct POST_WAIT {
  bool endless;
  uint32_t tenths;  // 0: no wait
};

// The time-out goes into the cache and into its own variable, so the next POST finds it.
void StoreTimeout(uint16_t seconds) {
  SetSetupValueQuiet(kTimeoutSlot, 0, sizeof(seconds), &seconds);
  const VARIABLE_RECORD* record = GetVariableRecord(kTimeoutSlot);
  if (record == nullptr) return;
  gRuntimeServices->set_variable(record->name, &record->guid, record->attributes, sizeof(seconds),
                                 &seconds);
}

// The stored time-out in seconds: absent means the default, which is stored.
POST_WAIT ReadPostTimeout() {
  uint16_t seconds = 0;
  if (EFI_ERROR(GetSetupValue(kTimeoutSlot, 0, sizeof(seconds), &seconds, false))) {
    seconds = kDefaultPostTimeoutSeconds;
    StoreTimeout(seconds);
  }
  if (seconds == kEndlessPostTimeout) return {.endless = true, .tenths = 0};
  if (seconds >= kFirstCutSeconds) return {.endless = false, .tenths = kLongestWaitTenths};
  return {.endless = false, .tenths = uint32_t{seconds} * kTenthsPerSecond};
}

void EFIAPI OnKeySettleTick(EFI_EVENT, void*) { PollPostKeysOnce(); }

// In the first-option flow a key may still sit in the keyboard controller; it gets a second to
// arrive before the flow decides.
void SettleKeyboard() {
  if (PostStatus().enter_setup || ReadStoredBootFlow() != FIRST_OPTION_BOOT_FLOW) return;
  const uint8_t status = PortRead8(kKeyboardStatusPort);
  if ((status & kKeyboardOutputFull) == 0) return;
  OwnedEvent tick;
  if (!EFI_ERROR(
          tick.Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnKeySettleTick, nullptr))) {
    gBootServices->set_timer(tick.Get(), TimerPeriodic, kKeySettlePeriod);
  }
  PortWrite8(kPostCodePort, status);
  gBootServices->stall(kKeySettleMicroseconds);
  PollPostKeysOnce();
}

void ForceApplicationTpl() {
  gBootServices->raise_tpl(TPL_HIGH_LEVEL);
  gBootServices->restore_tpl(TPL_APPLICATION);
}

// Completes what the console notifications have not, and stops the key poll: from now on the
// flow polls the keys itself.
void FinishPostScreen() {
  if (!gPostScreenReady) SetUpPostScreen();
  // Console input may have come without a notification, so input is prepared whenever it was not.
  if (gPostInputReady == 0) PreparePostInput();
  if (gVariableCache == nullptr) BuildVariableCache(nullptr);
  StopPostKeyTimer();
}

void StartPost() {
  uint8_t flash_update = 0;
  UINTN size = sizeof(flash_update);
  if (!EFI_ERROR(gRuntimeServices->get_variable(
          kFlashUpdateRequestVariable, &kFlashUpdateRequestGuid, nullptr, &size, &flash_update)) &&
      flash_update == 1) {
    gBootFlow = kBootFlowFlashUpdate;
  }
  CallHook(HOOK_POST_FLOW_START, nullptr);
  FinishPostScreen();
  SettleKeyboard();
  ForceApplicationTpl();
  EnumerateBootOptions();
  LoadPlatformLanguages();
  FixVersionStrings();
  SetPostState(kPostReady);
}

// A flow a key chose before the wait meets the stored one. False when the first-option flow is
// given up.
bool ReconcileStoredBootFlow() {
  if (gBootFlow == kBootFlowNormal && !PostStatus().enter_setup) return true;
  uint32_t stored = 0;
  UINTN size = sizeof(stored);
  if (EFI_ERROR(gRuntimeServices->get_variable(kBootFlowVariable, &kBootFlowVariableGuid, nullptr,
                                               &size, &stored))) {
    stored = kBootFlowNormal;
  }
  if (stored == FIRST_OPTION_BOOT_FLOW) {
    if (gBootFlow != FIRST_OPTION_BOOT_FLOW || PostStatus().enter_setup) return false;
    gBootFlow = kBootFlowNormal;
  } else if (stored != kBootFlowNormal) {
    gBootFlow = kBootFlowNormal;
  } else {
    WriteStoredBootFlow(gBootFlow);
  }
  return true;
}

void WaitForPostKeys(const POST_WAIT& wait) {
  volatile uint8_t ended = wait.endless || wait.tenths != 0 ? 0 : 1;
  OwnedEvent timer;
  if (!wait.endless && wait.tenths != 0 &&
      !EFI_ERROR(timer.Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnPostTimeout,
                              const_cast<uint8_t*>(&ended)))) {
    gBootServices->set_timer(timer.Get(), TimerRelative, wait.tenths * kTenthOfSecond);
  }
  SignalProtocolEvent(POST_WAIT_START_EVENT);
  while (ended == 0) {
    if (PostStatus().enter_setup || gBootFlow != kBootFlowNormal) {
      ended = 1;
      continue;
    }
    PollPostKeysOnce();
    CallHook(HOOK_POST_WAIT_IDLE, nullptr);
    // The time-out's timer ends the wait; between polls the processor only waits for it.
    gBootServices->stall(kWaitPollMicroseconds);
  }
  SignalProtocolEvent(POST_WAIT_END_EVENT);
}

bool UserPasswordGuardsFirstOptionFlow() {
  return PostStatus().access_level == kAccessNone &&
         (GetPasswordState() & kUserPasswordInstalled) != 0;
}

EFI_STATUS GiveUpBootFlow() {
  ResetBootFlow();
  return EFI_UNSUPPORTED;
}

}  // namespace

void EFIAPI OnPostTimeout(EFI_EVENT, void* context) {
  if (context != nullptr) *static_cast<volatile uint8_t*>(context) = 1;
}

void ResetBootFlow() {
  gBootFlow = kBootFlowNormal;
  if (gPostFlowDepth != 0) --gPostFlowDepth;
  WriteStoredBootFlow(kBootFlowNormal);
}

EFI_STATUS RunSetupIfRequested(EFI_STATUS status) {
  for (;;) {
    // A nested call may come before POST asked for the user password.
    if (PostStatus().enter_setup) CheckPasswordAtBoot();
    if (PostStatus().enter_setup && PostStatus().access_level != kAccessUser) {
      gPostPrintEnabled = 0;
      SetInSetup(true);
      if (PostStatus().state != kPostBootMenuRequested) SetPostState(kPostSetupRunning);
      if (gSystemTable->con_in != nullptr) gSystemTable->con_in->reset(gSystemTable->con_in, false);
      status = gFrontEndServices->run_graphical_setup();
      SignalProtocolEvent(SETUP_RETURNED_EVENT);
      SetInSetup(false);
      gPostPrintEnabled = 1;
      // A front end that cannot start cannot be forced either: POST goes on to boot.
      if (EFI_ERROR(status)) gSetupForced = 0;
    }
    SetEnterSetup(false);
    // The user's level may not enter setup, so a forced setup would wait for ever.
    if (PostStatus().access_level == kAccessUser) gSetupForced = 0;
    if (gPostFlowDepth != 1 || gSetupForced == 0) return status;
    SetEnterSetup(true);
  }
}

EFI_STATUS EFIAPI RunPostBootFlow() {
  if (gPostFlowDepth++ != 0) {
    // A driver's call while setup runs: setup at once, then back to that driver.
    if (PostStatus().access_level == kAccessUser) {
      --gPostFlowDepth;
      return EFI_UNSUPPORTED;
    }
    SetEnterSetup(true);
    const EFI_STATUS status = RunSetupIfRequested(EFI_SUCCESS);
    --gPostFlowDepth;
    return status;
  }
  StartPost();
  POST_WAIT wait = ReadPostTimeout();
  PollPostKeysOnce();
  if (!ReconcileStoredBootFlow()) return GiveUpBootFlow();
  CheckPostErrors();
  const EFI_STATUS applied = ApplyBootFlow();
  if (applied == EFI_UNSUPPORTED) {
    gSetupForced = 1;
    wait = {.endless = true, .tenths = 0};
  } else if (applied == EFI_NOT_STARTED) {
    wait = {.endless = false, .tenths = 0};
  }
  if (gBootFlow == FIRST_OPTION_BOOT_FLOW) {
    if (UserPasswordGuardsFirstOptionFlow()) return GiveUpBootFlow();
  } else {
    gBootFlow = kBootFlowNormal;
  }
  WaitForPostKeys(wait);
  if (gSetupForced == 0 && gBootFlow != kBootFlowNormal) {
    WriteStoredBootFlow(gBootFlow);
    ApplyBootFlow();
  }
  return SetUpAndBoot();
}

void ForwardFrameKeyHook(const VARIABLE_CACHE_ENTRY* defaults, const CONFIRMATION* question) {
  LoadOptimalDefaults(defaults, question);
}

#include "post/flow/boot_list_walk.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/setup_browser_entry.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/variables.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "platform/byte_reader.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_groups.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_flow_table.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_status.h"
#include "post/security/password_check.h"
#include "post/string_tokens.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kPasswordRecordBytes = 81;
constexpr UINTN kGroupLengthOffset = 4;
constexpr uint16_t kDisabledDeviceBits = 0xFF00;

enum WALK_RESULT {
  kWalkReturn,       // the flow returns with the last status
  kWalkEnterSetup,   // a key asked for setup
  kWalkListDone,     // every option and the fallback were tried
  kWalkNothingLeft,  // nothing can boot: say so and wait for a key
};

// Defaults for a machine whose password record is short, as on its first boot.
void PrepareBoot() {
  UINTN size = 0;
  SecretBuffer record;
  record.Adopt(GetSetupVariableCached(kPasswordSlot, &size), size);
  if (record.Size() < kPasswordRecordBytes) {
    LoadAllDefaults();
    SetupBrowserCleanup(EFI_SUCCESS);
  }
  SetPostState(kPostBooting);
  CallHook(HOOK_BEFORE_BOOT, nullptr);
}

// "BootNext" is used once: deleted, then booted. False when the first-option flow gives up for
// it: that flow boots no other option than its first, so the request is dropped unbooted.
bool BootNextOption(EFI_STATUS* status) {
  uint16_t number = 0;
  UINTN size = sizeof(number);
  const EFI_STATUS read =
      gRuntimeServices->get_variable(u"BootNext", &kGlobalVariableGuid, nullptr, &size, &number);
  if (EFI_ERROR(read) || size != sizeof(number)) return true;
  gRuntimeServices->set_variable(u"BootNext", &kGlobalVariableGuid, 0, 0, nullptr);
  if (gBootFlow == FIRST_OPTION_BOOT_FLOW) return false;
  *status = BootOptionByNumber(number, nullptr, 0);
  return true;
}

bool IsActive(const BOOT_OPTION* option) {
  return option != nullptr && (option->attributes & LOAD_OPTION_ACTIVE) != 0;
}

bool CanBoot(const BOOT_OPTION* option, const PoolPtr<uint8_t>& legacy_order, UINTN legacy_size) {
  if (!IsActive(option)) return false;
  if (!IsLegacyBootOption(*option)) return true;
  return LegacyGroupCanBoot(legacy_order.get(), legacy_size, option->group_offset);
}

WALK_RESULT FallBack(EFI_STATUS* status) {
  *status = RunBootFlowFallback();
  return *status == EFI_NOT_STARTED ? kWalkNothingLeft : kWalkListDone;
}

WALK_RESULT WalkBootOrder(EFI_STATUS* status, bool* attempted_before) {
  UINTN order_size = 0;
  const PoolPtr<uint16_t> order(static_cast<uint16_t*>(
      ReadNvramVariable(u"BootOrder", &kGlobalVariableGuid, nullptr, &order_size)));
  const UINTN entries = order == nullptr ? 0 : order_size / sizeof(uint16_t);
  // The active head ends at the first missing or inactive entry: disabled options stand last.
  UINTN head = 0;
  while (head < entries && IsActive(FindBootOption(order.get()[head]))) ++head;
  // With no option to try, even the first-option flow goes on as a list that was exhausted.
  if (head == 0) return FallBack(status);
  if (!PostStatus().enter_setup) ClosePendingPostEvent();
  for (;;) {
    UINTN legacy_size = 0;
    const PoolPtr<uint8_t> legacy_order(static_cast<uint8_t*>(
        ReadNvramVariable(u"LegacyDevOrder", &kLegacyDevOrderGuid, nullptr, &legacy_size)));
    for (UINTN i = 0; i < head; ++i) {
      const uint16_t number = order.get()[i];
      if (!CanBoot(FindBootOption(number), legacy_order, legacy_size)) continue;
      *status = BootOptionByNumber(number, &order.get()[i], entries - i);
      if (*attempted_before) continue;
      *attempted_before = true;
      SignalProtocolEvent(FIRST_BOOT_ATTEMPT_EVENT);
      if (gBootFlow == FIRST_OPTION_BOOT_FLOW) {
        ResetBootFlow();
        return kWalkReturn;
      }
    }
    *status = RunBootFlowFallback();
    if (*status != EFI_NOT_STARTED) return kWalkListDone;
    PollPostKeysOnce();
    if (PostStatus().enter_setup) return kWalkEnterSetup;
  }
}

// Drops the key that woke the wait when the key poll did not read it.
void DropConsoleKey() {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in = gSystemTable->con_in;
  EFI_INPUT_KEY key = {};
  if (in != nullptr) in->read_key_stroke(in, &key);
}

// Says that nothing can boot and waits for a key, until setup is asked for or the fallback
// finds something to do.
WALK_RESULT ShowNothingToBoot(EFI_STATUS* status) {
  for (;;) {
    const PoolPtr<CHAR16> message(GetHiiString(gEngineHiiHandle, kStrNoBootOption, nullptr));
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gSystemTable->con_out;
    if (message != nullptr && out != nullptr) out->output_string(out, message.get());
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in = gSystemTable->con_in;
    if (in != nullptr) {
      UINTN index = 0;
      EFI_EVENT key = in->wait_for_key;
      gBootServices->wait_for_event(1, &key, &index);
    }
    PollPostKeysOnce();
    DropConsoleKey();
    if (PostStatus().enter_setup) return kWalkEnterSetup;
    *status = RunBootFlowFallback();
    gBootFlow = kBootFlowNormal;
    if (*status != EFI_NOT_STARTED) return kWalkListDone;
  }
}

}  // namespace

bool LegacyGroupCanBoot(const uint8_t* legacy_order, UINTN size, uint64_t group_offset) {
  if (legacy_order == nullptr || group_offset >= size) return false;
  ByteReader group(ByteSpan(legacy_order, size).subspan(group_offset));
  group.Skip(kGroupLengthOffset);
  const uint16_t length = group.Le16();
  const uint16_t first_device = group.Le16();  // right after the length
  if (group.Failed() || length == 0 || length >= size) return false;
  return (first_device & kDisabledDeviceBits) == 0;
}

EFI_STATUS SetUpAndBoot() {
  EFI_STATUS status = EFI_SUCCESS;
  bool attempted = false;
  for (;;) {
    // A front end that fails to start is no reason to stop: the boot goes on.
    status = RunSetupIfRequested(status);
    if (gPostFlowDepth != 1) {
      --gPostFlowDepth;
      return status;
    }
    PrepareBoot();
    if (!BootNextOption(&status)) {
      ResetBootFlow();
      return EFI_UNSUPPORTED;
    }
    WALK_RESULT result = WalkBootOrder(&status, &attempted);
    if (result == kWalkNothingLeft) result = ShowNothingToBoot(&status);
    if (result == kWalkReturn) return status;
    if (result == kWalkEnterSetup) continue;
    // Every option came back: setup opens, except at the user's level, which may not enter it and
    // tries the list again at once, after the legacy BIOS had its own way.
    if (PostStatus().access_level != kAccessUser) {
      SetEnterSetup(true);
    } else {
      LegacyBootPath(nullptr);
    }
  }
}

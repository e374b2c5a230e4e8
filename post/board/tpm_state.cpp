// The TPM page's values: the platform's TCG record, the PCR banks and whether an expected TPM
// answers, copied into setup variable slot 0 where the page's questions read them.
#include "browser/lib/firmware_services.h"
#include "browser/variables/setup_service_protocol.h"
#include "browser/variables/setup_value.h"
#include "platform/hardware.h"
#include "post/board/secure_boot_state.h"
#include "post/flow/boot_flow_table.h"
#include "uefi/board_contract.h"

namespace {

constexpr UINTN kTpmSlot = 0;
constexpr uint8_t kNoTpmAnswer = 0xFF;
constexpr UINTN kPcrBitmapBytes = 20;

// Slot-0 offset and TCG record byte of each plain copy, in the order they are written.
struct RECORD_COPY {
  UINTN slot_offset;
  UINTN record_byte;
};
constexpr RECORD_COPY kRecordCopies[] = {{20, 19}, {17, 3},  {9, 4},   {16, 8},  {10, 9},
                                         {11, 10}, {12, 11}, {14, 12}, {15, 13}, {19, 14}};
constexpr UINTN kTpmMissingOffset = 18;
constexpr UINTN kPcrBankOffset = 28;  // five banks, the masked bits 0 to 4
constexpr UINTN kPcrBankCount = 5;
constexpr UINTN kRecordByte23Offset = 25;
constexpr UINTN kRecordByte23 = 23;
constexpr UINTN kFlagsOffset = 33;  // the masked flag bits 0 to 3
constexpr UINTN kFlagCount = 4;
constexpr UINTN kFlag4Offset = 37;  // flag bit 4 as 0 or 1
constexpr uint32_t kFlag4 = 1u << 4;

void Put(UINTN offset, uint8_t value) { SetSetupValue(kTpmSlot, offset, 1, &value); }

}  // namespace

void RefreshTpmState() {
  UINTN setup_size = 0;
  const uint8_t* setup =
      FindCachedVariableThroughService(u"Setup", &kSetupVariableGuid, &setup_size);
  if (setup == nullptr) return;
  const bool expected = setup_size > kSetupTpmExpectedOffset && setup[kSetupTpmExpectedOffset] != 0;
  const bool missing = expected && MmioRead8(kTpmRegisterWindow) == kNoTpmAnswer;

  void* interface = nullptr;
  if (EFI_ERROR(
          gBootServices->locate_protocol(&kTcgPlatformInfoProtocolGuid, nullptr, &interface)) ||
      interface == nullptr) {
    return;
  }
  const auto* record = static_cast<const TCG_PLATFORM_INFO_PROTOCOL*>(interface);
  uint8_t bitmap[kPcrBitmapBytes] = {};
  UINTN bitmap_size = sizeof(bitmap);
  // Without the variable no bank counts as active.
  if (EFI_ERROR(gRuntimeServices->get_variable(u"PCRBitmap", &kPcrBitmapGuid, nullptr, &bitmap_size,
                                               bitmap))) {
    bitmap[0] = 0;
  }

  for (const RECORD_COPY& copy : kRecordCopies)
    Put(copy.slot_offset, record->bytes[copy.record_byte]);
  Put(kTpmMissingOffset, missing ? 1 : 0);
  for (UINTN bank = 0; bank < kPcrBankCount; ++bank) {
    Put(kPcrBankOffset + bank, bitmap[0] & (1u << bank));
  }
  Put(kRecordByte23Offset, record->bytes[kRecordByte23]);
  for (UINTN flag = 0; flag < kFlagCount; ++flag) {
    Put(kFlagsOffset + flag, static_cast<uint8_t>(record->flags & (1u << flag)));
  }
  Put(kFlag4Offset, (record->flags & kFlag4) != 0 ? 1 : 0);
}

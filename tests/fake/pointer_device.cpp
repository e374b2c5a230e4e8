/*
 * Fills a protocol table with plain functions that reach their FakePointerDevice through OwnerOf.
 * The driver's calls change or count state on that object, and its queries return what the test
 * put there. No call moves the pointer or changes the event code.
 */
#include "tests/fake/pointer_device.h"

namespace {

FakePointerDevice& Device(POINTER_DEVICE_PROTOCOL* self) {
  return OwnerOf<FakePointerDevice>(self);
}

EFI_STATUS EFIAPI Refresh(POINTER_DEVICE_PROTOCOL* self) {
  Device(self).CountRefresh();
  return EFI_SUCCESS;
}

// The range is accepted but not kept, so GetPosition returns the test's coordinates unscaled and
// unclipped.
EFI_STATUS EFIAPI SetRange(POINTER_DEVICE_PROTOCOL* self, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Enable(POINTER_DEVICE_PROTOCOL* self) {
  Device(self).enabled = true;
  return EFI_SUCCESS;
}

// Only the flag changes: a disabled device still answers GetPosition and GetEventCode.
EFI_STATUS EFIAPI Disable(POINTER_DEVICE_PROTOCOL* self) {
  Device(self).enabled = false;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPosition(POINTER_DEVICE_PROTOCOL* self, int32_t* x, int32_t* y, int32_t* z) {
  // Both coordinates are required, while z may be null; when given it is 0, as the fake holds no
  // third axis.
  if (x == nullptr || y == nullptr) return EFI_INVALID_PARAMETER;
  *x = Device(self).X();
  *y = Device(self).Y();
  if (z != nullptr) *z = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(POINTER_DEVICE_PROTOCOL* self, UINTN mode) {
  Device(self).mode = mode;
  return EFI_SUCCESS;
}

uint32_t EFIAPI GetEventCode(POINTER_DEVICE_PROTOCOL* self) { return Device(self).EventCode(); }

EFI_STATUS EFIAPI Stop(POINTER_DEVICE_PROTOCOL* self) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI SetInputMode(POINTER_DEVICE_PROTOCOL* self, UINTN mode) {
  Device(self).input_mode = mode;
  return EFI_SUCCESS;
}

BOOLEAN EFIAPI IsBusy(POINTER_DEVICE_PROTOCOL* self) { return Device(self).busy ? 1 : 0; }

EFI_STATUS EFIAPI Poll(POINTER_DEVICE_PROTOCOL* self) {
  Device(self).CountPoll();
  return EFI_SUCCESS;
}

}  // namespace

// The empty braces zero the table first, so a member not assigned below stays null.
FakePointerDevice::FakePointerDevice() : device_{{}, this} {
  POINTER_DEVICE_PROTOCOL& protocol = device_.protocol;
  protocol.refresh = Refresh;
  protocol.set_range = SetRange;
  protocol.enable = Enable;
  protocol.disable = Disable;
  protocol.get_position = GetPosition;
  protocol.set_mode = SetMode;
  protocol.get_event_code = GetEventCode;
  protocol.stop = Stop;
  protocol.set_input_mode = SetInputMode;
  protocol.is_busy = IsBusy;
  protocol.poll = Poll;
}

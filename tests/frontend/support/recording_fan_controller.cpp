/*
 * Stands in for the fan hardware with a plain register array: Attach fills the protocol and keeps
 * the controller in a file-wide pointer, through which both calls go since they ignore the
 * protocol argument, so only the controller attached last is served.
 */
#include "tests/frontend/support/recording_fan_controller.h"

namespace {

RECORDING_FAN_CONTROLLER* gFanController = nullptr;

EFI_STATUS EFIAPI ReadFanRegister(SMART_FAN_PROTOCOL*, uint8_t bank, uint8_t reg, uint8_t* value) {
  *value = gFanController->banks[bank][reg];
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteFanRegister(SMART_FAN_PROTOCOL*, uint8_t bank, uint8_t reg, uint8_t value) {
  gFanController->writes.push_back({bank, reg, value});
  gFanController->banks[bank][reg] = value;
  return EFI_SUCCESS;
}

}  // namespace

void RECORDING_FAN_CONTROLLER::Attach(FakeFirmware* firmware) {
  protocol.read = ReadFanRegister;
  protocol.write = WriteFanRegister;
  gFanController = this;
  if (firmware != nullptr) {
    firmware->protocols().InstallPlatformProtocol(nullptr, kSmartFanProtocolGuid, &protocol);
  }
}

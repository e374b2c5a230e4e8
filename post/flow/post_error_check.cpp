#include "post/flow/post_error_check.h"

#include "browser/engine/protocol_event.h"
#include "browser/lib/firmware_services.h"
#include "browser/text/screen_buffer.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_flow_table.h"
#include "post/flow/boot_screen.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_status.h"

namespace {

constexpr UINTN kCmosFailFlagBytes = 2;
constexpr UINTN kCmosFailByte = 1;
constexpr uint32_t kCmosFailFlagAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINTN kSetupCheckErrorsByte = 4;
constexpr UINTN kSetupErrorModeByte = 5;
constexpr uint8_t kErrorModeIgnore = 2;
constexpr UINTN kSetupErrorSourceByte = 353;
constexpr UINTN kSetupErrorReportByte = 354;
constexpr uint8_t kErrorSourceThatPrompts = 11;

bool ReadCmosFailFlag(uint8_t (&flag)[kCmosFailFlagBytes]) {
  UINTN size = sizeof(flag);
  return !EFI_ERROR(
      gRuntimeServices->get_variable(u"CMOSfailflag", &kCmosFailFlagGuid, nullptr, &size, flag));
}

// The bytes of "Setup" that the first-option flow consults; all 0 when it cannot be read.
struct SETUP_ERROR_BYTES {
  uint8_t check_errors;
  uint8_t error_mode;
  uint8_t error_source;
  uint8_t error_report;
};

SETUP_ERROR_BYTES ReadSetupErrorBytes() {
  uint8_t setup[kSetupVariableSize] = {};
  UINTN size = sizeof(setup);
  if (EFI_ERROR(
          gRuntimeServices->get_variable(u"Setup", &kSetupVariableGuid, nullptr, &size, setup)) ||
      size <= kSetupErrorReportByte) {
    return {};
  }
  return {setup[kSetupCheckErrorsByte], setup[kSetupErrorModeByte], setup[kSetupErrorSourceByte],
          setup[kSetupErrorReportByte]};
}

void PromptForErrors(POST_ERROR_STATUS_PROTOCOL* errors) {
  ClearGraphicsScreen();
  InvalidateBootLogo();
  uint8_t answer = 0;
  const EFI_STATUS result = errors->prompt != nullptr ? errors->prompt(&answer) : EFI_SUCCESS;
  if (result == kPostErrorEnterSetup || answer == 1) {
    SetEnterSetup(true);
    gBootFlow = kBootFlowNormal;
    WriteStoredBootFlow(kBootFlowNormal);
  }
  uint8_t flag[kCmosFailFlagBytes] = {};
  if (ReadCmosFailFlag(flag) && flag[kCmosFailByte] == 1) {
    flag[kCmosFailByte] = 0;
    gRuntimeServices->set_variable(u"CMOSfailflag", &kCmosFailFlagGuid, kCmosFailFlagAttributes,
                                   sizeof(flag), flag);
  }
}

}  // namespace

void CheckPostErrors() {
  uint8_t flag[kCmosFailFlagBytes] = {};
  ReadCmosFailFlag(flag);
  SignalProtocolEvent(POST_ERROR_CHECK_EVENT);
  POST_ERROR_STATUS_PROTOCOL* errors = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPostErrorStatusProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&errors))) ||
      errors == nullptr) {
    return;
  }
  const bool first_option_flow = ReadStoredBootFlow() == FIRST_OPTION_BOOT_FLOW;
  SETUP_ERROR_BYTES setup = {};
  if (first_option_flow) {
    setup = ReadSetupErrorBytes();
    if (setup.check_errors != 0 && setup.error_mode != kErrorModeIgnore && errors->refresh) {
      errors->refresh();
    }
    errors->first_error = 0;
  } else if (errors->refresh != nullptr) {
    errors->refresh();
  }
  POST_ERROR_CHECK_PROTOCOL* check = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPostErrorCheckProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&check))) ||
      check == nullptr || check->check == nullptr || EFI_ERROR(check->check(errors))) {
    return;
  }
  const bool setup_reports =
      first_option_flow && setup.error_report == 1 && setup.error_source == kErrorSourceThatPrompts;
  if (errors->first_error == 1 || errors->second_error == 1 || setup_reports) {
    PromptForErrors(errors);
  }
}

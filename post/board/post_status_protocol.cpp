// The POST status protocol: other drivers ask through it whether a setup key was pressed, stop
// the POST key timer and freeze the drives' security state. Installing it also fetches the
// platform's password policy, which the boot password check reads.
#include "browser/engine/post_services.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/text/timer_object.h"
#include "post/board/board_hooks.h"
#include "post/board/password_policy.h"
#include "post/flow/boot_flow.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "post/security/hdd_security.h"
#include "uefi/board_protocols.h"

const PASSWORD_CHECK_POLICY_PROTOCOL* gPasswordCheckPolicy = nullptr;

namespace {

EFI_STATUS EFIAPI QuerySetupRequest(uint8_t* enter_setup, uint32_t* boot_flow) {
  CheckPostKeyHook(HookEntry<PollPostKeys>, 0, 0);
  if (enter_setup != nullptr) *enter_setup = PostStatus().enter_setup ? 1 : 0;
  if (boot_flow != nullptr) *boot_flow = gBootFlow;
  return (PostStatus().enter_setup || gBootFlow != 0) ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS EFIAPI StopPostKeyTimer() {
  CloseTimerEvent(&gPostKeyTimer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FreezeDrives() {
  FreezeHddSecurityDevices();
  return EFI_SUCCESS;
}

POST_STATUS_PROTOCOL gPostStatus = {QuerySetupRequest, StopPostKeyTimer, FreezeDrives};
EFI_HANDLE gPostStatusHandle = nullptr;

}  // namespace

void InstallPostStatusProtocol() {
  if (gPostStatusHandle == nullptr &&
      EFI_ERROR(gBootServices->install_protocol_interface(
          &gPostStatusHandle, &kPostStatusProtocolGuid, EFI_NATIVE_INTERFACE, &gPostStatus))) {
    gPostStatusHandle = nullptr;
  }
  void* policy = nullptr;
  if (!EFI_ERROR(
          gBootServices->locate_protocol(&kPasswordCheckPolicyProtocolGuid, nullptr, &policy))) {
    gPasswordCheckPolicy = static_cast<const PASSWORD_CHECK_POLICY_PROTOCOL*>(policy);
  }
}

void UninstallPostStatusProtocol() {
  if (gPostStatusHandle == nullptr) return;
  gBootServices->uninstall_protocol_interface(gPostStatusHandle, &kPostStatusProtocolGuid,
                                              &gPostStatus);
  gPostStatusHandle = nullptr;
  gPasswordCheckPolicy = nullptr;
}

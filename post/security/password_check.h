// The password checks of POST: the user password asked before the POST hot keys are polled, the
// administrator password on the way into setup. A correct entry sets the access level that the
// rest of the firmware reads; three wrong entries halt the machine.
#pragma once

#include <cstdint>

#include "browser/engine/post_services.h"
#include "post/flow/post_status.h"
#include "uefi/base.h"
#include "uefi/board_contract.h"

enum SYSTEM_ACCESS_LEVEL : uint32_t {
  kAccessNone = 0,  // no password entered yet
  kAccessUser = 1,
  kAccessAdministrator = 2,
};
// The level itself is PostStatus().access_level (post/flow/post_status.h).

inline constexpr const CHAR16* kSystemAccessVariable = u"SystemAccess";
inline constexpr UINTN kPasswordTries = 3;

// 1 when a prompt was shown and passed, 0 when none was needed; it does not return when every
// try failed. Whatever reaches setup or a boot calls it first, so that no order of calls passes
// by an installed user password.
uint8_t CheckPasswordAtBoot();
// Asks for the user password when it was not asked yet, else for the administrator password when
// one is installed and no level is set yet; does not return when every try failed.
void CheckPasswordAtSetupEntry();
// The prompt itself: the access level reached, 0 when every try failed.
uint32_t PromptSystemPassword(UINTN* tries);
// Stores the level; for levels 1 and 2 writes "SystemAccess" (1 for the user, 0 otherwise).
EFI_STATUS SetSystemAccess(uint32_t level);

// The platform's password policy record, found when the driver starts; null without one.
#pragma once

#include "uefi/board_protocols.h"

extern const PASSWORD_CHECK_POLICY_PROTOCOL* gPasswordCheckPolicy;

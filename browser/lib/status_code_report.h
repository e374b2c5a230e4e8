// Status-code reports through the firmware's status-code protocol.
#pragma once

#include "uefi/status_code.h"

// Reports a type and value (instance 0, no caller id, no data). The protocol is located on the
// first call; its locate status is returned when it is missing.
EFI_STATUS ReportStatusCodeValue(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value);

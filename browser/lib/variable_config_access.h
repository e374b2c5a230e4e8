// A configuration-access interface that serves a plain NVRAM variable as a buffer store: its
// bytes are read and written as HII configuration strings named by the variable's GUID and name.
#pragma once

#include "uefi/hii_config_access.h"

inline constexpr UINTN kConfigNameCharacters = 80;  // 79 characters and the terminator

extern const EFI_HII_CONFIG_ACCESS_PROTOCOL gVariableConfigAccess;

EFI_STATUS EFIAPI VariableExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* self,
                                        const CHAR16* request, CHAR16** progress, CHAR16** results);
EFI_STATUS EFIAPI VariableRouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* self,
                                      const CHAR16* configuration, CHAR16** progress);
EFI_STATUS EFIAPI VariableCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* self,
                                   EFI_BROWSER_ACTION action, EFI_QUESTION_ID question_id,
                                   uint8_t type, EFI_IFR_TYPE_VALUE* value,
                                   EFI_BROWSER_ACTION_REQUEST* action_request);

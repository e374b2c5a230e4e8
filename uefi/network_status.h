// The status codes of the standard that only network protocols return: a peer that closed,
// reset or refused a connection, and an unreachable host.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_STATUS EFI_NETWORK_UNREACHABLE = EfiError(100);
inline constexpr EFI_STATUS EFI_HOST_UNREACHABLE = EfiError(101);
inline constexpr EFI_STATUS EFI_PROTOCOL_UNREACHABLE = EfiError(102);
inline constexpr EFI_STATUS EFI_PORT_UNREACHABLE = EfiError(103);
inline constexpr EFI_STATUS EFI_CONNECTION_FIN = EfiError(104);
inline constexpr EFI_STATUS EFI_CONNECTION_RESET = EfiError(105);
inline constexpr EFI_STATUS EFI_CONNECTION_REFUSED = EfiError(106);

// A short text for a device path, by which the driver-health list names a controller and the
// engine compares owners' paths when the firmware has no device-path-to-text protocol. Each
// node the engine knows adds its text; ACPI nodes add nothing.
#pragma once

#include "platform/byte_reader.h"
#include "uefi/base.h"

inline constexpr UINTN kDevicePathTextCharacters = 512;  // a longer text is cut there

// A new pool string (the caller frees it), or null when the path is malformed or the
// allocation fails.
CHAR16* DevicePathToText(ByteSpan path);

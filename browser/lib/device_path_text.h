// The short text by which the driver-health list names a controller: one piece of text per
// device-path node, each node kind in a fixed form ("PCI(1F|2)\", "USB(3,0)\", "HD(Part1,...)").
// It is not the standard device-path text; the firmware's own converter serves other needs.
#pragma once

#include "platform/byte_reader.h"
#include "uefi/device_path.h"

// The text is cut at this many characters.
inline constexpr UINTN kDevicePathTextCharacters = 512;

// A new pool string (the caller frees it), or null when a node is malformed: shorter than its
// header or than its kind's fields, past the end of `path`, or no end node before the end.
CHAR16* DevicePathToText(ByteSpan path);
// The same for a path in memory, measured up to its end node first.
CHAR16* DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL* path);

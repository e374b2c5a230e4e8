// Device paths: measuring, copying and joining them, and building file paths. Paths that come
// from outside with a known size are checked with IsValidDevicePath before they are walked.
#pragma once

#include "platform/byte_reader.h"
#include "uefi/device_path.h"

inline constexpr UINTN kDevicePathNodeHeaderSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);

// The size in bytes including the end node; 0 for null. A node of type 0 or shorter than its
// header ends the walk without the end node.
UINTN MeasureDevicePath(const EFI_DEVICE_PATH_PROTOCOL* path);

// A new pool copy, or null.
EFI_DEVICE_PATH_PROTOCOL* CopyDevicePath(const EFI_DEVICE_PATH_PROTOCOL* path);

// A new path: `path` without its end node, `node`, an end node. Without a node a copy of the
// path; without either a lone end node.
EFI_DEVICE_PATH_PROTOCOL* AddDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL* path,
                                            const EFI_DEVICE_PATH_PROTOCOL* node);

// A new path: `first` without its end node followed by `second`. When one is missing a copy of
// the other; when both are, a lone end node.
EFI_DEVICE_PATH_PROTOCOL* AppendDevicePaths(const EFI_DEVICE_PATH_PROTOCOL* first,
                                            const EFI_DEVICE_PATH_PROTOCOL* second);

// A file-path media node for `file_name` and an end node, after the device path of `device`
// when one is given.
EFI_DEVICE_PATH_PROTOCOL* BuildFilePathDevicePath(EFI_HANDLE device, const CHAR16* file_name);

// True when `bytes` hold whole nodes, each at least a header long, up to an end-of-path node.
bool IsValidDevicePath(ByteSpan bytes);

// True when the path holds a USB node (messaging USB, USB class or USB WWID).
bool IsUsbDevicePath(ByteSpan bytes);

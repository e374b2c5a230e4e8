// The "SATA Information" lines of the QX page: one line for each of the four SATA ports and the
// M.2 port, naming the disk found there with its capacity. The disks are found through their
// Disk Info, placed on a port by the controller they hang on (the processor's own or the
// chipset's), and described from their ATA identify data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/byte_reader.h"
#include "uefi/base.h"

// The lines: SATA ports 1 to 4, then M.2.
inline constexpr UINTN kStoragePorts = 5;
inline constexpr UINTN kM2Entry = 4;
inline constexpr UINTN kStorageTextCharacters = 128;

// Rebuilds the five lines: "N/A" for every port, then the disks found. EFI_UNSUPPORTED when
// the processor is none that the walk knows, and then every line stays "N/A".
EFI_STATUS GetStorageDeviceText();
// The line of port 0..4; null for another port.
EFI_STATUS GetSataPortText(UINTN port, const CHAR16** text);

// How a disk describes itself in its port line: "MODEL ATAPI" for a packet device, else
// "MODEL (1000.2GB)". Nothing when the identify data is shorter than its 512 bytes.
std::optional<std::u16string> DescribeIdentifyData(ByteSpan identify);

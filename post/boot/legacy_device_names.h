// The names of legacy (BBS) devices: what the device's path says it is, and the name that the
// boot-order pages and boot menus show for one entry of the BBS table.
#pragma once

#include "browser/engine/boot_option_tables.h"
#include "post/boot/legacy_bios.h"

// The text of the last messaging node of `handle`'s device path that names a kind of device, at
// most 50 characters; null without a handle, a device path or such a node. An ATAPI node reads
// the drive's IDENTIFY data in the HDD_INFO of `bbs_index`.
CHAR16* DescribeLegacyDevice(EFI_HANDLE handle, uint16_t bbs_index, const BBS_INFO& bbs);

// The UEFI handle that the compatibility module keeps in a BBS entry.
EFI_HANDLE BbsEntryHandle(const BBS_TABLE& entry);

// Fills `name` (kLegacyDeviceNameChars) for BBS entry `bbs_index`: its own description, else
// the device's kind and type, followed by its size when one is known.
void NameLegacyDevice(uint16_t bbs_index, const BBS_INFO& bbs, CHAR16* name);

// The compatibility module's Legacy BIOS protocol, located once and kept.
#pragma once

#include "uefi/legacy_bios.h"

extern EFI_LEGACY_BIOS_PROTOCOL* gLegacyBios;

// Locates the protocol into gLegacyBios on the first call; later calls reuse it.
EFI_STATUS LocateLegacyBios();

// The BBS table and the HDD_INFO array of the compatibility module, with their counts.
struct BBS_INFO {
  uint16_t hdd_count;
  HDD_INFO* hdd_info;
  uint16_t bbs_count;
  BBS_TABLE* bbs_table;
};
EFI_STATUS GetBbsInfo(BBS_INFO* info);

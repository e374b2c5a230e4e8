// The changes setup makes to the option model: deleting a boot or driver option, and the front
// end's save, which writes the cached setup variables, the orders with the load options' active
// bits, and removes the variables of the options deleted since the last save.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kBeforeSaveEventGuid = {
    0xf7ae935c, 0xe0cf, 0x42c6, {0xa6, 0x34, 0xe9, 0x2d, 0x73, 0xae, 0xb1, 0x07}};
inline constexpr EFI_GUID kAfterSaveEventGuid = {
    0xd84beff0, 0x159a, 0x4b60, {0x9a, 0xb9, 0xac, 0x5c, 0x47, 0x4b, 0xd3, 0xb1}};
inline constexpr EFI_GUID kBootOrderChangedEventGuid = {
    0x1b6bc809, 0xc986, 0x4937, {0x93, 0x4f, 0x1e, 0xa5, 0x86, 0x22, 0xfe, 0x50}};

// Takes the option out of the table and the cached order, and says so in a box. A legacy option
// is left alone; an unknown number gives EFI_NOT_FOUND and changes nothing.
EFI_STATUS DeleteBootOption(uint16_t number);
EFI_STATUS DeleteDriverOption(uint16_t number);

// The front end's save. Every write is made; the first failure is returned.
EFI_STATUS SaveBootAndDriverOrder();

// Set when a save must also ask for a reset.
extern bool gResetRequiredForSave;

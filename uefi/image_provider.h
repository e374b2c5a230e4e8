// The board's image provider: the front end's image set (icons, backgrounds, button faces),
// handed out as encoded image files by image-set GUID and 16-bit image id. Numbered series (the
// frames of an animation, the digits of a dial) are asked for by their member index. This is our
// declaration of a firmware protocol that the standard does not define; the data it returns
// belongs to the provider and stays valid for the rest of the boot.
#pragma once

#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kImageProviderProtocolGuid = {
    0xDE97C321, 0x8C29, 0x4AA7, {0x85, 0x43, 0x18, 0xF4, 0xC3, 0x94, 0x9A, 0x18}};

struct IMAGE_PROVIDER_PROTOCOL;

// One image of the set: its encoded file and its size in bytes.
using IMAGE_PROVIDER_GET_IMAGE = EFI_STATUS(EFIAPI*)(IMAGE_PROVIDER_PROTOCOL* self,
                                                     const EFI_GUID* image_set, uint16_t image_id,
                                                     const void** data, UINTN* size);
// One member of a numbered series. `kind` names the series' layout to the provider; `index` may
// be -1 (the member before the first).
using IMAGE_PROVIDER_GET_SERIES_IMAGE = EFI_STATUS(EFIAPI*)(IMAGE_PROVIDER_PROTOCOL* self,
                                                            const EFI_GUID* image_set,
                                                            uint16_t image_id, uint32_t kind,
                                                            int32_t index, const void** data,
                                                            UINTN* size);

struct IMAGE_PROVIDER_PROTOCOL {
  IMAGE_PROVIDER_GET_IMAGE get_image;
  IMAGE_PROVIDER_GET_SERIES_IMAGE get_series_image;
};
static_assert(sizeof(IMAGE_PROVIDER_PROTOCOL) == 16);

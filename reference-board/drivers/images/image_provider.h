// The board's image provider: serves the image set of the board's archive by id. A numbered
// series is asked for by its first member's neighbourhood: the id of any member with its index,
// and its length as the kind; an index outside the series wraps round, so that -1 names the
// last frame.
#pragma once

#include "reference-board/drivers/images/image_archive.h"
#include "uefi/image_provider.h"

// The protocol over `archive`, which must outlive it. `on_missing`, when given, hears of each id
// asked for through the protocol that the archive lacks.
class ImageProvider {
 public:
  using MISSING_IMAGE_LISTENER = void (*)(uint16_t image_id);
  explicit ImageProvider(const ImageArchive& archive, MISSING_IMAGE_LISTENER on_missing = nullptr);
  ImageProvider(const ImageProvider&) = delete;
  ImageProvider& operator=(const ImageProvider&) = delete;

  IMAGE_PROVIDER_PROTOCOL* Protocol() { return &instance_.protocol; }

  EFI_STATUS GetImage(const EFI_GUID* image_set, uint16_t image_id, const void** data,
                      UINTN* size) const;
  EFI_STATUS GetSeriesImage(const EFI_GUID* image_set, uint16_t image_id, uint32_t length,
                            int32_t index, const void** data, UINTN* size) const;

 private:
  struct INSTANCE {
    IMAGE_PROVIDER_PROTOCOL protocol;
    const ImageProvider* owner;
  };
  static const ImageProvider& From(IMAGE_PROVIDER_PROTOCOL* self);
  static EFI_STATUS EFIAPI GetImageCall(IMAGE_PROVIDER_PROTOCOL* self, const EFI_GUID* image_set,
                                        uint16_t image_id, const void** data, UINTN* size);
  static EFI_STATUS EFIAPI GetSeriesImageCall(IMAGE_PROVIDER_PROTOCOL* self,
                                              const EFI_GUID* image_set, uint16_t image_id,
                                              uint32_t length, int32_t index, const void** data,
                                              UINTN* size);

  EFI_STATUS Served(EFI_STATUS status, uint16_t image_id) const;

  const ImageArchive& archive_;
  MISSING_IMAGE_LISTENER on_missing_;
  INSTANCE instance_;
};

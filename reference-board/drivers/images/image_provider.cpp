#include "reference-board/drivers/images/image_provider.h"

#include <cstddef>

ImageProvider::ImageProvider(const ImageArchive& archive, MISSING_IMAGE_LISTENER on_missing)
    : archive_(archive),
      on_missing_(on_missing),
      instance_{{GetImageCall, GetSeriesImageCall}, this} {}

EFI_STATUS ImageProvider::Served(EFI_STATUS status, uint16_t image_id) const {
  if (status == EFI_NOT_FOUND && on_missing_ != nullptr) on_missing_(image_id);
  return status;
}

const ImageProvider& ImageProvider::From(IMAGE_PROVIDER_PROTOCOL* self) {
  return *reinterpret_cast<INSTANCE*>(self)->owner;
}

EFI_STATUS ImageProvider::GetImage(const EFI_GUID* image_set, uint16_t image_id, const void** data,
                                   UINTN* size) const {
  if (image_set == nullptr || data == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  *data = nullptr;
  *size = 0;
  if (*image_set != archive_.ImageSet()) return EFI_NOT_FOUND;
  const ByteSpan file = archive_.Find(image_id);
  if (file.empty()) return EFI_NOT_FOUND;
  *data = file.data();
  *size = file.size();
  return EFI_SUCCESS;
}

EFI_STATUS ImageProvider::GetSeriesImage(const EFI_GUID* image_set, uint16_t image_id,
                                         uint32_t length, int32_t index, const void** data,
                                         UINTN* size) const {
  if (length == 0) return EFI_INVALID_PARAMETER;
  const int64_t first = int64_t{image_id} - index;
  const int64_t member = ((int64_t{index} % length) + length) % length;
  const int64_t id = first + member;
  if (id < 0 || id > UINT16_MAX) return EFI_NOT_FOUND;
  return GetImage(image_set, static_cast<uint16_t>(id), data, size);
}

EFI_STATUS EFIAPI ImageProvider::GetImageCall(IMAGE_PROVIDER_PROTOCOL* self,
                                              const EFI_GUID* image_set, uint16_t image_id,
                                              const void** data, UINTN* size) {
  const ImageProvider& provider = From(self);
  return provider.Served(provider.GetImage(image_set, image_id, data, size), image_id);
}

EFI_STATUS EFIAPI ImageProvider::GetSeriesImageCall(IMAGE_PROVIDER_PROTOCOL* self,
                                                    const EFI_GUID* image_set, uint16_t image_id,
                                                    uint32_t length, int32_t index,
                                                    const void** data, UINTN* size) {
  const ImageProvider& provider = From(self);
  return provider.Served(provider.GetSeriesImage(image_set, image_id, length, index, data, size),
                         image_id);
}

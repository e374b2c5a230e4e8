#include "gui/render/image_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "gui/render/image_decoder.h"
#include "include/core/SkStream.h"
#include "uefi/firmware_volume.h"
#include "uefi/image_provider.h"

// A failed insertion leaves the entry out of its table rather than ending the driver.
namespace {
bool gHashInsertFailed = false;
}  // namespace
#define HASH_NONFATAL_OOM 1
#define uthash_nonfatal_oom(entry) (gHashInsertFailed = true)
#include <uthash.h>

namespace {

// Image ids whose pictures are members of a numbered series of the provider.
constexpr uint16_t kFirstSeriesId = 2384;
constexpr uint16_t kSecondSeriesId = 2415;
constexpr uint16_t kLastSeriesId = 2444;
// The first series counts its members from the id after its first.
constexpr int32_t kFirstSeriesBase = 2385;
constexpr uint32_t kSeriesKind = 28;
constexpr uint32_t kPixelBytes = 4;

struct NAME_ENTRY {
  char name[kMaxImageNameLength + 1];
  SkBitmap image;
  UT_hash_handle hh;
};

struct ID_ENTRY {
  uint32_t id;
  SkBitmap image;
  UT_hash_handle hh;
};

struct KEY_ENTRY {
  EFI_GUID key;
  SkBitmap image;
  UT_hash_handle hh;
};

NAME_ENTRY* gImagesByName = nullptr;
ID_ENTRY* gImagesById = nullptr;
KEY_ENTRY* gImagesByKey = nullptr;

const SkBitmap* FallbackImage(CImageFallback* fallback) {
  return fallback != nullptr ? fallback->Get() : nullptr;
}

// Whether the insertion just made took; a failed one frees the entry.
template <typename ENTRY>
bool Added(ENTRY* entry, bool failed) {
  if (!failed) return true;
  delete entry;
  return false;
}

bool DecodeBytes(const void* data, size_t size, SkBitmap* bitmap) {
  if (data == nullptr || size == 0) return false;
  SkMemoryStream stream(data, size, /*copyData=*/false);
  return DecodeImageStream(&stream, bitmap);
}

// The first raw section of the firmware file `file` in any firmware volume; the caller frees it.
void* ReadRawSectionFromVolumes(const EFI_GUID& file, UINTN* size) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  EFI_STATUS status = gBootServices->locate_handle_buffer(ByProtocol, &kFirmwareVolume2ProtocolGuid,
                                                          nullptr, &count, &handles);
  if (EFI_ERROR(status)) return nullptr;
  void* data = nullptr;
  for (UINTN i = 0; i < count && data == nullptr; ++i) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
    status = gBootServices->handle_protocol(handles[i], &kFirmwareVolume2ProtocolGuid,
                                            reinterpret_cast<void**>(&volume));
    if (EFI_ERROR(status) || volume == nullptr) continue;
    uint32_t authentication = 0;
    void* buffer = nullptr;
    *size = 0;
    status =
        volume->read_section(volume, &file, EFI_SECTION_RAW, 0, &buffer, size, &authentication);
    if (EFI_ERROR(status)) {
      FreePoolBuffer(buffer);
      continue;
    }
    data = buffer;
  }
  gBootServices->free_pool(handles);
  return data;
}

}  // namespace

const SkBitmap* CImageFallback::Get() {
  if (!tried_) {
    tried_ = true;
    LoadImageFromFile(file_name_, &image_);
  }
  return image_.isNull() ? nullptr : &image_;
}

CImageFallback* GetDefaultImage() {
  static CImageFallback* holder = new CImageFallback(kDefaultImageName);
  return holder;
}

bool DecodeImageStream(SkStream* stream, SkBitmap* bitmap) {
  bitmap->reset();
  std::unique_ptr<SkStream> owned(stream->duplicate());
  if (owned == nullptr) return false;
  std::unique_ptr<CImageDecoder> decoder = ImageDecoderSelect(owned.get());
  return decoder != nullptr && decoder->Decode(std::move(owned), bitmap);
}

bool LoadImageFromFile(const char* name, SkBitmap* bitmap) {
  bitmap->reset();
  std::unique_ptr<SkFILEStream> stream = SkFILEStream::Make(name);
  if (stream == nullptr) return false;
  std::unique_ptr<CImageDecoder> decoder = ImageDecoderSelect(stream.get());
  return decoder != nullptr && decoder->Decode(std::move(stream), bitmap);
}

bool LoadImageFromFirmwareVolume(const EFI_GUID& file, SkBitmap* bitmap) {
  bitmap->reset();
  UINTN size = 0;
  PoolPtr<void> data(ReadRawSectionFromVolumes(file, &size));
  // The section is freed whether or not it decoded.
  return data != nullptr && DecodeBytes(data.get(), size, bitmap);
}

bool LoadImageFromProvider(const EFI_GUID& image_set, uint16_t id, SkBitmap* bitmap) {
  bitmap->reset();
  IMAGE_PROVIDER_PROTOCOL* provider = nullptr;
  EFI_STATUS status = gBootServices->locate_protocol(&kImageProviderProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&provider));
  if (EFI_ERROR(status) || provider == nullptr) return false;
  const void* data = nullptr;
  UINTN size = 0;
  if (id >= kFirstSeriesId && id < kSecondSeriesId) {
    status = provider->get_series_image(provider, &image_set, id, kSeriesKind,
                                        static_cast<int32_t>(id) - kFirstSeriesBase, &data, &size);
  } else if (id >= kSecondSeriesId && id <= kLastSeriesId) {
    status = provider->get_series_image(provider, &image_set, id, kSeriesKind,
                                        static_cast<int32_t>(id) - kSecondSeriesId, &data, &size);
  } else {
    status = provider->get_image(provider, &image_set, id, &data, &size);
  }
  if (EFI_ERROR(status)) return false;
  // The provider keeps its data.
  return DecodeBytes(data, size, bitmap);
}

const SkBitmap* GetImageByFileName(CImageFallback* fallback, const char* file_name) {
  if (file_name == nullptr) return FallbackImage(fallback);
  const size_t length = strnlen(file_name, kMaxImageNameLength + 1);
  if (length > kMaxImageNameLength) return FallbackImage(fallback);
  NAME_ENTRY* entry = nullptr;
  HASH_FIND(hh, gImagesByName, file_name, length, entry);
  if (entry != nullptr) return &entry->image;
  SkBitmap image;
  if (!LoadImageFromFile(file_name, &image)) return FallbackImage(fallback);
  entry = new (std::nothrow) NAME_ENTRY();
  if (entry == nullptr) return FallbackImage(fallback);
  std::memcpy(entry->name, file_name, length);
  entry->image = image;
  gHashInsertFailed = false;
  HASH_ADD(hh, gImagesByName, name, length, entry);
  return Added(entry, gHashInsertFailed) ? &entry->image : FallbackImage(fallback);
}

const SkBitmap* GetImageById(CImageFallback* fallback, const EFI_GUID& image_set, uint16_t id) {
  if (id == 0) {
    KEY_ENTRY* entry = nullptr;
    HASH_FIND(hh, gImagesByKey, &image_set, sizeof(EFI_GUID), entry);
    if (entry != nullptr) return &entry->image;
    SkBitmap image;
    if (!LoadImageFromFirmwareVolume(image_set, &image)) return FallbackImage(fallback);
    entry = new (std::nothrow) KEY_ENTRY();
    if (entry == nullptr) return FallbackImage(fallback);
    entry->key = image_set;
    entry->image = image;
    gHashInsertFailed = false;
    HASH_ADD(hh, gImagesByKey, key, sizeof(EFI_GUID), entry);
    return Added(entry, gHashInsertFailed) ? &entry->image : FallbackImage(fallback);
  }
  const uint32_t key = id;
  ID_ENTRY* entry = nullptr;
  HASH_FIND(hh, gImagesById, &key, sizeof(key), entry);
  if (entry != nullptr) return &entry->image;
  SkBitmap image;
  if (!LoadImageFromProvider(image_set, id, &image)) return FallbackImage(fallback);
  entry = new (std::nothrow) ID_ENTRY();
  if (entry == nullptr) return FallbackImage(fallback);
  entry->id = key;
  entry->image = image;
  gHashInsertFailed = false;
  HASH_ADD(hh, gImagesById, id, sizeof(key), entry);
  return Added(entry, gHashInsertFailed) ? &entry->image : FallbackImage(fallback);
}

const SkBitmap* GetCachedImage(const EFI_GUID& image_set, uint16_t id) {
  return GetImageById(GetDefaultImage(), image_set, id);
}

const SkBitmap* SetImageFromPixels(CImageFallback* fallback, const void* pixels, size_t size,
                                   int32_t width, int32_t height, const EFI_GUID& key) {
  if (pixels == nullptr || size == 0 || width <= 0 || height <= 0) return FallbackImage(fallback);
  const uint64_t pixel_count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixel_count > kMaxDecodedPixels) return FallbackImage(fallback);
  SkBitmap image;
  if (!image.tryAllocPixels(SkImageInfo::MakeN32Premul(width, height))) {
    return FallbackImage(fallback);
  }
  image.eraseColor(SK_ColorTRANSPARENT);
  // Rows of width x 4 bytes; never more than the picture holds, never more than given.
  const size_t capacity = static_cast<size_t>(pixel_count) * kPixelBytes;
  const size_t copied = size < capacity ? size : capacity;
  const size_t row_bytes = static_cast<size_t>(width) * kPixelBytes;
  const uint8_t* source = static_cast<const uint8_t*>(pixels);
  for (size_t offset = 0; offset < copied; offset += row_bytes) {
    const size_t row = offset / row_bytes;
    const size_t count = copied - offset < row_bytes ? copied - offset : row_bytes;
    std::memcpy(image.getAddr(0, static_cast<int>(row)), source + offset, count);
  }

  KEY_ENTRY* entry = nullptr;
  HASH_FIND(hh, gImagesByKey, &key, sizeof(EFI_GUID), entry);
  if (entry != nullptr) {
    // Views that show the old picture keep its pixels until they let go.
    entry->image = image;
    return &entry->image;
  }
  entry = new (std::nothrow) KEY_ENTRY();
  if (entry == nullptr) return FallbackImage(fallback);
  entry->key = key;
  entry->image = image;
  gHashInsertFailed = false;
  HASH_ADD(hh, gImagesByKey, key, sizeof(EFI_GUID), entry);
  return Added(entry, gHashInsertFailed) ? &entry->image : FallbackImage(fallback);
}

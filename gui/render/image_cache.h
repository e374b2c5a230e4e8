// The image caches: every picture a view shows is decoded once into a 32-bit bitmap and kept for
// the rest of the run, in one of three tables: by file name, by image id (the id alone, whatever
// its image set), and by a 16-byte key (a firmware file's GUID, or the name of a picture made in
// memory). A lookup that cannot load its picture gives the fallback's, normally the default image
// "file://invalid.png", so a missing picture shows as such; when that is missing too the result
// is null, and callers must accept that.
//
// The tables own their bitmaps. A view that shows one shares its pixels, so a picture made in
// memory and replaced under the same key stays alive until the last view lets go of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "include/core/SkBitmap.h"
#include "uefi/base.h"

class SkStream;

inline constexpr char kDefaultImageName[] = "file://invalid.png";
// Longest file name the file-name table keeps; longer names give the fallback.
inline constexpr size_t kMaxImageNameLength = 255;

// The picture that stands in for one that cannot be loaded, loaded once on first need.
class CImageFallback {
 public:
  explicit CImageFallback(const char* file_name) : file_name_(file_name) {}
  // Null when the picture cannot be loaded.
  const SkBitmap* Get();

 private:
  const char* file_name_;
  SkBitmap image_;
  bool tried_ = false;
};

// The holder of "file://invalid.png".
CImageFallback* GetDefaultImage();

// By file name ("file://..." on the volumes, or a built-in file); loaded and cached on the first
// request, the fallback's picture (nothing cached) when it cannot be loaded.
const SkBitmap* GetImageByFileName(CImageFallback* fallback, const char* file_name);
// Id other than 0: the image set's picture through the board's image provider, cached by id.
// Id 0: the raw section of the firmware file named `image_set`, cached by that GUID.
const SkBitmap* GetImageById(CImageFallback* fallback, const EFI_GUID& image_set, uint16_t id);
// GetImageById with the default holder: what a widget draws by image set and id.
const SkBitmap* GetCachedImage(const EFI_GUID& image_set, uint16_t id);
// A picture of width x height 32-bit pixels copied from `pixels` (at most width x height x 4 of
// its `size` bytes), kept under `key` in place of an earlier one.
const SkBitmap* SetImageFromPixels(CImageFallback* fallback, const void* pixels, size_t size,
                                   int32_t width, int32_t height, const EFI_GUID& key);

// The loaders behind the lookups; each gives false and leaves `bitmap` empty when it fails.
bool LoadImageFromFile(const char* name, SkBitmap* bitmap);
bool LoadImageFromFirmwareVolume(const EFI_GUID& file, SkBitmap* bitmap);
bool LoadImageFromProvider(const EFI_GUID& image_set, uint16_t id, SkBitmap* bitmap);
// Decodes an encoded picture held in a stream, by the decoder that its first bytes choose.
bool DecodeImageStream(SkStream* stream, SkBitmap* bitmap);

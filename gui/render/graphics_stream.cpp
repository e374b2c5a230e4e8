#include "gui/render/graphics_stream.h"

#include <cstring>
#include <limits>
#include <string>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "gui/render/built_in_files.h"
#include "uefi/loaded_image.h"

namespace {

constexpr char kVolumePrefix[] = "file://";
constexpr size_t kVolumePrefixLength = sizeof(kVolumePrefix) - 1;
constexpr char kRootSeparator[] = ":\\";
// The largest file a stream can hold: its size and position are 32-bit.
constexpr uint64_t kMaxStreamSize = std::numeric_limits<uint32_t>::max();

bool HasVolumePrefix(const char* name) {
  for (size_t i = 0; i < kVolumePrefixLength; ++i) {
    const char c = name[i];
    if (c == 0) return false;
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kVolumePrefix[i]) return false;
  }
  return true;
}

std::string VolumePath(size_t index, const char* below_root) {
  return "fs" + std::to_string(index) + kRootSeparator + below_root;
}

// "fs" (any case), digits, ":\" and at least one character more: the length up to the path below
// the root, else 0.
size_t NamedVolumePrefix(const char* path) {
  if ((path[0] != 'f' && path[0] != 'F') || (path[1] != 's' && path[1] != 'S')) return 0;
  size_t i = 2;
  while (path[i] >= '0' && path[i] <= '9') ++i;
  if (i == 2 || path[i] != ':' || path[i + 1] != '\\' || path[i + 2] == 0) return 0;
  return i + 2;
}

// The index of the driver's own volume in `volumes`, or -1.
int64_t OwnVolumeIndex(const std::vector<EFI_HANDLE>& volumes) {
  if (gImageHandle == nullptr) return -1;
  EFI_LOADED_IMAGE_PROTOCOL* image = nullptr;
  EFI_STATUS status = gBootServices->handle_protocol(gImageHandle, &kLoadedImageProtocolGuid,
                                                     reinterpret_cast<void**>(&image));
  if (EFI_ERROR(status) || image == nullptr) return -1;
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (volumes[i] == image->device_handle) return static_cast<int64_t>(i);
  }
  return -1;
}

VOLUME_FILE* OpenOnVolumes(const char* path, uint64_t mode) {
  const std::vector<EFI_HANDLE> volumes = ListFileSystemVolumes();
  const int64_t own = OwnVolumeIndex(volumes);
  if (own >= 0) {
    if (VOLUME_FILE* file = OpenVolumePath(VolumePath(own, path).c_str(), mode)) return file;
  }
  const size_t named = NamedVolumePrefix(path);
  if (named != 0) {
    if (VOLUME_FILE* file = OpenVolumePath(path, mode)) return file;
  }
  const char* below_root = path + named;
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (static_cast<int64_t>(i) == own) continue;
    if (VOLUME_FILE* file = OpenVolumePath(VolumePath(i, below_root).c_str(), mode)) return file;
  }
  return nullptr;
}

GRAPHICS_STREAM* NewStream() {
  return static_cast<GRAPHICS_STREAM*>(AllocZeroedBuffer(sizeof(GRAPHICS_STREAM)));
}

}  // namespace

GRAPHICS_STREAM* OpenGraphicsStream(const char* name, uint16_t mode) {
  if (name == nullptr) return nullptr;
  if (HasVolumePrefix(name)) {
    const char* path = name + kVolumePrefixLength;
    if (std::strlen(path) > kMaxVolumePathLength) return nullptr;
    uint64_t file_mode = 0;
    if ((mode & kGraphicsStreamRead) != 0) file_mode |= EFI_FILE_MODE_READ;
    if ((mode & kGraphicsStreamWrite) != 0) file_mode |= EFI_FILE_MODE_WRITE;
    VOLUME_FILE* file = OpenOnVolumes(path, file_mode);
    if (file == nullptr) return nullptr;
    const uint64_t size = GetVolumeFileSize(file);
    GRAPHICS_STREAM* stream = size <= kMaxStreamSize ? NewStream() : nullptr;
    if (stream == nullptr) {
      CloseVolumeFile(file);
      return nullptr;
    }
    *stream = {nullptr, 0, mode, static_cast<uint32_t>(size), kGraphicsStreamFile, file};
    return stream;
  }
  const BUILT_IN_FILE* built_in = FindBuiltInFile(name);
  if (built_in == nullptr || built_in->size > kMaxStreamSize) return nullptr;
  GRAPHICS_STREAM* stream = NewStream();
  if (stream == nullptr) return nullptr;
  *stream = {built_in->data,        0,      mode, static_cast<uint32_t>(built_in->size),
             kGraphicsStreamMemory, nullptr};
  return stream;
}

GRAPHICS_STREAM* OpenGraphicsStreamForRead(const char* name) {
  return OpenGraphicsStream(name, kGraphicsStreamRead);
}

uint32_t ReadGraphicsStream(GRAPHICS_STREAM* stream, void* buffer, uint32_t count) {
  if (stream == nullptr || buffer == nullptr || count == 0) return 0;
  if (count > stream->size || stream->position > stream->size - count) return 0;
  if (stream->kind == kGraphicsStreamMemory) {
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return count;
  }
  UINTN read = count;
  const EFI_STATUS status = ReadVolumeFile(stream->volume_file, buffer, &read);
  // A short read is a failure: the caller asked for whole records.
  if (EFI_ERROR(status) || read != count) return 0;
  stream->position += count;
  return count;
}

EFI_STATUS SeekGraphicsStream(GRAPHICS_STREAM* stream, int64_t offset, uint32_t mode) {
  if (stream == nullptr) return EFI_INVALID_PARAMETER;
  int64_t target = 0;
  switch (mode) {
    case kSeekFromStart:
      target = offset;
      break;
    case kSeekFromCurrent:
      target = static_cast<int64_t>(stream->position) + offset;
      break;
    case kSeekFromEnd:
      target = static_cast<int64_t>(stream->size) + offset;
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }
  if (offset > static_cast<int64_t>(kMaxStreamSize) ||
      offset < -static_cast<int64_t>(kMaxStreamSize) || target < 0 ||
      target > static_cast<int64_t>(stream->size)) {
    return EFI_INVALID_PARAMETER;
  }
  if (stream->kind == kGraphicsStreamFile) {
    const EFI_STATUS status = SeekVolumeFile(stream->volume_file, target, kSeekFromStart);
    if (EFI_ERROR(status)) return status;
  }
  stream->position = static_cast<uint32_t>(target);
  return EFI_SUCCESS;
}

void CloseGraphicsStream(GRAPHICS_STREAM* stream) {
  if (stream == nullptr) return;
  if (stream->kind == kGraphicsStreamFile) CloseVolumeFile(stream->volume_file);
  FreePoolBuffer(stream);
}

#include "gui/render/volume_file.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"

namespace {

constexpr char16_t kSpace = u' ';
constexpr char kUnderscore = '_';
constexpr char kVolumeSeparator = ':';
constexpr CHAR16 kRootPath[] = u"\\";

struct VOLUME_ENTRY {
  EFI_HANDLE handle;
  PoolPtr<EFI_FILE_SYSTEM_INFO> info;
  UINTN info_size;
};

bool IsIntact(const VOLUME_FILE* file) {
  return file != nullptr && file->head_signature == kVolumeFileHeadSignature &&
         file->tail_signature == kVolumeFileTailSignature;
}

// Reads an information record of `type` into a new buffer of its own size.
template <typename T>
PoolPtr<T> ReadInfo(EFI_FILE_PROTOCOL* file, const EFI_GUID& type, UINTN* size) {
  *size = 0;
  EFI_STATUS status = file->get_info(file, &type, size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || *size < sizeof(T)) return nullptr;
  PoolPtr<T> info = AllocateZeroedPool<T>(*size);
  if (!info) return nullptr;
  status = file->get_info(file, &type, size, info.get());
  if (EFI_ERROR(status) || *size < sizeof(T)) return nullptr;
  return info;
}

EFI_FILE_PROTOCOL* OpenRoot(EFI_HANDLE volume) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system = nullptr;
  EFI_STATUS status = gBootServices->handle_protocol(volume, &kSimpleFileSystemProtocolGuid,
                                                     reinterpret_cast<void**>(&file_system));
  if (EFI_ERROR(status) || file_system == nullptr) return nullptr;
  EFI_FILE_PROTOCOL* root = nullptr;
  status = file_system->open_volume(file_system, &root);
  return EFI_ERROR(status) ? nullptr : root;
}

std::vector<VOLUME_ENTRY> ReadVolumeList() {
  std::vector<VOLUME_ENTRY> volumes;
  for (EFI_HANDLE handle : ListFileSystemVolumes()) {
    VOLUME_ENTRY entry = {handle, nullptr, 0};
    if (EFI_FILE_PROTOCOL* root = OpenRoot(handle)) {
      entry.info = ReadInfo<EFI_FILE_SYSTEM_INFO>(root, kFileSystemInfoGuid, &entry.info_size);
      root->close(root);
    }
    volumes.push_back(std::move(entry));
  }
  return volumes;
}

// Whether the volume name equals the label: character by character, an underscore also matching
// a space, never reading past the label's record.
bool NameMatchesLabel(const char* name, size_t name_length, const VOLUME_ENTRY& volume) {
  if (!volume.info) return false;
  const size_t label_offset = offsetof(EFI_FILE_SYSTEM_INFO, volume_label);
  const size_t label_capacity = (volume.info_size - label_offset) / sizeof(CHAR16);
  const CHAR16* label = volume.info->volume_label;
  if (name_length >= label_capacity) return false;
  for (size_t i = 0; i < name_length; ++i) {
    const char16_t wanted = static_cast<unsigned char>(name[i]);
    if (label[i] == wanted) continue;
    if (name[i] == kUnderscore && label[i] == kSpace) continue;
    return false;
  }
  return label[name_length] == 0;
}

// The first decimal number in the name, or -1.
int64_t IndexInName(const char* name, size_t name_length) {
  constexpr int64_t kMaxIndex = 1 << 20;
  size_t i = 0;
  while (i < name_length && (name[i] < '0' || name[i] > '9')) ++i;
  if (i == name_length) return -1;
  int64_t index = 0;
  for (; i < name_length && name[i] >= '0' && name[i] <= '9'; ++i) {
    index = index * 10 + (name[i] - '0');
    if (index > kMaxIndex) return -1;
  }
  return index;
}

}  // namespace

std::vector<EFI_HANDLE> ListFileSystemVolumes() {
  std::vector<EFI_HANDLE> handles;
  UINTN count = 0;
  EFI_HANDLE* buffer = nullptr;
  EFI_STATUS status = gBootServices->locate_handle_buffer(
      ByProtocol, &kSimpleFileSystemProtocolGuid, nullptr, &count, &buffer);
  if (EFI_ERROR(status)) return handles;
  handles.assign(buffer, buffer + count);
  gBootServices->free_pool(buffer);
  return handles;
}

VOLUME_FILE* OpenVolumePath(const char* path, uint64_t mode) {
  if (path == nullptr) return nullptr;
  std::vector<VOLUME_ENTRY> volumes = ReadVolumeList();
  const char* separator = std::strchr(path, kVolumeSeparator);
  if (separator == nullptr) return nullptr;
  const size_t name_length = static_cast<size_t>(separator - path);

  const VOLUME_ENTRY* volume = nullptr;
  for (const VOLUME_ENTRY& entry : volumes) {
    if (NameMatchesLabel(path, name_length, entry)) {
      volume = &entry;
      break;
    }
  }
  if (volume == nullptr) {
    const int64_t index = IndexInName(path, name_length);
    if (index < 0 || static_cast<size_t>(index) >= volumes.size()) return nullptr;
    volume = &volumes[static_cast<size_t>(index)];
  }

  // The file name below the root, widened character by character.
  const char* rest = separator + 1;
  std::u16string name;
  for (const char* c = rest; *c != 0; ++c) name.push_back(static_cast<unsigned char>(*c));
  if (name.empty()) name = kRootPath;

  EFI_FILE_PROTOCOL* root = OpenRoot(volume->handle);
  if (root == nullptr) return nullptr;
  EFI_FILE_PROTOCOL* opened = nullptr;
  EFI_STATUS status = root->open(root, &opened, name.c_str(), mode, 0);
  root->close(root);
  if (EFI_ERROR(status) || opened == nullptr) return nullptr;

  UINTN info_size = 0;
  PoolPtr<EFI_FILE_INFO> file_info = ReadInfo<EFI_FILE_INFO>(opened, kFileInfoGuid, &info_size);
  VOLUME_FILE* file = static_cast<VOLUME_FILE*>(AllocZeroedBuffer(sizeof(VOLUME_FILE)));
  PoolPtr<EFI_FILE_SYSTEM_INFO> system_info;
  if (volume->info) {
    system_info = AllocatePool<EFI_FILE_SYSTEM_INFO>(volume->info_size);
    if (system_info) std::memcpy(system_info.get(), volume->info.get(), volume->info_size);
  }
  if (!file_info || file == nullptr || !system_info) {
    FreePoolBuffer(file);
    opened->close(opened);
    return nullptr;
  }
  file->head_signature = kVolumeFileHeadSignature;
  file->file = opened;
  file->volume = volume->handle;
  file->position = 0;
  file->size = file_info->file_size;
  file->system_info = system_info.release();
  file->file_info = file_info.release();
  file->tail_signature = kVolumeFileTailSignature;
  return file;
}

EFI_STATUS ReadVolumeFile(VOLUME_FILE* file, void* buffer, UINTN* count) {
  if (!IsIntact(file) || count == nullptr) return EFI_INVALID_PARAMETER;
  if (*count > file->size || file->position > file->size - *count) return EFI_END_OF_FILE;
  const EFI_STATUS status = file->file->read(file->file, count, buffer);
  file->position += *count;
  return status;
}

EFI_STATUS SeekVolumeFile(VOLUME_FILE* file, int64_t value, uint32_t mode) {
  if (!IsIntact(file)) return EFI_INVALID_PARAMETER;
  uint64_t target = 0;
  switch (mode) {
    case kSeekFromStart:
      if (value < 0) return EFI_NOT_FOUND;
      target = static_cast<uint64_t>(value);
      break;
    case kSeekFromCurrent:
      if (value < 0 && static_cast<uint64_t>(-(value + 1)) >= file->position) return EFI_NOT_FOUND;
      target = file->position + static_cast<uint64_t>(value);
      if (value > 0 && target < file->position) return EFI_NOT_FOUND;
      break;
    case kSeekFromEnd:
      if (value != 0) return EFI_UNSUPPORTED;
      target = file->size;
      break;
    default:
      return EFI_NOT_FOUND;
  }
  if (target > file->size) return EFI_NOT_FOUND;
  const EFI_STATUS status = file->file->set_position(file->file, target);
  if (EFI_ERROR(status)) return status;
  file->position = target;
  return EFI_SUCCESS;
}

uint64_t GetVolumeFileSize(const VOLUME_FILE* file) { return IsIntact(file) ? file->size : 0; }

EFI_STATUS CloseVolumeFile(VOLUME_FILE* file) {
  if (!IsIntact(file)) return EFI_INVALID_PARAMETER;
  FreePoolBuffer(file->system_info);
  FreePoolBuffer(file->file_info);
  file->file->close(file->file);
  file->head_signature = 0;
  file->tail_signature = 0;
  FreePoolBuffer(file);
  return EFI_SUCCESS;
}

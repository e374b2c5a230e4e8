#include "frontend/tools/volume_list.h"

#include <cstring>

#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "uefi/device_path.h"

VOLUME_LIST gVolumeList = {};

namespace {

constexpr UINTN kNameCharacters = 100;
constexpr UINTN kSystemInfoBytes = 66;
constexpr UINTN kFileInfoBytes = 288;
constexpr unsigned kMebibyteShift = 20;
constexpr CHAR16 kPathSeparator = u'\\';
constexpr CHAR16 kVolumeSeparator = u':';
constexpr uint64_t kOpenRead = EFI_FILE_MODE_READ;

CHAR16* Format(const CHAR16* format, UINTN number, const CHAR16* text = nullptr,
               uint64_t size = 0) {
  auto* buffer = static_cast<CHAR16*>(AllocZeroedBuffer(kNameCharacters * sizeof(CHAR16)));
  if (buffer == nullptr) return nullptr;
  if (text != nullptr) {
    SPrintWide(buffer, kNameCharacters, format, number, text, size);
  } else {
    SPrintWide(buffer, kNameCharacters, format, number, size);
  }
  return buffer;
}

// A volume is on USB when its path reaches a USB node before any other messaging node; a CD-ROM
// behind it is not counted.
bool IsUsbVolume(EFI_HANDLE handle) {
  void* interface = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid, &interface))) {
    return false;
  }
  const auto* path = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(interface);
  const UINTN size = MeasureDevicePath(path);
  const auto* bytes = reinterpret_cast<const uint8_t*>(path);
  bool usb = false;
  for (UINTN at = 0; at + kDevicePathNodeHeaderSize <= size;) {
    EFI_DEVICE_PATH_PROTOCOL node;
    std::memcpy(&node, bytes + at, sizeof(node));
    const UINTN length = node.length[0] | (node.length[1] << 8);
    if (node.type == END_DEVICE_PATH_TYPE || length < kDevicePathNodeHeaderSize) break;
    if (node.type == MESSAGING_DEVICE_PATH) {
      if (node.sub_type != MSG_USB_DP) break;
      usb = true;
    }
    if (node.type == MEDIA_DEVICE_PATH && node.sub_type == MEDIA_CDROM_DP) return false;
    at += length;
  }
  return usb;
}

// The volume's size in bytes from its file-system information; false when it cannot be read.
bool ReadVolumeSize(EFI_HANDLE handle, uint64_t* size) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* system = nullptr;
  if (EFI_ERROR(gBootServices->open_protocol(handle, &kSimpleFileSystemProtocolGuid,
                                             reinterpret_cast<void**>(&system), gImageHandle,
                                             nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL))) {
    return false;
  }
  EFI_FILE_PROTOCOL* root = nullptr;
  bool read = false;
  if (!EFI_ERROR(system->open_volume(system, &root))) {
    alignas(uint64_t) uint8_t info[kSystemInfoBytes] = {};
    UINTN info_size = sizeof(info);
    if (!EFI_ERROR(root->get_info(root, &kFileSystemInfoGuid, &info_size, info))) {
      std::memcpy(size, info + offsetof(EFI_FILE_SYSTEM_INFO, volume_size), sizeof(*size));
      read = true;
    }
    root->close(root);
  }
  gBootServices->close_protocol(handle, &kSimpleFileSystemProtocolGuid, gImageHandle, nullptr);
  return read;
}

template <typename T>
T* NewArray(UINTN count) {
  return static_cast<T*>(AllocZeroedBuffer((count != 0 ? count : 1) * sizeof(T)));
}

void FreeStrings(CHAR16*** strings, UINTN count) {
  if (*strings == nullptr) return;
  for (UINTN i = 0; i < count; ++i) FreeAndNull(&(*strings)[i]);
  FreeAndNull(strings);
}

EFI_FILE_PROTOCOL* OpenRoot(const VOLUME_LIST* list, UINTN index) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* system = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(list->handles[index], &kSimpleFileSystemProtocolGuid,
                                               reinterpret_cast<void**>(&system)))) {
    return nullptr;
  }
  EFI_FILE_PROTOCOL* root = nullptr;
  return EFI_ERROR(system->open_volume(system, &root)) ? nullptr : root;
}

bool Contains(const CHAR16* text, const CHAR16* pattern) {
  return pattern != nullptr && FindSubstring(text, pattern) != nullptr;
}

// Reads the file's information into *info (grown when too small); its size in bytes, 0 on error.
UINTN ReadInfo(EFI_FILE_PROTOCOL* file, PoolPtr<uint8_t>* info, UINTN* capacity) {
  UINTN size = *capacity;
  EFI_STATUS status = file->get_info(file, &kFileInfoGuid, &size, info->get());
  if (status == EFI_BUFFER_TOO_SMALL) {
    info->reset(static_cast<uint8_t*>(AllocZeroedBuffer(size)));
    if (*info == nullptr) return 0;
    *capacity = size;
    status = file->get_info(file, &kFileInfoGuid, &size, info->get());
  }
  return EFI_ERROR(status) || size < sizeof(EFI_FILE_INFO) ? 0 : size;
}

bool AppendEntry(DIRECTORY_LISTING* listing, const EFI_FILE_INFO& info, const CHAR16* name,
                 bool folder) {
  const UINTN count = listing->entry_count;
  auto grow = [count](auto** array) {
    using T = std::remove_reference_t<decltype(**array)>;
    T* grown = static_cast<T*>(AllocZeroedBuffer((count + 1) * sizeof(T)));
    if (grown == nullptr) return false;
    if (*array != nullptr) {
      std::memcpy(grown, *array, count * sizeof(T));
      FreePoolBuffer(*array);
    }
    *array = grown;
    return true;
  };
  if (!grow(&listing->names) || !grow(&listing->folder_flags) || !grow(&listing->sizes) ||
      !grow(&listing->times)) {
    return false;
  }
  listing->names[count] = DuplicateString(name);
  if (listing->names[count] == nullptr) return false;
  listing->folder_flags[count] = folder ? 1 : 0;
  listing->sizes[count] = folder ? 0 : info.file_size;
  listing->times[count] = info.modification_time;
  listing->entry_count = count + 1;
  return true;
}

}  // namespace

bool EnumerateVolumes(VOLUME_LIST* list) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kSimpleFileSystemProtocolGuid,
                                                    nullptr, &count, &handles)) ||
      count == 0) {
    return false;
  }
  const PoolPtr<EFI_HANDLE> found(handles);
  list->handles = NewArray<EFI_HANDLE>(count);
  list->usb_marks = NewArray<uint8_t>(count);
  list->names = NewArray<CHAR16*>(count);
  list->labels = NewArray<CHAR16*>(count);
  list->usb_index_map = NewArray<UINTN>(count);
  list->usb_names = NewArray<CHAR16*>(count);
  list->usb_labels = NewArray<CHAR16*>(count);
  if (list->handles == nullptr || list->usb_marks == nullptr || list->names == nullptr ||
      list->labels == nullptr || list->usb_index_map == nullptr || list->usb_names == nullptr ||
      list->usb_labels == nullptr) {
    return false;
  }
  std::memcpy(list->handles, handles, count * sizeof(EFI_HANDLE));
  list->volume_count = count;
  for (UINTN n = 0; n < count; ++n) {
    list->usb_marks[n] = IsUsbVolume(handles[n]) ? 1 : 0;
    list->names[n] = Format(u"fs%d:\\", n);
    uint64_t size = 0;
    const bool sized = ReadVolumeSize(handles[n], &size);
    list->labels[n] = sized ? Format(u"fs%d:\\ [%ld MB]", n, nullptr, size >> kMebibyteShift)
                            : DuplicateString(list->names[n]);
    if (list->usb_marks[n] == 0) continue;
    const UINTN usb = list->usb_count++;
    list->usb_index_map[usb] = n;
    list->usb_names[usb] = DuplicateString(list->names[n]);
    list->usb_labels[usb] = sized
                                ? Format(u"fs%d:\\ [%s %ld MB]", n, u"USB", size >> kMebibyteShift)
                                : DuplicateString(list->names[n]);
  }
  return true;
}

EFI_STATUS BuildVolumeList() {
  FreeVolumeList();
  if (!EnumerateVolumes(&gVolumeList)) {
    FreeVolumeList();
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

void FreeVolumeList() {
  VOLUME_LIST& list = gVolumeList;
  FreeStrings(&list.names, list.volume_count);
  FreeStrings(&list.labels, list.volume_count);
  FreeStrings(&list.usb_names, list.volume_count);
  FreeStrings(&list.usb_labels, list.volume_count);
  FreeAndNull(&list.usb_index_map);
  FreeAndNull(&list.usb_marks);
  FreeAndNull(&list.handles);
  list.volume_count = 0;
  list.usb_count = 0;
}

UINTN ParseVolumeIndex(const CHAR16* name) {
  if (name == nullptr) return ~UINTN{0};
  UINTN end = 0;
  while (name[end] != 0 && name[end] != kVolumeSeparator) ++end;
  UINTN start = 0;
  // "fs" on either side of the number, then blanks.
  for (CHAR16 c : {u'f', u's'}) {
    while (start < end && name[start] == c) ++start;
    while (end > start && name[end - 1] == c) --end;
  }
  while (start < end && name[start] == u' ') ++start;
  uint64_t value = 0;
  for (UINTN i = start; i < end && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    const unsigned digit = name[i] - u'0';
    if (value > (UINT64_MAX - digit) / 10) return ~UINTN{0};
    value = value * 10 + digit;
  }
  return static_cast<UINTN>(value);
}

EFI_FILE_PROTOCOL* OpenVolumeFile(const VOLUME_LIST* list, const CHAR16* name, uint64_t mode) {
  if (list == nullptr || list->volume_count == 0 || name == nullptr) return nullptr;
  const UINTN index = ParseVolumeIndex(name);
  if (index >= list->volume_count) return nullptr;
  const CHAR16* path = name;
  while (*path != 0 && *path != kPathSeparator) ++path;
  if (*path == 0) return nullptr;
  EFI_FILE_PROTOCOL* root = OpenRoot(list, index);
  if (root == nullptr) return nullptr;
  EFI_FILE_PROTOCOL* file = nullptr;
  if (EFI_ERROR(root->open(root, &file, path, mode, 0))) file = nullptr;
  if (file != nullptr && mode == kOpenRead) file->set_position(file, 0);
  root->close(root);
  return file;
}

void CloseVolumeFile(EFI_FILE_PROTOCOL* file) {
  if (file != nullptr) file->close(file);
}

UINTN ReadVolumeFile(EFI_FILE_PROTOCOL* file, uint8_t** buffer, UINTN info_size) {
  if (file == nullptr || buffer == nullptr) return 0;
  *buffer = nullptr;
  file->set_position(file, 0);
  UINTN capacity = info_size != 0 ? info_size : kFileInfoBytes;
  PoolPtr<uint8_t> info(static_cast<uint8_t*>(AllocZeroedBuffer(capacity)));
  if (info == nullptr || ReadInfo(file, &info, &capacity) == 0) return 0;
  EFI_FILE_INFO header;
  std::memcpy(&header, info.get(), sizeof(header));
  if (header.file_size == 0) return 0;
  PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(AllocatePoolBuffer(header.file_size)));
  if (bytes == nullptr) return 0;
  UINTN size = header.file_size;
  if (EFI_ERROR(file->read(file, &size, bytes.get())) || size == 0) return 0;
  *buffer = bytes.release();
  return size;
}

EFI_STATUS WriteVolumeFile(EFI_FILE_PROTOCOL* file, const void* buffer, UINTN* written,
                           UINTN size) {
  if (file == nullptr || buffer == nullptr || written == nullptr) return EFI_INVALID_PARAMETER;
  *written = 0;
  EFI_STATUS status = file->set_position(file, 0);
  if (EFI_ERROR(status)) return status;
  UINTN count = size;
  status = file->write(file, &count, buffer);
  *written = count;
  if (EFI_ERROR(status)) return status;
  if (count != size) return EFI_VOLUME_FULL;
  // A longer file that was there before keeps no tail.
  UINTN capacity = kFileInfoBytes;
  PoolPtr<uint8_t> info(static_cast<uint8_t*>(AllocZeroedBuffer(capacity)));
  if (info == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN info_size = ReadInfo(file, &info, &capacity);
  if (info_size == 0) return EFI_DEVICE_ERROR;
  EFI_FILE_INFO header;
  std::memcpy(&header, info.get(), sizeof(header));
  if (header.file_size == size) return file->flush != nullptr ? file->flush(file) : EFI_SUCCESS;
  header.file_size = size;
  std::memcpy(info.get(), &header, sizeof(header));
  status = file->set_info(file, &kFileInfoGuid, info_size, info.get());
  if (EFI_ERROR(status)) return status;
  return file->flush != nullptr ? file->flush(file) : EFI_SUCCESS;
}

DIRECTORY_LISTING* ListDirectory(const VOLUME_LIST* list, const CHAR16* folder,
                                 const CHAR16* first_pattern, const CHAR16* second_pattern) {
  EFI_FILE_PROTOCOL* directory = OpenVolumeFile(list, folder, kOpenRead);
  if (directory == nullptr) return nullptr;
  auto* listing = NewArray<DIRECTORY_LISTING>(1);
  UINTN capacity = kFileInfoBytes;
  PoolPtr<uint8_t> info(static_cast<uint8_t*>(AllocZeroedBuffer(capacity)));
  bool failed = listing == nullptr || info == nullptr;
  while (!failed) {
    UINTN size = capacity;
    EFI_STATUS status = directory->read(directory, &size, info.get());
    if (status == EFI_BUFFER_TOO_SMALL) {
      info.reset(static_cast<uint8_t*>(AllocZeroedBuffer(size)));
      if (info == nullptr) {
        failed = true;
        break;
      }
      capacity = size;
      status = directory->read(directory, &size, info.get());
    }
    if (EFI_ERROR(status) || size == 0) break;
    if (size < offsetof(EFI_FILE_INFO, file_name) + sizeof(CHAR16)) continue;
    EFI_FILE_INFO entry;
    std::memcpy(&entry, info.get(), sizeof(entry));
    // The name is the rest of the entry, terminated within it.
    auto* name = reinterpret_cast<CHAR16*>(info.get() + offsetof(EFI_FILE_INFO, file_name));
    name[(size - offsetof(EFI_FILE_INFO, file_name)) / sizeof(CHAR16) - 1] = 0;
    const bool is_folder = (entry.attribute & EFI_FILE_DIRECTORY) != 0;
    if (is_folder && CompareStringN(name, u".", 2) == 0) continue;
    if (!is_folder && !Contains(name, first_pattern) && !Contains(name, second_pattern)) continue;
    failed = !AppendEntry(listing, entry, name, is_folder);
  }
  directory->close(directory);
  if (failed) {
    FreeDirectoryListing(listing);
    return nullptr;
  }
  return listing;
}

void FreeDirectoryListing(DIRECTORY_LISTING* listing) {
  if (listing == nullptr) return;
  FreeStrings(&listing->names, listing->entry_count);
  FreeAndNull(&listing->folder_flags);
  FreeAndNull(&listing->sizes);
  FreeAndNull(&listing->times);
  FreePoolBuffer(listing);
}

void TrimCharacter(CHAR16* text, CHAR16 character) {
  if (text == nullptr) return;
  UINTN length = WideLength(text);
  while (length != 0 && text[length - 1] == character) text[--length] = 0;
  UINTN start = 0;
  while (start < length && text[start] == character) ++start;
  if (start != 0) std::memmove(text, text + start, (length - start + 1) * sizeof(CHAR16));
}

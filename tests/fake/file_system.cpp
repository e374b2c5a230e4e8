#include "tests/fake/file_system.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/violation.h"
#include "uefi/device_path.h"

struct FakeFileSystem::FILE_OBJECT {
  EFI_FILE_PROTOCOL protocol;  // first: the protocol's address is the object's
  FakeFileSystem* owner;
  std::u16string path;  // empty for the root folder
  bool folder;
  uint64_t mode;
  uint64_t position;  // for a folder: the next entry to read
};

namespace {

constexpr CHAR16 kSeparator = u'\\';

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

FakeFileSystem::FILE_OBJECT* ObjectOf(EFI_FILE_PROTOCOL* self) {
  return reinterpret_cast<FakeFileSystem::FILE_OBJECT*>(self);
}

std::u16string ParentOf(const std::u16string& path) {
  const size_t cut = path.rfind(kSeparator);
  return cut == std::u16string::npos ? u"" : path.substr(0, cut);
}

std::u16string LeafOf(const std::u16string& path) {
  const size_t cut = path.rfind(kSeparator);
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Joins `name` to the folder `base` as a FAT driver does: a leading backslash starts at the
// root, "." stays and ".." climbs; a trailing backslash is dropped.
std::optional<std::u16string> Resolve(const std::u16string& base, const std::u16string& name) {
  std::vector<std::u16string> parts;
  size_t at = 0;
  if (!name.empty() && name[0] == kSeparator) {
    at = 1;
  } else if (!base.empty()) {
    for (size_t start = 0;;) {
      const size_t end = base.find(kSeparator, start);
      parts.push_back(base.substr(start, end - start));
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
  }
  while (at <= name.size()) {
    size_t end = name.find(kSeparator, at);
    if (end == std::u16string::npos) end = name.size();
    const std::u16string part = name.substr(at, end - at);
    if (part == u"..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::u16string path;
  for (const std::u16string& part : parts) path += (path.empty() ? u"" : u"\\") + part;
  return path;
}

}  // namespace

FakeFileSystem::FakeFileSystem(EFI_BOOT_SERVICES* boot_services, std::u16string label)
    : boot_services_(boot_services), label_(std::move(label)) {
  protocol_.protocol = {EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION, &OpenVolume};
  protocol_.owner = this;
  boot_services_->install_protocol_interface(&handle_, &kSimpleFileSystemProtocolGuid,
                                             EFI_NATIVE_INTERFACE, &protocol_.protocol);
}

FakeFileSystem::~FakeFileSystem() {
  if (!open_.empty()) ReportViolation(Narrow(label_) + ": a file was left open");
  for (FILE_OBJECT* file : open_) delete file;
  // The stick leaves the machine with its handle.
  if (!device_path_.empty()) {
    boot_services_->uninstall_protocol_interface(handle_, &kDevicePathProtocolGuid,
                                                 device_path_.data());
  }
  boot_services_->uninstall_protocol_interface(handle_, &kSimpleFileSystemProtocolGuid,
                                               &protocol_.protocol);
}

std::vector<std::string>& FakeFileSystem::OpenLog() {
  static std::vector<std::string> log;
  return log;
}

void FakeFileSystem::AddFolder(const std::u16string& path) {
  if (path.empty() || folders_.count(path) != 0) return;
  AddFolder(ParentOf(path));
  folders_.insert(path);
  order_.push_back(path);
}

void FakeFileSystem::AddFile(const std::u16string& path, std::vector<uint8_t> bytes) {
  AddFolder(ParentOf(path));
  if (files_.count(path) == 0) order_.push_back(path);
  files_[path] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> FakeFileSystem::File(const std::u16string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

void FakeFileSystem::SetDevicePath(std::vector<uint8_t> path) {
  device_path_ = std::move(path);
  boot_services_->install_protocol_interface(&handle_, &kDevicePathProtocolGuid,
                                             EFI_NATIVE_INTERFACE, device_path_.data());
}

uint64_t FakeFileSystem::BytesStored() const {
  uint64_t total = 0;
  for (const auto& [path, bytes] : files_) total += bytes.size();
  return total;
}

std::vector<std::u16string> FakeFileSystem::EntriesOf(const std::u16string& folder) const {
  std::vector<std::u16string> entries;
  if (!folder.empty()) entries = {u".", u".."};
  for (const std::u16string& path : order_) {
    if (ParentOf(path) == folder) entries.push_back(path);
  }
  return entries;
}

FakeFileSystem::FILE_OBJECT* FakeFileSystem::NewFile(const std::u16string& path, bool folder,
                                                     uint64_t mode) {
  FILE_OBJECT* file =
      new FILE_OBJECT{{EFI_FILE_PROTOCOL_REVISION, &Open, &Close, &Delete, &Read, &Write,
                       &GetPosition, &SetPosition, &GetInfo, &SetInfo, &Flush},
                      this,
                      path,
                      folder,
                      mode,
                      0};
  open_.insert(file);
  return file;
}

EFI_STATUS EFIAPI FakeFileSystem::OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self,
                                             EFI_FILE_PROTOCOL** root) {
  FakeFileSystem& volume = OwnerOf<FakeFileSystem>(self);
  if (volume.pulled_out_) return EFI_NO_MEDIA;
  *root = &volume.NewFile(u"", true, EFI_FILE_MODE_READ)->protocol;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::Open(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened,
                                       const CHAR16* name, uint64_t mode, uint64_t attributes) {
  FILE_OBJECT* from = ObjectOf(self);
  FakeFileSystem& volume = *from->owner;
  const std::u16string asked(name);
  OpenLog().push_back(Narrow(volume.label_) + ":" + Narrow(asked));
  if (volume.pulled_out_) return EFI_NO_MEDIA;
  const std::optional<std::u16string> path = Resolve(from->folder ? from->path : u"", asked);
  if (!path) return EFI_NOT_FOUND;
  const bool writing = (mode & EFI_FILE_MODE_WRITE) != 0;
  if (writing && volume.read_only_) return EFI_WRITE_PROTECTED;
  const bool folder = path->empty() || volume.folders_.count(*path) != 0;
  if (!folder && volume.files_.count(*path) == 0) {
    if ((mode & EFI_FILE_MODE_CREATE) == 0) return EFI_NOT_FOUND;
    if (!ParentOf(*path).empty() && volume.folders_.count(ParentOf(*path)) == 0) {
      return EFI_NOT_FOUND;
    }
    volume.files_[*path] = {};
    volume.order_.push_back(*path);
  }
  *opened = &volume.NewFile(*path, folder, mode)->protocol;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::Delete(EFI_FILE_PROTOCOL* self) {
  FILE_OBJECT* file = ObjectOf(self);
  FakeFileSystem& volume = *file->owner;
  // A folder, the root or a file on a read-only volume stays; the handle is closed either way.
  const bool deletable = !file->folder && !volume.read_only_;
  if (deletable) {
    volume.files_.erase(file->path);
    volume.order_.erase(std::remove(volume.order_.begin(), volume.order_.end(), file->path),
                        volume.order_.end());
  }
  Close(self);
  return deletable ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
}

EFI_STATUS EFIAPI FakeFileSystem::Close(EFI_FILE_PROTOCOL* self) {
  FILE_OBJECT* file = ObjectOf(self);
  FakeFileSystem& volume = *file->owner;
  if (volume.open_.erase(file) == 0) {
    AbortOnViolation("EFI_FILE_PROTOCOL.Close: the file is not open");
  }
  delete file;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::Read(EFI_FILE_PROTOCOL* self, UINTN* size, void* buffer) {
  FILE_OBJECT* file = ObjectOf(self);
  FakeFileSystem& volume = *file->owner;
  if (volume.pulled_out_) return EFI_DEVICE_ERROR;
  if (file->folder) {
    const std::vector<std::u16string> entries = volume.EntriesOf(file->path);
    if (file->position >= entries.size()) {
      *size = 0;
      return EFI_SUCCESS;
    }
    const std::u16string& entry = entries[file->position];
    const bool dot = entry == u"." || entry == u"..";
    const bool folder = dot || volume.folders_.count(entry) != 0;
    const EFI_STATUS status =
        volume.EntryInfo(dot ? file->path : entry, LeafOf(entry), folder, size, buffer);
    if (status == EFI_SUCCESS) ++file->position;
    return status;
  }
  const std::vector<uint8_t>& bytes = volume.files_[file->path];
  const uint64_t left = file->position < bytes.size() ? bytes.size() - file->position : 0;
  if (*size > left) *size = left;
  if (*size != 0) std::memcpy(buffer, bytes.data() + file->position, *size);
  file->position += *size;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::Write(EFI_FILE_PROTOCOL* self, UINTN* size, const void* buffer) {
  FILE_OBJECT* file = ObjectOf(self);
  FakeFileSystem& volume = *file->owner;
  if (file->folder) return EFI_UNSUPPORTED;
  if (volume.pulled_out_) {
    *size = 0;
    return EFI_DEVICE_ERROR;
  }
  if ((file->mode & EFI_FILE_MODE_WRITE) == 0) return EFI_ACCESS_DENIED;
  std::vector<uint8_t>& bytes = volume.files_[file->path];
  const uint64_t end = file->position + *size;
  UINTN allowed = *size;
  EFI_STATUS status = EFI_SUCCESS;
  if (volume.capacity_) {
    const uint64_t others = volume.BytesStored() - bytes.size();
    const uint64_t room = *volume.capacity_ > others ? *volume.capacity_ - others : 0;
    if (end > room) {
      allowed = room > file->position ? room - file->position : 0;
      status = EFI_VOLUME_FULL;
    }
  }
  if (volume.pull_out_after_ && allowed > *volume.pull_out_after_) {
    allowed = *volume.pull_out_after_;
    volume.pulled_out_ = true;
    status = EFI_DEVICE_ERROR;
  } else if (volume.pull_out_after_) {
    *volume.pull_out_after_ -= allowed;
  }
  if (bytes.size() < file->position + allowed) bytes.resize(file->position + allowed);
  std::memcpy(bytes.data() + file->position, buffer, allowed);
  file->position += allowed;
  *size = allowed;
  return status;
}

EFI_STATUS EFIAPI FakeFileSystem::GetPosition(EFI_FILE_PROTOCOL* self, uint64_t* position) {
  if (ObjectOf(self)->folder) return EFI_UNSUPPORTED;
  *position = ObjectOf(self)->position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::SetPosition(EFI_FILE_PROTOCOL* self, uint64_t position) {
  FILE_OBJECT* file = ObjectOf(self);
  // A folder can only be rewound.
  if (file->folder && position != 0) return EFI_UNSUPPORTED;
  file->position = position;
  return EFI_SUCCESS;
}

EFI_STATUS FakeFileSystem::EntryInfo(const std::u16string& path, const std::u16string& shown_name,
                                     bool folder, UINTN* size, void* buffer) const {
  const size_t name_offset = offsetof(EFI_FILE_INFO, file_name);
  const UINTN needed = name_offset + (shown_name.size() + 1) * sizeof(CHAR16);
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memset(buffer, 0, needed);
  *size = needed;
  auto* info = static_cast<EFI_FILE_INFO*>(buffer);
  info->size = needed;
  const auto found = files_.find(path);
  info->file_size = folder || found == files_.end() ? 0 : found->second.size();
  info->physical_size = info->file_size;
  info->modification_time = modification_time_;
  info->attribute = folder ? EFI_FILE_DIRECTORY : EFI_FILE_ARCHIVE;
  std::memcpy(static_cast<uint8_t*>(buffer) + name_offset, shown_name.data(),
              shown_name.size() * sizeof(CHAR16));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::GetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type,
                                          UINTN* size, void* buffer) {
  FILE_OBJECT* file = ObjectOf(self);
  const FakeFileSystem& volume = *file->owner;
  if (volume.pulled_out_) return EFI_DEVICE_ERROR;
  if (*type == kFileInfoGuid) {
    return volume.EntryInfo(file->path, LeafOf(file->path), file->folder, size, buffer);
  }
  if (*type != kFileSystemInfoGuid) return EFI_UNSUPPORTED;
  const size_t name_offset = offsetof(EFI_FILE_SYSTEM_INFO, volume_label);
  const UINTN needed = name_offset + (volume.label_.size() + 1) * sizeof(CHAR16);
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memset(buffer, 0, needed);
  *size = needed;
  auto* info = static_cast<EFI_FILE_SYSTEM_INFO*>(buffer);
  info->size = needed;
  info->read_only = volume.read_only_ ? 1 : 0;
  info->volume_size = volume.volume_size_;
  const uint64_t used = volume.BytesStored();
  const uint64_t limit = volume.capacity_ ? *volume.capacity_ : volume.volume_size_;
  info->free_space = limit > used ? limit - used : 0;
  info->block_size = 512;
  std::memcpy(static_cast<uint8_t*>(buffer) + name_offset, volume.label_.data(),
              volume.label_.size() * sizeof(CHAR16));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::SetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN size,
                                          const void* buffer) {
  FILE_OBJECT* file = ObjectOf(self);
  FakeFileSystem& volume = *file->owner;
  if (volume.pulled_out_) return EFI_DEVICE_ERROR;
  if (*type != kFileInfoGuid || size < sizeof(EFI_FILE_INFO) || file->folder) {
    return EFI_UNSUPPORTED;
  }
  if ((file->mode & EFI_FILE_MODE_WRITE) == 0) return EFI_ACCESS_DENIED;
  EFI_FILE_INFO info;
  std::memcpy(&info, buffer, sizeof(info));
  volume.files_[file->path].resize(info.file_size);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::Flush(EFI_FILE_PROTOCOL* self) {
  return ObjectOf(self)->owner->pulled_out_ ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

#include "tests/fake/file_system.h"

#include <cstring>

#include "tests/fake/violation.h"

struct FakeFileSystem::FILE_OBJECT {
  EFI_FILE_PROTOCOL protocol;  // first: the protocol's address is the object's
  FakeFileSystem* owner;
  std::u16string path;  // empty for the root directory
  uint64_t position;
};

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

FakeFileSystem::FILE_OBJECT* ObjectOf(EFI_FILE_PROTOCOL* self) {
  return reinterpret_cast<FakeFileSystem::FILE_OBJECT*>(self);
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
}

std::vector<std::string>& FakeFileSystem::OpenLog() {
  static std::vector<std::string> log;
  return log;
}

FakeFileSystem::FILE_OBJECT* FakeFileSystem::NewFile(const std::u16string& path) {
  FILE_OBJECT* file = new FILE_OBJECT{{EFI_FILE_PROTOCOL_REVISION, &Open, &Close, nullptr, &Read,
                                       nullptr, nullptr, &SetPosition, &GetInfo, nullptr, nullptr},
                                      this,
                                      path,
                                      0};
  open_.insert(file);
  return file;
}

EFI_STATUS EFIAPI FakeFileSystem::OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self,
                                             EFI_FILE_PROTOCOL** root) {
  *root = &OwnerOf<FakeFileSystem>(self).NewFile(u"")->protocol;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::Open(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened,
                                       const CHAR16* name, uint64_t mode, uint64_t attributes) {
  FakeFileSystem& volume = *ObjectOf(self)->owner;
  std::u16string path(name);
  OpenLog().push_back(Narrow(volume.label_) + ":" + Narrow(path));
  if (!path.empty() && path[0] == u'\\') path.erase(0, 1);
  if (volume.files_.count(path) == 0) return EFI_NOT_FOUND;
  *opened = &volume.NewFile(path)->protocol;
  return EFI_SUCCESS;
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
  const std::vector<uint8_t>& bytes = file->owner->files_[file->path];
  const uint64_t left = file->position < bytes.size() ? bytes.size() - file->position : 0;
  if (*size > left) *size = left;
  std::memcpy(buffer, bytes.data() + file->position, *size);
  file->position += *size;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::SetPosition(EFI_FILE_PROTOCOL* self, uint64_t position) {
  ObjectOf(self)->position = position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFileSystem::GetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type,
                                          UINTN* size, void* buffer) {
  FILE_OBJECT* file = ObjectOf(self);
  const bool system = *type == kFileSystemInfoGuid;
  const std::u16string& name = system ? file->owner->label_ : file->path;
  const size_t name_offset =
      system ? offsetof(EFI_FILE_SYSTEM_INFO, volume_label) : offsetof(EFI_FILE_INFO, file_name);
  const UINTN needed = name_offset + (name.size() + 1) * sizeof(CHAR16);
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memset(buffer, 0, needed);
  *size = needed;
  if (system) {
    static_cast<EFI_FILE_SYSTEM_INFO*>(buffer)->size = needed;
  } else {
    auto* info = static_cast<EFI_FILE_INFO*>(buffer);
    info->size = needed;
    info->file_size = file->owner->files_[file->path].size();
  }
  std::memcpy(static_cast<uint8_t*>(buffer) + name_offset, name.data(),
              name.size() * sizeof(CHAR16));
  return EFI_SUCCESS;
}

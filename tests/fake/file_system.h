// A FAT volume of the fake firmware: a simple file system with a label and a flat set of files,
// on a handle of its own. It logs every file the driver tries to open and fails a test that
// closes a file twice or leaves one open.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "uefi/simple_file_system.h"
#include "uefi/system_table.h"

class FakeFileSystem {
 public:
  // Installs the volume on a new handle of `boot_services`' protocol database.
  FakeFileSystem(EFI_BOOT_SERVICES* boot_services, std::u16string label);
  ~FakeFileSystem();
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;

  EFI_HANDLE Handle() const { return handle_; }
  void AddFile(const std::u16string& path, std::vector<uint8_t> bytes) { files_[path] = bytes; }
  // Every name the driver asked for, as "label:name", across all volumes.
  static std::vector<std::string>& OpenLog();
  size_t OpenFiles() const { return open_.size(); }

  struct FILE_OBJECT;

 private:
  static EFI_STATUS EFIAPI OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self,
                                      EFI_FILE_PROTOCOL** root);
  static EFI_STATUS EFIAPI Open(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened,
                                const CHAR16* name, uint64_t mode, uint64_t attributes);
  static EFI_STATUS EFIAPI Close(EFI_FILE_PROTOCOL* self);
  static EFI_STATUS EFIAPI Read(EFI_FILE_PROTOCOL* self, UINTN* size, void* buffer);
  static EFI_STATUS EFIAPI SetPosition(EFI_FILE_PROTOCOL* self, uint64_t position);
  static EFI_STATUS EFIAPI GetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN* size,
                                   void* buffer);
  FILE_OBJECT* NewFile(const std::u16string& path);

  BOUND_PROTOCOL<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, FakeFileSystem> protocol_;
  EFI_BOOT_SERVICES* boot_services_;
  EFI_HANDLE handle_ = nullptr;
  std::u16string label_;
  std::map<std::u16string, std::vector<uint8_t>> files_;
  std::set<FILE_OBJECT*> open_;
};

// A FAT volume of the fake firmware: a simple file system with a label, folders and files, on a
// handle of its own (with a device path when the test gives one). Files can be read, created,
// written and cut; the volume can be full, read-only or pulled out after some bytes of a write.
// It logs every file the driver tries to open and fails a test that closes a file twice or
// leaves one open.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
  // Paths are relative to the root, folders separated by a backslash ("a\b.cap"); a file's
  // folders need not be added first.
  void AddFile(const std::u16string& path, std::vector<uint8_t> bytes);
  void AddFolder(const std::u16string& path);
  // The bytes of a file, or none when it does not exist.
  std::optional<std::vector<uint8_t>> File(const std::u16string& path) const;
  // Puts a device path on the volume's handle (the bytes of a whole path, end node included).
  void SetDevicePath(std::vector<uint8_t> path);
  void SetVolumeSize(uint64_t bytes) { volume_size_ = bytes; }
  // Writes stop when the files would hold more than this many bytes in all.
  void SetCapacity(uint64_t bytes) { capacity_ = bytes; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  // The stick leaves its port once this many more bytes have been written.
  void PullOutAfter(uint64_t bytes) { pull_out_after_ = bytes; }
  void SetModificationTime(const EFI_TIME& time) { modification_time_ = time; }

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
  static EFI_STATUS EFIAPI Delete(EFI_FILE_PROTOCOL* self);
  static EFI_STATUS EFIAPI Read(EFI_FILE_PROTOCOL* self, UINTN* size, void* buffer);
  static EFI_STATUS EFIAPI Write(EFI_FILE_PROTOCOL* self, UINTN* size, const void* buffer);
  static EFI_STATUS EFIAPI GetPosition(EFI_FILE_PROTOCOL* self, uint64_t* position);
  static EFI_STATUS EFIAPI SetPosition(EFI_FILE_PROTOCOL* self, uint64_t position);
  static EFI_STATUS EFIAPI GetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN* size,
                                   void* buffer);
  static EFI_STATUS EFIAPI SetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, UINTN size,
                                   const void* buffer);
  static EFI_STATUS EFIAPI Flush(EFI_FILE_PROTOCOL* self);

  FILE_OBJECT* NewFile(const std::u16string& path, bool folder, uint64_t mode);
  // The entries of a folder in the order they were made, "." and ".." first below the root.
  std::vector<std::u16string> EntriesOf(const std::u16string& folder) const;
  // The record of one entry's information into `buffer`; EFI_BUFFER_TOO_SMALL sets `*size`.
  EFI_STATUS EntryInfo(const std::u16string& path, const std::u16string& shown_name, bool folder,
                       UINTN* size, void* buffer) const;
  uint64_t BytesStored() const;

  BOUND_PROTOCOL<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, FakeFileSystem> protocol_;
  EFI_BOOT_SERVICES* boot_services_;
  EFI_HANDLE handle_ = nullptr;
  std::u16string label_;
  std::map<std::u16string, std::vector<uint8_t>> files_;
  std::set<std::u16string> folders_;
  std::vector<std::u16string> order_;  // files and folders as they were made
  std::vector<uint8_t> device_path_;
  uint64_t volume_size_ = 64ull << 20;
  std::optional<uint64_t> capacity_;
  std::optional<uint64_t> pull_out_after_;
  bool read_only_ = false;
  bool pulled_out_ = false;
  EFI_TIME modification_time_ = {2024, 5, 17, 9, 41, 0, 0, 0, 0, 0, 0};
  std::set<FILE_OBJECT*> open_;
};

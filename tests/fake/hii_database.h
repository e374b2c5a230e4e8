// The HII database of the fake firmware: package lists stored as their packages' bytes, which
// the string and font protocols read and rewrite, with the notifications drivers register for.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/fake/bound_protocol.h"
#include "uefi/hii_database.h"

class FakeHiiDatabase {
 public:
  struct PACKAGE {
    uint8_t type;
    std::vector<uint8_t> bytes;  // The whole package, its header included.
  };
  struct PACKAGE_LIST {
    EFI_HII_HANDLE handle;
    EFI_HANDLE driver;
    EFI_GUID guid;
    std::vector<PACKAGE> packages;  // Without the end package.
  };

  FakeHiiDatabase();

  EFI_HII_DATABASE_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // The packages of a list, or nullopt when a length is wrong or the end package is missing.
  static std::optional<std::vector<PACKAGE>> ParsePackages(ByteSpan package_list);

  PACKAGE_LIST* Find(EFI_HII_HANDLE handle);
  const std::list<PACKAGE_LIST>& Lists() const { return lists_; }

  // Services (public for the protocol functions).
  EFI_STATUS NewPackageList(const EFI_HII_PACKAGE_LIST_HEADER* list, EFI_HANDLE driver,
                            EFI_HII_HANDLE* handle);
  EFI_STATUS RemovePackageList(EFI_HII_HANDLE handle);
  EFI_STATUS UpdatePackageList(EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* list);
  EFI_STATUS ListPackageLists(uint8_t type, const EFI_GUID* guid, UINTN* length,
                              EFI_HII_HANDLE* handles);
  EFI_STATUS ExportPackageLists(EFI_HII_HANDLE handle, UINTN* size,
                                EFI_HII_PACKAGE_LIST_HEADER* buffer);
  EFI_STATUS RegisterPackageNotify(uint8_t type, const EFI_GUID* guid,
                                   EFI_HII_DATABASE_NOTIFY function,
                                   EFI_HII_DATABASE_NOTIFY_TYPE notify_type,
                                   EFI_HANDLE* notify_handle);
  EFI_STATUS UnregisterPackageNotify(EFI_HANDLE notify_handle);
  EFI_STATUS GetPackageListHandle(EFI_HII_HANDLE handle, EFI_HANDLE* driver);

 private:
  struct NOTIFY {
    uint8_t type;
    std::optional<EFI_GUID> guid;
    EFI_HII_DATABASE_NOTIFY function;
    EFI_HII_DATABASE_NOTIFY_TYPE notify_type;
    EFI_HANDLE handle;
  };

  void Notify(const PACKAGE_LIST& list, const PACKAGE& package,
              EFI_HII_DATABASE_NOTIFY_TYPE notify_type);
  static bool Matches(const PACKAGE& package, uint8_t type, const EFI_GUID* guid);

  BOUND_PROTOCOL<EFI_HII_DATABASE_PROTOCOL, FakeHiiDatabase> protocol_;
  std::list<PACKAGE_LIST> lists_;
  std::vector<NOTIFY> notifies_;
  uint64_t next_handle_ = 1;
};

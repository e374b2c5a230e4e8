#include "tests/fake/hii_database.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/violation.h"

namespace {

// HII and notification handles are opaque numbers, never reused.
constexpr uintptr_t kHiiHandleBase = 0x1100000000;
constexpr uintptr_t kNotifyHandleBase = 0x1200000000;
constexpr uintptr_t kHandleStride = 0x10;
constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr size_t kGuidPackageGuidOffset = kPackageHeaderSize;

EFI_STATUS EFIAPI NewPackageList(const EFI_HII_DATABASE_PROTOCOL* self,
                                 const EFI_HII_PACKAGE_LIST_HEADER* list, EFI_HANDLE driver,
                                 EFI_HII_HANDLE* handle) {
  return OwnerOf<FakeHiiDatabase>(self).NewPackageList(list, driver, handle);
}
EFI_STATUS EFIAPI RemovePackageList(const EFI_HII_DATABASE_PROTOCOL* self, EFI_HII_HANDLE handle) {
  return OwnerOf<FakeHiiDatabase>(self).RemovePackageList(handle);
}
EFI_STATUS EFIAPI UpdatePackageList(const EFI_HII_DATABASE_PROTOCOL* self, EFI_HII_HANDLE handle,
                                    const EFI_HII_PACKAGE_LIST_HEADER* list) {
  return OwnerOf<FakeHiiDatabase>(self).UpdatePackageList(handle, list);
}
EFI_STATUS EFIAPI ListPackageLists(const EFI_HII_DATABASE_PROTOCOL* self, uint8_t type,
                                   const EFI_GUID* guid, UINTN* length, EFI_HII_HANDLE* handles) {
  return OwnerOf<FakeHiiDatabase>(self).ListPackageLists(type, guid, length, handles);
}
EFI_STATUS EFIAPI ExportPackageLists(const EFI_HII_DATABASE_PROTOCOL* self, EFI_HII_HANDLE handle,
                                     UINTN* size, EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  return OwnerOf<FakeHiiDatabase>(self).ExportPackageLists(handle, size, buffer);
}
EFI_STATUS EFIAPI RegisterPackageNotify(const EFI_HII_DATABASE_PROTOCOL* self, uint8_t type,
                                        const EFI_GUID* guid, EFI_HII_DATABASE_NOTIFY function,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notify_type,
                                        EFI_HANDLE* notify_handle) {
  return OwnerOf<FakeHiiDatabase>(self).RegisterPackageNotify(type, guid, function, notify_type,
                                                              notify_handle);
}
EFI_STATUS EFIAPI UnregisterPackageNotify(const EFI_HII_DATABASE_PROTOCOL* self,
                                          EFI_HANDLE notify_handle) {
  return OwnerOf<FakeHiiDatabase>(self).UnregisterPackageNotify(notify_handle);
}
// The platform has no keyboard layouts.
EFI_STATUS EFIAPI FindKeyboardLayouts(const EFI_HII_DATABASE_PROTOCOL*, uint16_t*, EFI_GUID*) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI GetKeyboardLayout(const EFI_HII_DATABASE_PROTOCOL*, const EFI_GUID*, uint16_t*,
                                    EFI_HII_KEYBOARD_LAYOUT*) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI SetKeyboardLayout(const EFI_HII_DATABASE_PROTOCOL*, const EFI_GUID*) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI GetPackageListHandle(const EFI_HII_DATABASE_PROTOCOL* self, EFI_HII_HANDLE handle,
                                       EFI_HANDLE* driver) {
  return OwnerOf<FakeHiiDatabase>(self).GetPackageListHandle(handle, driver);
}

bool IsSingleNotifyType(EFI_HII_DATABASE_NOTIFY_TYPE type) {
  return type == EFI_HII_DATABASE_NOTIFY_NEW_PACK || type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK ||
         type == EFI_HII_DATABASE_NOTIFY_EXPORT_PACK || type == EFI_HII_DATABASE_NOTIFY_ADD_PACK;
}

}  // namespace

FakeHiiDatabase::FakeHiiDatabase() {
  protocol_ = {{::NewPackageList, ::RemovePackageList, ::UpdatePackageList, ::ListPackageLists,
                ::ExportPackageLists, ::RegisterPackageNotify, ::UnregisterPackageNotify,
                FindKeyboardLayouts, GetKeyboardLayout, SetKeyboardLayout, ::GetPackageListHandle},
               this};
}

std::optional<std::vector<FakeHiiDatabase::PACKAGE>> FakeHiiDatabase::ParsePackages(
    ByteSpan package_list) {
  ByteReader header(package_list);
  header.Guid();
  const uint32_t length = header.Le32();
  if (header.Failed() || length < sizeof(EFI_HII_PACKAGE_LIST_HEADER) ||
      length > package_list.size()) {
    return std::nullopt;
  }
  std::vector<PACKAGE> packages;
  size_t at = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
  while (at < length) {
    ByteReader reader(package_list.subspan(at, length - at));
    const uint32_t size = reader.Le24();
    const uint8_t type = reader.Le8();
    if (reader.Failed() || size < kPackageHeaderSize || size > length - at) return std::nullopt;
    if (type == EFI_HII_PACKAGE_END) return packages;
    const ByteSpan bytes = package_list.subspan(at, size);
    packages.push_back({type, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    at += size;
  }
  return std::nullopt;
}

FakeHiiDatabase::PACKAGE_LIST* FakeHiiDatabase::Find(EFI_HII_HANDLE handle) {
  for (PACKAGE_LIST& list : lists_) {
    if (list.handle == handle) return &list;
  }
  return nullptr;
}

bool FakeHiiDatabase::Matches(const PACKAGE& package, uint8_t type, const EFI_GUID* guid) {
  if (type == EFI_HII_PACKAGE_TYPE_ALL) return true;
  if (package.type != type) return false;
  if (type != EFI_HII_PACKAGE_TYPE_GUID) return true;
  EFI_GUID package_guid{};
  if (package.bytes.size() < kGuidPackageGuidOffset + sizeof(EFI_GUID)) return false;
  std::memcpy(&package_guid, package.bytes.data() + kGuidPackageGuidOffset, sizeof(EFI_GUID));
  return guid != nullptr && package_guid == *guid;
}

void FakeHiiDatabase::Notify(const PACKAGE_LIST& list, const PACKAGE& package,
                             EFI_HII_DATABASE_NOTIFY_TYPE notify_type) {
  for (const NOTIFY& notify : std::vector<NOTIFY>(notifies_)) {
    if (notify.notify_type != notify_type) continue;
    if (!Matches(package, notify.type, notify.guid ? &*notify.guid : nullptr)) continue;
    notify.function(package.type, notify.guid ? &*notify.guid : nullptr,
                    reinterpret_cast<const EFI_HII_PACKAGE_HEADER*>(package.bytes.data()),
                    list.handle, notify_type);
  }
}

EFI_STATUS FakeHiiDatabase::NewPackageList(const EFI_HII_PACKAGE_LIST_HEADER* list,
                                           EFI_HANDLE driver, EFI_HII_HANDLE* handle) {
  if (list == nullptr || handle == nullptr) return EFI_INVALID_PARAMETER;
  const auto* bytes = reinterpret_cast<const uint8_t*>(list);
  std::optional<std::vector<PACKAGE>> packages =
      ParsePackages(ByteSpan(bytes, list->package_length));
  if (!packages) {
    ReportViolation("NewPackageList of a package list whose lengths do not add up");
    return EFI_INVALID_PARAMETER;
  }
  PACKAGE_LIST& stored = lists_.emplace_back();
  stored.handle = reinterpret_cast<EFI_HII_HANDLE>(kHiiHandleBase + next_handle_++ * kHandleStride);
  stored.driver = driver;
  stored.guid = list->package_list_guid;
  stored.packages = std::move(*packages);
  *handle = stored.handle;
  for (const PACKAGE& package : stored.packages) {
    Notify(stored, package, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  }
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::RemovePackageList(EFI_HII_HANDLE handle) {
  PACKAGE_LIST* list = Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  for (const PACKAGE& package : list->packages) {
    Notify(*list, package, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  }
  lists_.remove_if([&](const PACKAGE_LIST& l) { return l.handle == handle; });
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::UpdatePackageList(EFI_HII_HANDLE handle,
                                              const EFI_HII_PACKAGE_LIST_HEADER* list) {
  if (list == nullptr) return EFI_INVALID_PARAMETER;
  PACKAGE_LIST* stored = Find(handle);
  if (stored == nullptr) return EFI_NOT_FOUND;
  const auto* bytes = reinterpret_cast<const uint8_t*>(list);
  std::optional<std::vector<PACKAGE>> packages =
      ParsePackages(ByteSpan(bytes, list->package_length));
  if (!packages) return EFI_INVALID_PARAMETER;
  // As the standard has it: a package of a type that the list holds replaces those packages,
  // which are reported removed first.
  for (const PACKAGE& incoming : *packages) {
    for (auto it = stored->packages.begin(); it != stored->packages.end();) {
      if (it->type != incoming.type) {
        ++it;
        continue;
      }
      Notify(*stored, *it, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
      it = stored->packages.erase(it);
    }
  }
  for (PACKAGE& package : *packages) {
    stored->packages.push_back(std::move(package));
    Notify(*stored, stored->packages.back(), EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  }
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::ListPackageLists(uint8_t type, const EFI_GUID* guid, UINTN* length,
                                             EFI_HII_HANDLE* handles) {
  if (length == nullptr || (type == EFI_HII_PACKAGE_TYPE_GUID) != (guid != nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<EFI_HII_HANDLE> found;
  for (const PACKAGE_LIST& list : lists_) {
    if (type == EFI_HII_PACKAGE_TYPE_ALL ||
        std::any_of(list.packages.begin(), list.packages.end(),
                    [&](const PACKAGE& p) { return Matches(p, type, guid); })) {
      found.push_back(list.handle);
    }
  }
  if (found.empty()) return EFI_NOT_FOUND;
  const UINTN needed = found.size() * sizeof(EFI_HII_HANDLE);
  if (*length < needed) {
    *length = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (handles == nullptr) return EFI_INVALID_PARAMETER;
  *length = needed;
  std::copy(found.begin(), found.end(), handles);
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::ExportPackageLists(EFI_HII_HANDLE handle, UINTN* size,
                                               EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  if (size == nullptr) return EFI_INVALID_PARAMETER;
  if (handle != nullptr && Find(handle) == nullptr) return EFI_NOT_FOUND;
  std::vector<uint8_t> exported;
  for (const PACKAGE_LIST& list : lists_) {
    if (handle != nullptr && list.handle != handle) continue;
    const size_t start = exported.size();
    exported.resize(start + sizeof(EFI_HII_PACKAGE_LIST_HEADER));
    for (const PACKAGE& package : list.packages) {
      exported.insert(exported.end(), package.bytes.begin(), package.bytes.end());
    }
    EFI_HII_PACKAGE_HEADER end{};
    end.length = kPackageHeaderSize;
    end.type = EFI_HII_PACKAGE_END;
    const auto* end_bytes = reinterpret_cast<const uint8_t*>(&end);
    exported.insert(exported.end(), end_bytes, end_bytes + sizeof(end));
    EFI_HII_PACKAGE_LIST_HEADER header{list.guid, static_cast<uint32_t>(exported.size() - start)};
    std::memcpy(exported.data() + start, &header, sizeof(header));
  }
  if (*size < exported.size()) {
    *size = exported.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (buffer == nullptr) return EFI_INVALID_PARAMETER;
  std::memcpy(buffer, exported.data(), exported.size());
  *size = exported.size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::RegisterPackageNotify(uint8_t type, const EFI_GUID* guid,
                                                  EFI_HII_DATABASE_NOTIFY function,
                                                  EFI_HII_DATABASE_NOTIFY_TYPE notify_type,
                                                  EFI_HANDLE* notify_handle) {
  if (function == nullptr || notify_handle == nullptr || !IsSingleNotifyType(notify_type) ||
      (type == EFI_HII_PACKAGE_TYPE_GUID) != (guid != nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_HANDLE handle =
      reinterpret_cast<EFI_HANDLE>(kNotifyHandleBase + next_handle_++ * kHandleStride);
  notifies_.push_back(
      {type, guid ? std::optional<EFI_GUID>(*guid) : std::nullopt, function, notify_type, handle});
  *notify_handle = handle;
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::UnregisterPackageNotify(EFI_HANDLE notify_handle) {
  const size_t removed =
      std::erase_if(notifies_, [&](const NOTIFY& n) { return n.handle == notify_handle; });
  return removed == 0 ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS FakeHiiDatabase::GetPackageListHandle(EFI_HII_HANDLE handle, EFI_HANDLE* driver) {
  if (driver == nullptr) return EFI_INVALID_PARAMETER;
  PACKAGE_LIST* list = Find(handle);
  if (list == nullptr) return EFI_INVALID_PARAMETER;
  *driver = list->driver;
  return EFI_SUCCESS;
}

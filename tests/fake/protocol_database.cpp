/*
 * Keeps handles, the protocols on them, who has opened each protocol, and the notify
 * registrations, and answers the firmware's protocol services from these. Installs by drivers and
 * by the platform meet in Install, which stores the entry and then calls Announce to queue the
 * handle and signal waiting events. The locate services share Search or HandlesWith, and lists
 * given to a caller are pool copies made by FakePool::Duplicate. Driver installs and notify
 * registrations count as allocations, so a test can make them fail. The services check the task
 * priority level before they do anything else.
 */
#include "tests/fake/protocol_database.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/device_path_bytes.h"
#include "tests/fake/events.h"
#include "tests/fake/guid_text.h"
#include "tests/fake/pool.h"
#include "tests/fake/violation.h"

namespace {

// Handles are opaque numbers that are never reused, so a stale handle stays recognisable.
constexpr uintptr_t kHandleBase = 0x4A00000000;
// Ids are spread 0x10 apart: id 3 becomes 0x4A00000030, and IdOf turns that back into 3.
constexpr uintptr_t kHandleStride = 0x10;

EFI_HANDLE HandleOf(uint64_t id) {
  return reinterpret_cast<EFI_HANDLE>(kHandleBase + id * kHandleStride);
}

// Returns 0 for a value that HandleOf cannot have made, such as a null handle or 0x4A00000018,
// which is off the stride. The lookups pass that 0 straight to handles_, so no record may ever
// have id 0.
uint64_t IdOf(EFI_HANDLE handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value < kHandleBase || (value - kHandleBase) % kHandleStride != 0) return 0;
  return (value - kHandleBase) / kHandleStride;
}

// The two ways of opening that claim a protocol. An open with either bit blocks reinstalling and
// uninstalling it and conflicts with other claims.
constexpr uint32_t kDriverOpenMask = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE;

}  // namespace

FakeProtocolDatabase::HANDLE_RECORD* FakeProtocolDatabase::FindHandle(EFI_HANDLE handle) {
  auto found = handles_.find(IdOf(handle));
  return found == handles_.end() ? nullptr : &found->second;
}

const FakeProtocolDatabase::HANDLE_RECORD* FakeProtocolDatabase::FindHandle(
    EFI_HANDLE handle) const {
  auto found = handles_.find(IdOf(handle));
  return found == handles_.end() ? nullptr : &found->second;
}

bool FakeProtocolDatabase::IsHandle(EFI_HANDLE handle) const {
  return FindHandle(handle) != nullptr;
}

// Gives the entry itself, so that a caller can change its interface and its list of opens. Null
// means either an unknown handle or a handle without the protocol; services that must tell these
// apart call FindHandle first.
FakeProtocolDatabase::PROTOCOL_ENTRY* FakeProtocolDatabase::FindEntry(EFI_HANDLE handle,
                                                                      const EFI_GUID& protocol) {
  HANDLE_RECORD* record = FindHandle(handle);
  if (record == nullptr) return nullptr;
  for (PROTOCOL_ENTRY& entry : record->protocols) {
    if (*entry.guid == protocol) return &entry;
  }
  return nullptr;
}

// A null result can also mean that the protocol is installed with a null interface, since Install
// accepts one.
void* FakeProtocolDatabase::Find(EFI_HANDLE handle, const EFI_GUID& protocol) const {
  const HANDLE_RECORD* record = FindHandle(handle);
  if (record == nullptr) return nullptr;
  for (const PROTOCOL_ENTRY& entry : record->protocols) {
    if (*entry.guid == protocol) return entry.interface;
  }
  return nullptr;
}

// Entries point to this copy of the GUID and not to the caller's, which may not outlive the call.
// ProtocolsPerHandle hands the same pointers out, so the elements of interned_ must keep their
// addresses as it grows.
const EFI_GUID* FakeProtocolDatabase::Intern(const EFI_GUID& guid) {
  for (const EFI_GUID& known : interned_) {
    if (known == guid) return &known;
  }
  interned_.push_back(guid);
  return &interned_.back();
}

// Queues the handle before signalling, so whoever reacts to the event finds it through
// ByRegisterNotify. Each matching registration has its own queue and receives the handle
// separately. Registrations whose event was closed are dropped during the walk, whatever their
// GUID.
void FakeProtocolDatabase::Announce(EFI_HANDLE handle, const EFI_GUID& protocol) {
  for (auto it = registrations_.begin(); it != registrations_.end();) {
    if (!events_.IsOpen(it->event)) {
      it = registrations_.erase(it);  // Closing the event ends its registration.
      continue;
    }
    if (it->guid == protocol) {
      it->arrived.push_back(handle);
      events_.SignalEvent(it->event);
    }
    ++it;
  }
}

EFI_STATUS FakeProtocolDatabase::Install(EFI_HANDLE* handle, const EFI_GUID& protocol,
                                         void* interface, bool platform) {
  HANDLE_RECORD* record = nullptr;
  // Charged before anything changes, so a planned failure leaves no half-made handle. Platform
  // installs are not charged, which keeps a test's count limited to what the driver causes.
  if (!platform && !pool_.TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  if (*handle == nullptr) {
    const uint64_t id = next_handle_++;
    // Nothing after this point can return an error on this branch, so a new record does not remain
    // without a protocol.
    record = &handles_[id];
    record->id = id;
  } else {
    record = FindHandle(*handle);
    if (record == nullptr) {
      ReportViolation("InstallProtocolInterface on " + GuidText(protocol) +
                      " with a handle that does not exist");
      return EFI_INVALID_PARAMETER;
    }
    for (const PROTOCOL_ENTRY& entry : record->protocols) {
      // A handle carries a protocol at most once. The lookups that stop at the first matching
      // entry depend on this.
      if (*entry.guid == protocol) return EFI_INVALID_PARAMETER;
    }
  }
  record->protocols.push_back({Intern(protocol), interface, platform, {}});
  *handle = HandleOf(record->id);
  Announce(*handle, protocol);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::InstallProtocolInterface(EFI_HANDLE* handle,
                                                          const EFI_GUID* protocol,
                                                          EFI_INTERFACE_TYPE interface_type,
                                                          void* interface) {
  events_.CheckTplAtMost("InstallProtocolInterface", TPL_NOTIFY);
  if (handle == nullptr || protocol == nullptr || interface_type != EFI_NATIVE_INTERFACE) {
    return EFI_INVALID_PARAMETER;
  }
  return Install(handle, *protocol, interface, /*platform=*/false);
}

// Used to set up the fake's own protocols: no priority check and no allocation count. A null
// handle creates a new one. The status is dropped, so a refused install on an existing handle
// still returns that handle.
EFI_HANDLE FakeProtocolDatabase::InstallPlatformProtocol(EFI_HANDLE handle,
                                                         const EFI_GUID& protocol,
                                                         void* interface) {
  Install(&handle, protocol, interface, /*platform=*/true);
  return handle;
}

EFI_STATUS FakeProtocolDatabase::ReinstallProtocolInterface(EFI_HANDLE handle,
                                                            const EFI_GUID* protocol,
                                                            void* old_interface,
                                                            void* new_interface) {
  events_.CheckTplAtMost("ReinstallProtocolInterface", TPL_NOTIFY);
  if (protocol == nullptr || FindHandle(handle) == nullptr) return EFI_INVALID_PARAMETER;
  PROTOCOL_ENTRY* entry = FindEntry(handle, *protocol);
  // The old interface must be the one installed now, so a caller cannot replace an interface it
  // does not know about.
  if (entry == nullptr || entry->interface != old_interface) return EFI_NOT_FOUND;
  if (std::any_of(entry->opens.begin(), entry->opens.end(),
                  [](const OPEN_RECORD& open) { return (open.attributes & kDriverOpenMask); })) {
    return EFI_ACCESS_DENIED;
  }
  entry->interface = new_interface;
  // A reinstall is announced like a new install, also when both interface pointers are equal, so
  // registrations see the handle again.
  Announce(handle, *protocol);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::UninstallProtocolInterface(EFI_HANDLE handle,
                                                            const EFI_GUID* protocol,
                                                            void* interface) {
  events_.CheckTplAtMost("UninstallProtocolInterface", TPL_NOTIFY);
  HANDLE_RECORD* record = FindHandle(handle);
  if (protocol == nullptr || record == nullptr) {
    // The report needs the GUID for its text, so a null protocol only returns the error.
    if (protocol != nullptr) {
      ReportViolation("UninstallProtocolInterface of " + GuidText(*protocol) +
                      " from a handle that does not exist");
    }
    return EFI_INVALID_PARAMETER;
  }
  auto entry = std::find_if(record->protocols.begin(), record->protocols.end(),
                            [&](const PROTOCOL_ENTRY& e) { return *e.guid == *protocol; });
  // Both the GUID and the interface pointer must match, or nothing is removed.
  if (entry == record->protocols.end() || entry->interface != interface) return EFI_NOT_FOUND;
  // A driver that holds the protocol would have to be disconnected first; the fake refuses.
  if (std::any_of(entry->opens.begin(), entry->opens.end(),
                  [](const OPEN_RECORD& open) { return (open.attributes & kDriverOpenMask); })) {
    return EFI_ACCESS_DENIED;
  }
  // Opens that do not claim the protocol, such as those with EFI_OPEN_PROTOCOL_GET_PROTOCOL, do
  // not prevent removal; their records go with the entry.
  record->protocols.erase(entry);
  // A handle lives only as long as it has a protocol. After the last one is removed, IsHandle
  // answers false for it and its number is not given out again.
  if (record->protocols.empty()) handles_.erase(record->id);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::HandleProtocol(EFI_HANDLE handle, const EFI_GUID* protocol,
                                                void** interface) {
  events_.CheckTplAtMost("HandleProtocol", TPL_NOTIFY);
  if (protocol == nullptr || interface == nullptr) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  // An unknown handle is an invalid parameter, whereas a known handle without the protocol is
  // EFI_UNSUPPORTED. The result was already cleared, so neither case leaves an old pointer behind.
  if (FindHandle(handle) == nullptr) return EFI_INVALID_PARAMETER;
  PROTOCOL_ENTRY* entry = FindEntry(handle, *protocol);
  if (entry == nullptr) return EFI_UNSUPPORTED;
  *interface = entry->interface;
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::RegisterProtocolNotify(const EFI_GUID* protocol, EFI_EVENT event,
                                                        void** registration) {
  events_.CheckTplAtMost("RegisterProtocolNotify", TPL_NOTIFY);
  if (protocol == nullptr || registration == nullptr || !events_.IsOpen(event)) {
    if (!events_.IsOpen(event)) {
      ReportViolation("RegisterProtocolNotify with an event that is not open");
    }
    return EFI_INVALID_PARAMETER;
  }
  if (!pool_.TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  // The queue starts empty: handles that already have the protocol are not reported, only later
  // installs and reinstalls. The address of the stored element becomes the caller's search key, so
  // it must not move while the registration exists.
  registrations_.push_back({*protocol, event, {}});
  *registration = &registrations_.back();
  return EFI_SUCCESS;
}

// Only compares addresses and does not read through the key, so a stale or foreign key gives null
// instead of a bad access.
FakeProtocolDatabase::REGISTRATION* FakeProtocolDatabase::FindRegistration(void* key) {
  for (REGISTRATION& registration : registrations_) {
    if (&registration == key) return &registration;
  }
  return nullptr;
}

// Returns handles by value and the outcome in status. EFI_SUCCESS guarantees at least one handle,
// which lets LocateProtocol take the front without a check; an empty result becomes EFI_NOT_FOUND.
std::vector<EFI_HANDLE> FakeProtocolDatabase::Search(EFI_LOCATE_SEARCH_TYPE search_type,
                                                     const EFI_GUID* protocol, void* search_key,
                                                     EFI_STATUS* status) {
  std::vector<EFI_HANDLE> found;
  *status = EFI_SUCCESS;
  switch (search_type) {
    case AllHandles:
      for (const auto& [id, record] : handles_) found.push_back(HandleOf(id));
      break;
    case ByProtocol:
      if (protocol == nullptr) {
        *status = EFI_INVALID_PARAMETER;
        return {};
      }
      found = HandlesWith(*protocol);
      break;
    case ByRegisterNotify: {
      // The protocol argument is not used for this search: the GUID comes from the registration.
      REGISTRATION* registration = FindRegistration(search_key);
      if (registration == nullptr) {
        *status = EFI_INVALID_PARAMETER;
        return {};
      }
      // One handle per call, the oldest arrival first.
      while (!registration->arrived.empty()) {
        EFI_HANDLE next = registration->arrived.front();
        registration->arrived.pop_front();
        // The protocol may have been removed since its arrival was queued. Such handles are
        // discarded and the next arrival is tried.
        if (FindEntry(next, registration->guid) != nullptr) {
          found.push_back(next);
          break;
        }
      }
      break;
    }
    default:
      *status = EFI_INVALID_PARAMETER;
      return {};
  }
  if (found.empty()) *status = EFI_NOT_FOUND;
  return found;
}

EFI_STATUS FakeProtocolDatabase::LocateHandle(EFI_LOCATE_SEARCH_TYPE search_type,
                                              const EFI_GUID* protocol, void* search_key,
                                              UINTN* buffer_size, EFI_HANDLE* buffer) {
  events_.CheckTplAtMost("LocateHandle", TPL_NOTIFY);
  if (buffer_size == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS status;
  const std::vector<EFI_HANDLE> found = Search(search_type, protocol, search_key, &status);
  if (EFI_ERROR(status)) return status;
  const UINTN needed = found.size() * sizeof(EFI_HANDLE);
  // Checked before the buffer pointer, so a caller can ask for the size with 0 and a null buffer.
  // Three handles of 8 bytes need 24; the caller gets 24 back with EFI_BUFFER_TOO_SMALL. On
  // success the size is set to the bytes really written.
  if (*buffer_size < needed) {
    *buffer_size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (buffer == nullptr) return EFI_INVALID_PARAMETER;
  *buffer_size = needed;
  std::copy(found.begin(), found.end(), buffer);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search_type,
                                                    const EFI_GUID* protocol, void* search_key,
                                                    UINTN* no_handles, EFI_HANDLE** buffer) {
  events_.CheckTplAtMost("LocateHandleBuffer", TPL_NOTIFY);
  if (no_handles == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  *no_handles = 0;
  *buffer = nullptr;
  EFI_STATUS status;
  const std::vector<EFI_HANDLE> found = Search(search_type, protocol, search_key, &status);
  if (EFI_ERROR(status)) return status;
  // The caller owns this array and releases it with FreePool. The copy counts as an allocation;
  // when it fails, the outputs keep the 0 and null set above.
  void* copy = pool_.Duplicate(found.data(), found.size() * sizeof(EFI_HANDLE));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  *buffer = static_cast<EFI_HANDLE*>(copy);
  *no_handles = found.size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::LocateProtocol(const EFI_GUID* protocol, void* registration,
                                                void** interface) {
  events_.CheckTplAtMost("LocateProtocol", TPL_NOTIFY);
  if (protocol == nullptr || interface == nullptr) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  EFI_HANDLE handle = nullptr;
  if (registration != nullptr) {
    EFI_STATUS status;
    const std::vector<EFI_HANDLE> found = Search(ByRegisterNotify, protocol, registration, &status);
    // Search calls an unknown registration key an invalid parameter; here it is reported as
    // EFI_NOT_FOUND.
    if (EFI_ERROR(status)) return status == EFI_INVALID_PARAMETER ? EFI_NOT_FOUND : status;
    handle = found.front();
  } else {
    const std::vector<EFI_HANDLE> found = HandlesWith(*protocol);
    if (found.empty()) return EFI_NOT_FOUND;
    handle = found.front();
  }
  *interface = FindEntry(handle, *protocol)->interface;
  return EFI_SUCCESS;
}

// Finds the handle whose device path is the longest leading part of the wanted path, then moves
// the caller's pointer past that part. The pointer still refers to the caller's own path, not to a
// copy. When nothing matches, both outputs keep their values.
EFI_STATUS FakeProtocolDatabase::LocateDevicePath(const EFI_GUID* protocol,
                                                  EFI_DEVICE_PATH_PROTOCOL** device_path,
                                                  EFI_HANDLE* device) {
  events_.CheckTplAtMost("LocateDevicePath", TPL_NOTIFY);
  if (protocol == nullptr || device_path == nullptr || *device_path == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const std::vector<uint8_t> wanted = DevicePathBytes(*device_path);
  if (wanted.empty()) return EFI_INVALID_PARAMETER;
  // The node boundaries of the wanted path: a handle's path must end on one of them.
  std::vector<size_t> boundaries{0};
  for (size_t at = 0; at + sizeof(EFI_DEVICE_PATH_PROTOCOL) <= wanted.size();) {
    // Bytes 2 and 3 of a node hold its length, low byte first. Nodes of 12 and 6 bytes and a
    // 4-byte end node give the boundaries 0, 12, 18 and 22.
    at += wanted[at + 2] | (wanted[at + 3] << 8);
    boundaries.push_back(at);
  }
  EFI_HANDLE best = nullptr;
  size_t best_size = 0;
  for (EFI_HANDLE handle : HandlesWith(*protocol)) {
    auto* path = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(Find(handle, kDevicePathProtocolGuid));
    const std::vector<uint8_t> own = DevicePathBytes(path);
    if (own.empty()) continue;
    // The end node is left out, as it closes the handle's path and is not part of the prefix. With
    // a wanted path of 12 + 6 + 4 bytes, a handle path of 12 + 4 compares 12 bytes, and the
    // remaining path starts at offset 12.
    const size_t size = own.size() - sizeof(EFI_DEVICE_PATH_PROTOCOL);
    if (size > wanted.size() - sizeof(EFI_DEVICE_PATH_PROTOCOL)) continue;
    if (std::find(boundaries.begin(), boundaries.end(), size) == boundaries.end()) continue;
    if (std::memcmp(own.data(), wanted.data(), size) != 0) continue;
    // The null test is needed for a handle path that is only an end node: its size 0 is not
    // greater than the initial best_size. Between equal lengths the first handle found stays.
    if (best == nullptr || size > best_size) {
      best = handle;
      best_size = size;
    }
  }
  if (best == nullptr) return EFI_NOT_FOUND;
  // Checked only after the search, so a missing match gives EFI_NOT_FOUND even when device is
  // null.
  if (device == nullptr) return EFI_INVALID_PARAMETER;
  *device = best;
  *device_path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(
      reinterpret_cast<uint8_t*>(*device_path) + best_size);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::OpenProtocol(EFI_HANDLE handle, const EFI_GUID* protocol,
                                              void** interface, EFI_HANDLE agent_handle,
                                              EFI_HANDLE controller_handle, uint32_t attributes) {
  events_.CheckTplAtMost("OpenProtocol", TPL_NOTIFY);
  if (protocol == nullptr) return EFI_INVALID_PARAMETER;
  // Only a test for presence may do without a place for the interface.
  if (interface == nullptr && attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL) {
    return EFI_INVALID_PARAMETER;
  }
  if (interface != nullptr) *interface = nullptr;
  if (FindHandle(handle) == nullptr) return EFI_INVALID_PARAMETER;
  // These three kinds of open may come without an agent. All others record a driver's use of the
  // protocol, so they need an existing agent handle.
  const bool needs_agent = attributes != EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL &&
                           attributes != EFI_OPEN_PROTOCOL_GET_PROTOCOL &&
                           attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL;
  if (needs_agent && !IsHandle(agent_handle)) {
    ReportViolation("OpenProtocol of " + GuidText(*protocol) +
                    " for a driver without a valid agent handle");
    return EFI_INVALID_PARAMETER;
  }
  PROTOCOL_ENTRY* entry = FindEntry(handle, *protocol);
  if (entry == nullptr) return EFI_UNSUPPORTED;
  // A presence test ends here and leaves no open record, so it cannot affect later opens or the
  // open information.
  if (attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL) return EFI_SUCCESS;
  // Only a request with a claiming bit can conflict with earlier opens. If driver A holds the
  // protocol with BY_DRIVER, the same request from A gives EFI_ALREADY_STARTED with the interface,
  // and one from driver B gives EFI_ACCESS_DENIED. A plain get by B passes.
  for (const OPEN_RECORD& open : entry->opens) {
    if ((open.attributes & EFI_OPEN_PROTOCOL_EXCLUSIVE) != 0 && (attributes & kDriverOpenMask)) {
      return EFI_ACCESS_DENIED;
    }
    if ((open.attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0 && (attributes & kDriverOpenMask)) {
      if (open.agent == agent_handle) {
        *interface = entry->interface;
        return EFI_ALREADY_STARTED;
      }
      return EFI_ACCESS_DENIED;
    }
  }
  auto same = std::find_if(entry->opens.begin(), entry->opens.end(), [&](const OPEN_RECORD& o) {
    return o.agent == agent_handle && o.controller == controller_handle &&
           o.attributes == attributes;
  });
  // Repeating an open with the same agent, controller and attributes raises one record's count.
  // Two equal gets show up as one entry with count 2, while different attributes make a second
  // entry.
  if (same != entry->opens.end()) {
    ++same->count;
  } else {
    entry->opens.push_back({agent_handle, controller_handle, attributes, 1});
  }
  *interface = entry->interface;
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::CloseProtocol(EFI_HANDLE handle, const EFI_GUID* protocol,
                                               EFI_HANDLE agent_handle,
                                               EFI_HANDLE controller_handle) {
  events_.CheckTplAtMost("CloseProtocol", TPL_NOTIFY);
  if (protocol == nullptr || FindHandle(handle) == nullptr || !IsHandle(agent_handle)) {
    return EFI_INVALID_PARAMETER;
  }
  PROTOCOL_ENTRY* entry = FindEntry(handle, *protocol);
  if (entry == nullptr) return EFI_NOT_FOUND;
  // One close ends every open of this agent and controller, whatever the attributes or the count:
  // a record with count 3 disappears at once.
  const size_t removed = std::erase_if(entry->opens, [&](const OPEN_RECORD& open) {
    return open.agent == agent_handle && open.controller == controller_handle;
  });
  return removed == 0 ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::OpenProtocolInformation(
    EFI_HANDLE handle, const EFI_GUID* protocol, EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entry_buffer,
    UINTN* entry_count) {
  events_.CheckTplAtMost("OpenProtocolInformation", TPL_NOTIFY);
  if (protocol == nullptr || entry_buffer == nullptr || entry_count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // FindEntry also gives null for an unknown handle, so that case is EFI_NOT_FOUND too.
  PROTOCOL_ENTRY* entry = FindEntry(handle, *protocol);
  if (entry == nullptr) return EFI_NOT_FOUND;
  std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> information;
  for (const OPEN_RECORD& open : entry->opens) {
    information.push_back({open.agent, open.controller, open.attributes, open.count});
  }
  // A protocol that nobody has opened yields count 0 with a non-null buffer, because Duplicate
  // allocates even for 0 bytes. The caller frees the buffer in either case.
  void* copy = pool_.Duplicate(information.data(),
                               information.size() * sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  *entry_buffer = static_cast<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY*>(copy);
  *entry_count = information.size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocolDatabase::ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** protocol_buffer,
                                                    UINTN* protocol_buffer_count) {
  events_.CheckTplAtMost("ProtocolsPerHandle", TPL_NOTIFY);
  HANDLE_RECORD* record = FindHandle(handle);
  if (record == nullptr || protocol_buffer == nullptr || protocol_buffer_count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<const EFI_GUID*> guids;
  for (const PROTOCOL_ENTRY& entry : record->protocols) guids.push_back(entry.guid);
  // The caller owns the array of pointers but not the GUIDs, which belong to interned_.
  void* copy = pool_.Duplicate(guids.data(), guids.size() * sizeof(EFI_GUID*));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  *protocol_buffer = static_cast<EFI_GUID**>(copy);
  *protocol_buffer_count = guids.size();
  return EFI_SUCCESS;
}

// Installs all pairs or none. Work is done on a local handle, so the caller's handle is written
// only after the last pair succeeded.
EFI_STATUS FakeProtocolDatabase::InstallMultiple(
    EFI_HANDLE* handle, const std::vector<std::pair<const EFI_GUID*, void*>>& pairs) {
  events_.CheckTplAtMost("InstallMultipleProtocolInterfaces", TPL_NOTIFY);
  if (handle == nullptr) return EFI_INVALID_PARAMETER;
  // A new handle must not duplicate the device path of an existing one.
  for (const auto& [guid, interface] : pairs) {
    if (*handle != nullptr || *guid != kDevicePathProtocolGuid) continue;
    auto* path = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(interface);
    EFI_DEVICE_PATH_PROTOCOL* remaining = path;
    EFI_HANDLE existing = nullptr;
    // A match alone is not enough, since a parent device matches a longer path as well. Only when
    // the rest is just the end node does the whole path already exist on a handle.
    if (LocateDevicePath(&kDevicePathProtocolGuid, &remaining, &existing) == EFI_SUCCESS &&
        remaining->type == END_DEVICE_PATH_TYPE) {
      return EFI_ALREADY_STARTED;
    }
  }
  EFI_HANDLE target = *handle;
  std::vector<std::pair<const EFI_GUID*, void*>> done;
  for (const auto& [guid, interface] : pairs) {
    // The first pair can create the handle, and target then carries it to the following pairs.
    // Each pair counts as its own allocation, so a planned failure can strike in the middle.
    const EFI_STATUS status =
        InstallProtocolInterface(&target, guid, EFI_NATIVE_INTERFACE, interface);
    if (EFI_ERROR(status)) {
      // If the handle was new, undoing the last pair removes the handle too.
      for (const auto& [undo_guid, undo_interface] : done) {
        UninstallProtocolInterface(target, undo_guid, undo_interface);
      }
      return status;
    }
    done.emplace_back(guid, interface);
  }
  *handle = target;
  return EFI_SUCCESS;
}

// Removes the pairs in order and puts back the removed ones if a later pair fails. Whatever the
// reason for the failure, the caller sees EFI_INVALID_PARAMETER.
EFI_STATUS FakeProtocolDatabase::UninstallMultiple(
    EFI_HANDLE handle, const std::vector<std::pair<const EFI_GUID*, void*>>& pairs) {
  events_.CheckTplAtMost("UninstallMultipleProtocolInterfaces", TPL_NOTIFY);
  std::vector<std::pair<const EFI_GUID*, void*>> done;
  for (const auto& [guid, interface] : pairs) {
    const EFI_STATUS status = UninstallProtocolInterface(handle, guid, interface);
    if (EFI_ERROR(status)) {
      // Put back what was removed; the handle may have gone with its last protocol.
      EFI_HANDLE target = IsHandle(handle) ? handle : nullptr;
      for (const auto& [redo_guid, redo_interface] : done) {
        // With a null target the first reinstall creates a handle and the rest join it. These are
        // normal installs: they count as allocations and signal registrations.
        InstallProtocolInterface(&target, redo_guid, EFI_NATIVE_INTERFACE, redo_interface);
      }
      return EFI_INVALID_PARAMETER;
    }
    done.emplace_back(guid, interface);
  }
  return EFI_SUCCESS;
}

std::vector<EFI_HANDLE> FakeProtocolDatabase::HandlesWith(const EFI_GUID& protocol) const {
  std::vector<EFI_HANDLE> found;
  for (const auto& [id, record] : handles_) {
    for (const PROTOCOL_ENTRY& entry : record.protocols) {
      // A handle appears once in the result, because Install refuses a second entry with the same
      // GUID.
      if (*entry.guid == protocol) found.push_back(HandleOf(id));
    }
  }
  return found;
}

// Returns copies of the GUIDs and pointers, so the list stays as it was when later calls change
// the database.
std::vector<FakeProtocolDatabase::INSTALLED_PROTOCOL> FakeProtocolDatabase::InstalledProtocols()
    const {
  std::vector<INSTALLED_PROTOCOL> installed;
  for (const auto& [id, record] : handles_) {
    for (const PROTOCOL_ENTRY& entry : record.protocols) {
      installed.push_back({HandleOf(id), *entry.guid, entry.interface, entry.platform});
    }
  }
  return installed;
}

std::vector<FakeProtocolDatabase::INSTALLED_PROTOCOL> FakeProtocolDatabase::DriverProtocols()
    const {
  std::vector<INSTALLED_PROTOCOL> installed = InstalledProtocols();
  // Leaves what was installed through InstallProtocolInterface, alone or by InstallMultiple, so a
  // test can see which protocols remain from the driver.
  std::erase_if(installed, [](const INSTALLED_PROTOCOL& p) { return p.platform; });
  return installed;
}

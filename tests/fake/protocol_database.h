// The handle and protocol database of the fake firmware: install, reinstall and uninstall,
// lookups of every kind, open records, and notifications of arriving protocols. What a test puts
// in place for the driver is the platform's; what the driver installs can be listed, so a test
// sees a protocol that a failed load left behind.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "uefi/system_table.h"

class FakeEvents;
class FakePool;

class FakeProtocolDatabase {
 public:
  struct INSTALLED_PROTOCOL {
    EFI_HANDLE handle;
    EFI_GUID guid;
    void* interface;
    bool platform;
  };

  FakeProtocolDatabase(FakeEvents& events, FakePool& pool) : events_(events), pool_(pool) {}

  // Boot services.
  EFI_STATUS InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID* protocol,
                                      EFI_INTERFACE_TYPE interface_type, void* interface);
  EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* protocol,
                                        void* old_interface, void* new_interface);
  EFI_STATUS UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* protocol,
                                        void* interface);
  EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
  EFI_STATUS RegisterProtocolNotify(const EFI_GUID* protocol, EFI_EVENT event, void** registration);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE search_type, const EFI_GUID* protocol,
                          void* search_key, UINTN* buffer_size, EFI_HANDLE* buffer);
  EFI_STATUS LocateDevicePath(const EFI_GUID* protocol, EFI_DEVICE_PATH_PROTOCOL** device_path,
                              EFI_HANDLE* device);
  EFI_STATUS OpenProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface,
                          EFI_HANDLE agent_handle, EFI_HANDLE controller_handle,
                          uint32_t attributes);
  EFI_STATUS CloseProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent_handle,
                           EFI_HANDLE controller_handle);
  EFI_STATUS OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* protocol,
                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entry_buffer,
                                     UINTN* entry_count);
  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** protocol_buffer,
                                UINTN* protocol_buffer_count);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search_type, const EFI_GUID* protocol,
                                void* search_key, UINTN* no_handles, EFI_HANDLE** buffer);
  EFI_STATUS LocateProtocol(const EFI_GUID* protocol, void* registration, void** interface);
  // The pairs of InstallMultipleProtocolInterfaces, already taken from its argument list. A
  // failure leaves none of them installed.
  EFI_STATUS InstallMultiple(EFI_HANDLE* handle,
                             const std::vector<std::pair<const EFI_GUID*, void*>>& pairs);
  EFI_STATUS UninstallMultiple(EFI_HANDLE handle,
                               const std::vector<std::pair<const EFI_GUID*, void*>>& pairs);

  // For the fake itself and for tests: a protocol of the platform, announced like any other.
  EFI_HANDLE InstallPlatformProtocol(EFI_HANDLE handle, const EFI_GUID& protocol, void* interface);
  void* Find(EFI_HANDLE handle, const EFI_GUID& protocol) const;
  bool IsHandle(EFI_HANDLE handle) const;
  std::vector<EFI_HANDLE> HandlesWith(const EFI_GUID& protocol) const;

  std::vector<INSTALLED_PROTOCOL> InstalledProtocols() const;
  // The protocols the driver installed and has not removed.
  std::vector<INSTALLED_PROTOCOL> DriverProtocols() const;
  bool HasProtocol(const EFI_GUID& protocol) const { return !HandlesWith(protocol).empty(); }

 private:
  struct OPEN_RECORD {
    EFI_HANDLE agent;
    EFI_HANDLE controller;
    uint32_t attributes;
    uint32_t count;
  };
  struct PROTOCOL_ENTRY {
    const EFI_GUID* guid;  // Interned: it stays valid for ProtocolsPerHandle's callers.
    void* interface;
    bool platform;
    std::vector<OPEN_RECORD> opens;
  };
  struct HANDLE_RECORD {
    uint64_t id;
    std::list<PROTOCOL_ENTRY> protocols;
  };
  struct REGISTRATION {
    EFI_GUID guid;
    EFI_EVENT event;
    std::deque<EFI_HANDLE> arrived;
  };

  EFI_STATUS Install(EFI_HANDLE* handle, const EFI_GUID& protocol, void* interface, bool platform);
  HANDLE_RECORD* FindHandle(EFI_HANDLE handle);
  const HANDLE_RECORD* FindHandle(EFI_HANDLE handle) const;
  PROTOCOL_ENTRY* FindEntry(EFI_HANDLE handle, const EFI_GUID& protocol);
  const EFI_GUID* Intern(const EFI_GUID& guid);
  void Announce(EFI_HANDLE handle, const EFI_GUID& protocol);
  REGISTRATION* FindRegistration(void* key);
  std::vector<EFI_HANDLE> Search(EFI_LOCATE_SEARCH_TYPE search_type, const EFI_GUID* protocol,
                                 void* search_key, EFI_STATUS* status);

  FakeEvents& events_;
  FakePool& pool_;
  std::map<uint64_t, HANDLE_RECORD> handles_;
  std::deque<EFI_GUID> interned_;
  std::list<REGISTRATION> registrations_;
  uint64_t next_handle_ = 1;
};

// A TCP4 service of the fake firmware whose connections are real sockets to a server on
// 127.0.0.1, so the client meets real segmenting. Whatever address the driver configures, the
// connection goes to the loopback port the test names; nothing leaves the machine. A poll that
// finds nothing to do lets a little virtual time pass, so the driver's time limits run out
// quickly in real time.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "tests/fake/fake_firmware.h"
#include "uefi/service_binding.h"
#include "uefi/tcp4.h"

class FakeTcp4Service {
 public:
  static constexpr uint64_t kIdlePollMilliseconds = 50;

  FakeTcp4Service(FakeFirmware& firmware, uint16_t loopback_port);
  ~FakeTcp4Service();
  FakeTcp4Service(const FakeTcp4Service&) = delete;
  FakeTcp4Service& operator=(const FakeTcp4Service&) = delete;

  // The handle that carries the service binding.
  EFI_HANDLE Handle() const { return handle_; }
  size_t LiveChildren() const { return children_.size(); }
  size_t ChildrenMade() const { return children_made_; }
  size_t Connections() const { return connections_; }
  // The remote address of the last configuration.
  EFI_IPv4_ADDRESS ConfiguredRemote() const { return configured_remote_; }

  struct CHILD;
  // For the children.
  FakeFirmware& firmware() { return firmware_; }
  uint16_t Port() const { return port_; }
  void NoteConfigured(const EFI_IPv4_ADDRESS& remote) { configured_remote_ = remote; }
  void NoteConnection() { ++connections_; }

 private:
  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE* child);
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE child);

  friend struct CHILD;
  FakeFirmware& firmware_;
  uint16_t port_;
  EFI_HANDLE handle_ = nullptr;
  BOUND_PROTOCOL<EFI_SERVICE_BINDING_PROTOCOL, FakeTcp4Service> binding_;
  std::list<std::unique_ptr<CHILD>> children_;
  size_t children_made_ = 0;
  size_t connections_ = 0;
  EFI_IPv4_ADDRESS configured_remote_ = {};
};

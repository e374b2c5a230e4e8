// The IPv4 configuration protocol of one fake interface. Switching the policy to DHCP brings a
// lease after a delay of virtual time (or never), switching to static drops the address; each
// change signals the events registered for it, as the stack's driver does.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "tests/fake/fake_firmware.h"
#include "uefi/ip4_config2.h"

class FakeIp4Config2 {
 public:
  struct LEASE {
    EFI_IPv4_ADDRESS station;
    EFI_IPv4_ADDRESS mask;
    std::vector<EFI_IP4_ROUTE_TABLE> routes;
  };

  // `lease_after_ms`: how long DHCP takes; none for a server that never answers.
  FakeIp4Config2(FakeFirmware& firmware, LEASE lease, std::optional<uint64_t> lease_after_ms);

  EFI_HANDLE Handle() const { return handle_; }
  EFI_IP4_CONFIG2_POLICY Policy() const { return policy_; }
  size_t Registrations() const;

 private:
  static EFI_STATUS EFIAPI SetData(EFI_IP4_CONFIG2_PROTOCOL* self, EFI_IP4_CONFIG2_DATA_TYPE type,
                                   UINTN size, const void* data);
  static EFI_STATUS EFIAPI GetData(EFI_IP4_CONFIG2_PROTOCOL* self, EFI_IP4_CONFIG2_DATA_TYPE type,
                                   UINTN* size, void* data);
  static EFI_STATUS EFIAPI Register(EFI_IP4_CONFIG2_PROTOCOL* self, EFI_IP4_CONFIG2_DATA_TYPE type,
                                    EFI_EVENT event);
  static EFI_STATUS EFIAPI Unregister(EFI_IP4_CONFIG2_PROTOCOL* self,
                                      EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event);
  void Signal(EFI_IP4_CONFIG2_DATA_TYPE type);

  FakeFirmware& firmware_;
  LEASE lease_;
  std::optional<uint64_t> lease_after_ms_;
  EFI_HANDLE handle_ = nullptr;
  BOUND_PROTOCOL<EFI_IP4_CONFIG2_PROTOCOL, FakeIp4Config2> bound_;
  EFI_IP4_CONFIG2_POLICY policy_ = Ip4Config2PolicyStatic;
  bool has_address_ = false;
  uint64_t generation_ = 0;
  std::map<EFI_IP4_CONFIG2_DATA_TYPE, std::vector<EFI_EVENT>> notified_;
};

/*
 * Simulates the policy and address state of one interface behind a protocol table whose static
 * functions find their object through the bound owner. SetData changes the policy, drops the
 * current address and may schedule a lease on the virtual clock; GetData reports the interface as
 * it stands at that moment. Register and Unregister maintain a list of events per data type, which
 * Signal goes through on each change. A generation counter ties a scheduled lease to the policy
 * change that started it.
 */
#include "tests/fake/fake_ip4_config2.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
}  // namespace

FakeIp4Config2::FakeIp4Config2(FakeFirmware& firmware, LEASE lease,
                               std::optional<uint64_t> lease_after_ms)
    : firmware_(firmware), lease_(std::move(lease)), lease_after_ms_(lease_after_ms) {
  // The table and its owner are filled in before the install, so the protocol is usable as soon as
  // it can be found. The null handle asks for a new one.
  bound_.protocol = {SetData, GetData, Register, Unregister};
  bound_.owner = this;
  handle_ = firmware_.protocols().InstallPlatformProtocol(nullptr, kIp4Config2ProtocolGuid,
                                                          &bound_.protocol);
}

// Adds up the registrations of all data types, so zero means that every event was taken back.
size_t FakeIp4Config2::Registrations() const {
  size_t count = 0;
  for (const auto& [type, events] : notified_) count += events.size();
  return count;
}

void FakeIp4Config2::Signal(EFI_IP4_CONFIG2_DATA_TYPE type) {
  for (EFI_EVENT event : notified_[type]) firmware_.BootServices()->signal_event(event);
}

EFI_STATUS EFIAPI FakeIp4Config2::SetData(EFI_IP4_CONFIG2_PROTOCOL* self,
                                          EFI_IP4_CONFIG2_DATA_TYPE type, UINTN size,
                                          const void* data) {
  FakeIp4Config2& fake = OwnerOf<FakeIp4Config2>(self);
  // Only the policy can be set, and the exact size is required because the copy below reads that
  // many bytes.
  if (type != Ip4Config2DataTypePolicy || size != sizeof(EFI_IP4_CONFIG2_POLICY)) {
    return EFI_UNSUPPORTED;
  }
  std::memcpy(&fake.policy_, data, sizeof(fake.policy_));
  fake.Signal(Ip4Config2DataTypePolicy);
  // Counts each policy change, even to the same policy, which makes any lease still on its way
  // stale.
  ++fake.generation_;
  // The address goes even when DHCP is chosen again. Its event is signaled only if there was an
  // address to lose.
  if (fake.has_address_) {
    fake.has_address_ = false;
    fake.Signal(Ip4Config2DataTypeInterfaceInfo);
  }
  if (fake.policy_ == Ip4Config2PolicyDhcp && fake.lease_after_ms_) {
    const uint64_t generation = fake.generation_;
    fake.firmware_.events().At(*fake.lease_after_ms_ * kNanosecondsPerMillisecond,
                               [&fake, generation] {
                                 // The captured generation decides whether this lease still
                                 // counts: if DHCP was set at generation 1 and static at 2 before
                                 // the lease is due, 1 differs from 2 and nothing happens.
                                 if (generation != fake.generation_) return;
                                 fake.has_address_ = true;
                                 fake.Signal(Ip4Config2DataTypeInterfaceInfo);
                               });
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeIp4Config2::GetData(EFI_IP4_CONFIG2_PROTOCOL* self,
                                          EFI_IP4_CONFIG2_DATA_TYPE type, UINTN* size, void* data) {
  FakeIp4Config2& fake = OwnerOf<FakeIp4Config2>(self);
  if (type != Ip4Config2DataTypeInterfaceInfo || size == nullptr) return EFI_UNSUPPORTED;
  const size_t routes = fake.has_address_ ? fake.lease_.routes.size() : 0;
  // Routes count only while an address is held. A caller can pass a size of 0 first, learn the
  // needed size from EFI_BUFFER_TOO_SMALL and call again with a buffer.
  const UINTN needed =
      sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO) + routes * sizeof(EFI_IP4_ROUTE_TABLE);
  if (*size < needed || data == nullptr) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  auto* info = static_cast<EFI_IP4_CONFIG2_INTERFACE_INFO*>(data);
  *info = {};
  std::memcpy(info->name, u"eth0", sizeof(u"eth0"));
  if (fake.has_address_) {
    info->station_address = fake.lease_.station;
    info->subnet_mask = fake.lease_.mask;
    info->route_table_size = static_cast<uint32_t>(routes);
    // The routes lie directly behind the structure in the caller's own buffer, so the pointer is
    // good only as long as that buffer and needs no separate free.
    info->route_table = reinterpret_cast<EFI_IP4_ROUTE_TABLE*>(info + 1);
    std::copy(fake.lease_.routes.begin(), fake.lease_.routes.end(), info->route_table);
  }
  *size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeIp4Config2::Register(EFI_IP4_CONFIG2_PROTOCOL* self,
                                           EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event) {
  std::vector<EFI_EVENT>& events = OwnerOf<FakeIp4Config2>(self).notified_[type];
  // An event may be registered once per data type, but for several types. Unregister relies on
  // this when it removes a single entry.
  if (std::find(events.begin(), events.end(), event) != events.end()) return EFI_ACCESS_DENIED;
  events.push_back(event);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeIp4Config2::Unregister(EFI_IP4_CONFIG2_PROTOCOL* self,
                                             EFI_IP4_CONFIG2_DATA_TYPE type, EFI_EVENT event) {
  std::vector<EFI_EVENT>& events = OwnerOf<FakeIp4Config2>(self).notified_[type];
  const auto found = std::find(events.begin(), events.end(), event);
  if (found == events.end()) return EFI_NOT_FOUND;
  events.erase(found);
  return EFI_SUCCESS;
}

// A network card of the fake firmware as the managed-network service shows it: each child sends
// whole Ethernet frames to the test's peer and receives the peer's answers through its posted
// receive, filtered by the EtherType it is configured for. The same handle carries an IPv4
// service whose children exist only to be opened. It counts what a careful client must do:
// received frames recycled, sends completed, the filter it listens with.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "tests/fake/fake_firmware.h"
#include "uefi/ip4.h"
#include "uefi/managed_network.h"
#include "uefi/service_binding.h"

class FakeManagedNetwork {
 public:
  static constexpr uint64_t kIdlePollMilliseconds = 10;
  static constexpr uint32_t kMediaHeaderBytes = 14;
  static constexpr uint32_t kMaxPacketBytes = 1500;
  using FRAME = std::vector<uint8_t>;
  // The peer: each frame sent gives the frames it answers with.
  using PEER = std::function<std::vector<FRAME>(const FRAME& frame)>;

  FakeManagedNetwork(FakeFirmware& firmware, std::array<uint8_t, 6> address, PEER peer);
  ~FakeManagedNetwork();
  FakeManagedNetwork(const FakeManagedNetwork&) = delete;
  FakeManagedNetwork& operator=(const FakeManagedNetwork&) = delete;

  EFI_HANDLE Handle() const { return handle_; }
  size_t LiveChildren() const { return mnp_children_.size() + ip_children_.size(); }
  const std::vector<FRAME>& Sent() const { return sent_; }
  size_t Delivered() const { return delivered_; }
  size_t Recycled() const { return recycled_; }
  // The EtherTypes the children were configured for, in order.
  const std::vector<uint16_t>& Filters() const { return filters_; }
  // A frame from the peer that no sent frame asked for.
  void Inject(FRAME frame) { pending_.push_back(std::move(frame)); }

  struct MNP_CHILD;
  struct IP_CHILD;
  // For the children.
  FakeFirmware& firmware() { return firmware_; }
  const std::array<uint8_t, 6>& Address() const { return address_; }
  void NoteSent(const FRAME& frame);
  void NoteFilter(uint16_t ether_type) { filters_.push_back(ether_type); }
  // The next frame from the peer that passes `ether_type`; others are dropped, as the card's
  // filter drops them.
  bool TakeFrame(uint16_t ether_type, FRAME* frame);
  EFI_EVENT RecycleEvent() const { return recycle_event_; }
  void NoteDelivered() { ++delivered_; }

 private:
  static EFI_STATUS EFIAPI CreateMnpChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE* child);
  static EFI_STATUS EFIAPI DestroyMnpChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE child);
  static EFI_STATUS EFIAPI CreateIpChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE* child);
  static EFI_STATUS EFIAPI DestroyIpChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE child);
  static void EFIAPI Recycle(EFI_EVENT event, void* context);

  FakeFirmware& firmware_;
  std::array<uint8_t, 6> address_;
  PEER peer_;
  EFI_HANDLE handle_ = nullptr;
  BOUND_PROTOCOL<EFI_SERVICE_BINDING_PROTOCOL, FakeManagedNetwork> mnp_binding_;
  BOUND_PROTOCOL<EFI_SERVICE_BINDING_PROTOCOL, FakeManagedNetwork> ip_binding_;
  std::list<std::unique_ptr<MNP_CHILD>> mnp_children_;
  std::list<std::unique_ptr<IP_CHILD>> ip_children_;
  std::vector<FRAME> sent_;
  std::deque<FRAME> pending_;
  std::vector<uint16_t> filters_;
  EFI_EVENT recycle_event_ = nullptr;
  size_t delivered_ = 0;
  size_t recycled_ = 0;
};

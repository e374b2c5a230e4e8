// A UDP4 service of the fake firmware for the resolver: what the driver sends goes to the test's
// responder, whose answer (or silence) comes back as a received datagram. It counts what a
// careful client must do: received data recycled, a timed-out receive cancelled.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "tests/fake/fake_firmware.h"
#include "uefi/service_binding.h"
#include "uefi/udp4.h"

class FakeUdp4Service {
 public:
  static constexpr uint64_t kIdlePollMilliseconds = 50;
  static constexpr uint16_t kChosenPort = 49152;
  using RESPONDER = std::function<std::optional<std::vector<uint8_t>>(
      const std::vector<uint8_t>& datagram, const EFI_UDP4_SESSION_DATA& session)>;

  FakeUdp4Service(FakeFirmware& firmware, RESPONDER responder);
  ~FakeUdp4Service();
  FakeUdp4Service(const FakeUdp4Service&) = delete;
  FakeUdp4Service& operator=(const FakeUdp4Service&) = delete;

  EFI_HANDLE Handle() const { return handle_; }
  size_t LiveChildren() const { return children_.size(); }
  const std::vector<std::vector<uint8_t>>& Sent() const { return sent_; }
  const std::vector<EFI_UDP4_SESSION_DATA>& Sessions() const { return sessions_; }
  size_t Recycled() const { return recycled_; }
  size_t ReceivesPosted() const;
  size_t Cancelled() const { return cancelled_; }
  size_t RoutesAdded() const { return routes_added_; }

  struct CHILD;
  // For the children.
  FakeFirmware& firmware() { return firmware_; }
  void NoteSent(const std::vector<uint8_t>& datagram, const EFI_UDP4_SESSION_DATA& session);
  std::optional<std::vector<uint8_t>> TakeReply();
  void NoteCancelled() { ++cancelled_; }
  void NoteRoute() { ++routes_added_; }
  EFI_EVENT RecycleEvent() const { return recycle_event_; }

 private:
  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE* child);
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE child);
  static void EFIAPI Recycle(EFI_EVENT event, void* context);

  FakeFirmware& firmware_;
  RESPONDER responder_;
  EFI_HANDLE handle_ = nullptr;
  BOUND_PROTOCOL<EFI_SERVICE_BINDING_PROTOCOL, FakeUdp4Service> binding_;
  std::list<std::unique_ptr<CHILD>> children_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<EFI_UDP4_SESSION_DATA> sessions_;
  std::vector<std::vector<uint8_t>> replies_;
  EFI_EVENT recycle_event_ = nullptr;
  size_t recycled_ = 0;
  size_t cancelled_ = 0;
  size_t routes_added_ = 0;
};

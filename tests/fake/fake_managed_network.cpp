/*
 * Simulates a network interface whose service bindings create managed-network and IPv4 children,
 * with a peer callback in place of the wire. Transmit joins the fragments into a frame and hands
 * it to the peer at once, and the peer's replies wait in a queue shared by the children. Nothing
 * completes until Poll runs: it finishes the transmits, then moves one matching frame into a
 * posted receive. A child must be configured before it can transmit, receive, cancel or poll.
 * Tokens belong to the caller and are held here only by pointer.
 */
#include "tests/fake/fake_managed_network.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/violation.h"

// The state behind one child's protocol table. The table functions get back to it through `bound`,
// so its address must not change while the protocol is installed.
struct FakeManagedNetwork::MNP_CHILD {
  FakeManagedNetwork* network = nullptr;
  EFI_HANDLE handle = nullptr;
  BOUND_PROTOCOL<EFI_MANAGED_NETWORK_PROTOCOL, MNP_CHILD> bound{};
  bool configured = false;
  uint16_t filter = 0;
  // Transmits accepted but not yet completed; Poll completes them and a reset aborts them.
  std::vector<EFI_MANAGED_NETWORK_COMPLETION_TOKEN*> sent;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN* receive = nullptr;
  // A completed receive points into this structure and `frame`, so its data lasts until the child
  // takes its next frame or is destroyed.
  EFI_MANAGED_NETWORK_RECEIVE_DATA receive_data = {};
  FRAME frame;

  void Complete(EFI_MANAGED_NETWORK_COMPLETION_TOKEN& token, EFI_STATUS status) {
    // The status is written before the signal because a notify function may read it right away.
    token.status = status;
    network->firmware().BootServices()->signal_event(token.event);
  }
  void AbortReceive() {
    if (receive == nullptr) return;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN* aborted = receive;
    // Cleared before the signal, since Receive refuses a new token while one is posted and the
    // notify function may want to post again.
    receive = nullptr;
    Complete(*aborted, EFI_ABORTED);
  }
};

// The table stays zeroed: this child offers a protocol that can be found and opened, but no
// functions to call.
struct FakeManagedNetwork::IP_CHILD {
  EFI_HANDLE handle = nullptr;
  EFI_IP4_PROTOCOL protocol = {};
};

namespace {

using MNP_CHILD = FakeManagedNetwork::MNP_CHILD;
MNP_CHILD& Child(EFI_MANAGED_NETWORK_PROTOCOL* self) { return OwnerOf<MNP_CHILD>(self); }

// The type follows the destination and source addresses of six bytes each.
constexpr size_t kEtherTypeOffset = 12;

// The type is big-endian on the wire: the bytes 08 00 give 0x0800. The frame must reach past the
// type field, which TakeFrame checks before it calls this.
uint16_t EtherTypeOf(const FakeManagedNetwork::FRAME& frame) {
  return static_cast<uint16_t>(frame[kEtherTypeOffset] << 8 | frame[kEtherTypeOffset + 1]);
}

// Either output may be null. Both are filled in even for a child that is not configured; only the
// status tells the difference.
EFI_STATUS EFIAPI GetModeData(EFI_MANAGED_NETWORK_PROTOCOL* self,
                              EFI_MANAGED_NETWORK_CONFIG_DATA* config,
                              EFI_SIMPLE_NETWORK_MODE* snp_mode) {
  MNP_CHILD& child = Child(self);
  if (snp_mode != nullptr) {
    *snp_mode = {};
    snp_mode->state = EfiSimpleNetworkInitialized;
    snp_mode->hw_address_size = 6;
    snp_mode->media_header_size = FakeManagedNetwork::kMediaHeaderBytes;
    snp_mode->max_packet_size = FakeManagedNetwork::kMaxPacketBytes;
    std::copy(child.network->Address().begin(), child.network->Address().end(),
              snp_mode->current_address.addr);
    std::fill_n(snp_mode->broadcast_address.addr, 6, 0xFF);
    snp_mode->media_present = 1;
  }
  if (config != nullptr) {
    *config = {};
    config->protocol_type_filter = child.filter;
  }
  return child.configured ? EFI_SUCCESS : EFI_NOT_STARTED;
}

EFI_STATUS EFIAPI Configure(EFI_MANAGED_NETWORK_PROTOCOL* self,
                            const EFI_MANAGED_NETWORK_CONFIG_DATA* config) {
  MNP_CHILD& child = Child(self);
  if (config == nullptr) {
    // A reset flushes the queues: what was posted comes back aborted.
    child.AbortReceive();
    for (EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token : child.sent) {
      child.Complete(*token, EFI_ABORTED);
    }
    child.sent.clear();
    child.configured = false;
    return EFI_SUCCESS;
  }
  // Configuring again replaces the filter but leaves posted tokens in place; only the null
  // configuration above flushes them.
  child.configured = true;
  child.filter = config->protocol_type_filter;
  child.network->NoteFilter(child.filter);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI McastIpToMac(EFI_MANAGED_NETWORK_PROTOCOL*, BOOLEAN, const EFI_IP_ADDRESS*,
                               EFI_MAC_ADDRESS*) {
  // Multicast is not simulated, so both this and Groups refuse every request.
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Groups(EFI_MANAGED_NETWORK_PROTOCOL*, BOOLEAN, const EFI_MAC_ADDRESS*) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Transmit(EFI_MANAGED_NETWORK_PROTOCOL* self,
                           EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
  MNP_CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  if (token == nullptr || token->event == nullptr || token->packet.tx_data == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_MANAGED_NETWORK_TRANSMIT_DATA& data = *token->packet.tx_data;
  // The frame is a copy, so what the network records and the peer sees does not depend on the
  // caller's fragment buffers afterwards.
  FakeManagedNetwork::FRAME frame;
  for (uint32_t i = 0; i < data.fragment_count; ++i) {
    const auto* bytes = static_cast<const uint8_t*>(data.fragment_table[i].fragment_buffer);
    frame.insert(frame.end(), bytes, bytes + data.fragment_table[i].fragment_length);
  }
  // Without addresses the fragments carry the whole frame, header included.
  if (data.destination_address == nullptr &&
      (data.header_length != FakeManagedNetwork::kMediaHeaderBytes ||
       frame.size() != size_t{data.header_length} + data.data_length)) {
    // The header must have its full length and the fragments must add up exactly: a data_length of
    // 46 calls for 46 bytes beyond the header.
    return EFI_INVALID_PARAMETER;
  }
  if (data.data_length > FakeManagedNetwork::kMaxPacketBytes) return EFI_BUFFER_TOO_SMALL;
  // The peer answers within this call, so replies may be queued before the transmit completes. The
  // token itself waits for the next Poll.
  child.network->NoteSent(frame);
  child.sent.push_back(token);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Receive(EFI_MANAGED_NETWORK_PROTOCOL* self,
                          EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
  MNP_CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  if (token == nullptr || token->event == nullptr) return EFI_INVALID_PARAMETER;
  // A child holds one receive at a time; the next can be posted once this one is completed or
  // aborted.
  if (child.receive != nullptr) return EFI_ACCESS_DENIED;
  child.receive = token;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Cancel(EFI_MANAGED_NETWORK_PROTOCOL* self,
                         EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
  MNP_CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  // Only a receive can be canceled. A null token cancels whatever is posted and succeeds even if
  // nothing is, while the token of a transmit gives EFI_NOT_FOUND because its frame has already
  // gone out.
  if (child.receive != nullptr && (token == nullptr || token == child.receive)) {
    child.AbortReceive();
    return EFI_SUCCESS;
  }
  return token == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI Poll(EFI_MANAGED_NETWORK_PROTOCOL* self) {
  MNP_CHILD& child = Child(self);
  if (!child.configured) return EFI_NOT_STARTED;
  bool progressed = !child.sent.empty();
  // The list is moved out first because a completion may run a notify function that transmits
  // again. Such a token joins the emptied child.sent and waits for the next Poll instead of
  // disturbing this loop.
  std::vector<EFI_MANAGED_NETWORK_COMPLETION_TOKEN*> sent = std::move(child.sent);
  child.sent.clear();
  for (EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token : sent) child.Complete(*token, EFI_SUCCESS);
  // The queue is touched only when a receive is posted, since TakeFrame drops frames that do not
  // match. A receive posted by a notify function in the loop above can already be served here.
  if (child.receive != nullptr && child.network->TakeFrame(child.filter, &child.frame)) {
    EFI_MANAGED_NETWORK_RECEIVE_DATA& data = child.receive_data;
    data = {};
    // The receiver signals this event when it is done with the data, and Recycle counts it;
    // NoteDelivered below marks the other side of that exchange.
    data.recycle_event = child.network->RecycleEvent();
    data.packet_length = static_cast<uint32_t>(child.frame.size());
    data.header_length = FakeManagedNetwork::kMediaHeaderBytes;
    data.address_length = 6;
    data.data_length = data.packet_length - data.header_length;
    data.protocol_type = EtherTypeOf(child.frame);
    // All these pointers lead into the one stored frame: destination at byte 0, source at byte 6
    // and payload behind the header.
    data.media_header = child.frame.data();
    data.destination_address = child.frame.data();
    data.source_address = child.frame.data() + 6;
    data.packet_data = child.frame.data() + data.header_length;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token = child.receive;
    child.receive = nullptr;
    token->packet.rx_data = &data;
    child.network->NoteDelivered();
    child.Complete(*token, EFI_SUCCESS);
    progressed = true;
  }
  // A poll that achieved nothing lets virtual time pass, so a caller polling until a timer fires
  // does not loop forever.
  if (!progressed) child.network->firmware().AdvanceTime(FakeManagedNetwork::kIdlePollMilliseconds);
  return EFI_SUCCESS;
}

}  // namespace

// Both service bindings go on one handle: the first install creates it and the second reuses it.
// The single recycle event serves all children.
FakeManagedNetwork::FakeManagedNetwork(FakeFirmware& firmware, std::array<uint8_t, 6> address,
                                       PEER peer)
    : firmware_(firmware), address_(address), peer_(std::move(peer)) {
  mnp_binding_.protocol = {CreateMnpChild, DestroyMnpChild};
  mnp_binding_.owner = this;
  ip_binding_.protocol = {CreateIpChild, DestroyIpChild};
  ip_binding_.owner = this;
  handle_ = firmware_.protocols().InstallPlatformProtocol(
      nullptr, kManagedNetworkServiceBindingProtocolGuid, &mnp_binding_.protocol);
  firmware_.protocols().InstallPlatformProtocol(handle_, kIp4ServiceBindingProtocolGuid,
                                                &ip_binding_.protocol);
  recycle_event_ =
      firmware_.events().CreatePlatformEvent(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, Recycle, this);
}

// Defined here, where MNP_CHILD and IP_CHILD are complete types, because destroying the owned
// children needs their definitions.
FakeManagedNetwork::~FakeManagedNetwork() = default;

void FakeManagedNetwork::NoteSent(const FRAME& frame) {
  sent_.push_back(frame);
  // The peer sees each frame once, in sending order, and may return any number of replies,
  // including none.
  for (FRAME& reply : peer_(frame)) pending_.push_back(std::move(reply));
}

// Takes the oldest frame of the wanted type and discards whatever lies before it. With a filter of
// 0x0800, a queued 0x0806 frame ahead of it is lost, as is one too short for a header. False means
// that the queue is now empty.
bool FakeManagedNetwork::TakeFrame(uint16_t ether_type, FRAME* frame) {
  while (!pending_.empty()) {
    FRAME next = std::move(pending_.front());
    pending_.pop_front();
    if (next.size() >= kMediaHeaderBytes && EtherTypeOf(next) == ether_type) {
      *frame = std::move(next);
      return true;
    }
  }
  return false;
}

void EFIAPI FakeManagedNetwork::Recycle(EFI_EVENT, void* context) {
  ++static_cast<FakeManagedNetwork*>(context)->recycled_;
}

EFI_STATUS EFIAPI FakeManagedNetwork::CreateMnpChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                     EFI_HANDLE* child_handle) {
  FakeManagedNetwork& network = OwnerOf<FakeManagedNetwork>(self);
  auto child = std::make_unique<MNP_CHILD>();
  child->network = &network;
  child->bound.protocol = {GetModeData, Configure, McastIpToMac, Groups,
                           Transmit,    Receive,   Cancel,       Poll};
  // The owner is the heap object itself, whose address stays the same when the unique_ptr moves
  // into the list below.
  child->bound.owner = child.get();
  child->handle = network.firmware_.protocols().InstallPlatformProtocol(
      nullptr, kManagedNetworkProtocolGuid, &child->bound.protocol);
  *child_handle = child->handle;
  network.mnp_children_.push_back(std::move(child));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeManagedNetwork::DestroyMnpChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                      EFI_HANDLE child_handle) {
  FakeManagedNetwork& network = OwnerOf<FakeManagedNetwork>(self);
  for (auto it = network.mnp_children_.begin(); it != network.mnp_children_.end(); ++it) {
    if ((*it)->handle != child_handle) continue;
    // A receive still posted is reported, but the child is destroyed all the same and the token is
    // not completed.
    if ((*it)->receive != nullptr) ReportViolation("MNP child destroyed with a receive posted");
    const EFI_STATUS status = network.firmware_.protocols().UninstallProtocolInterface(
        child_handle, &kManagedNetworkProtocolGuid, &(*it)->bound.protocol);
    // On failure the child stays in the list, so whoever still has the protocol open does not hold
    // a pointer to freed memory.
    if (EFI_ERROR(status)) {
      ReportViolation("MNP child destroyed while its protocol is still open");
      return status;
    }
    network.mnp_children_.erase(it);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

// Like CreateMnpChild, ignores what *child_handle held before and always puts the child on a new
// handle.
EFI_STATUS EFIAPI FakeManagedNetwork::CreateIpChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                    EFI_HANDLE* child_handle) {
  FakeManagedNetwork& network = OwnerOf<FakeManagedNetwork>(self);
  auto child = std::make_unique<IP_CHILD>();
  child->handle = network.firmware_.protocols().InstallPlatformProtocol(nullptr, kIp4ProtocolGuid,
                                                                        &child->protocol);
  *child_handle = child->handle;
  network.ip_children_.push_back(std::move(child));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeManagedNetwork::DestroyIpChild(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                     EFI_HANDLE child_handle) {
  FakeManagedNetwork& network = OwnerOf<FakeManagedNetwork>(self);
  for (auto it = network.ip_children_.begin(); it != network.ip_children_.end(); ++it) {
    if ((*it)->handle != child_handle) continue;
    const EFI_STATUS status = network.firmware_.protocols().UninstallProtocolInterface(
        child_handle, &kIp4ProtocolGuid, &(*it)->protocol);
    if (EFI_ERROR(status)) {
      ReportViolation("IPv4 child destroyed while its protocol is still open");
      return status;
    }
    // Erased only after the uninstall succeeded, because the protocol table lies inside the child.
    // The return that follows matters too: erasing invalidates the iterator.
    network.ip_children_.erase(it);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

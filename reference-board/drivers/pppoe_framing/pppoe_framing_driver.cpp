// The board's PPPoE framing driver: while the setup utility's PPPoE session is up, it carries the
// stock IPv4 layer's packets inside the session. It wraps each card's simple-network protocol in
// place: IPv4 frames leave as session frames to the access concentrator and session frames
// carrying IPv4 come back as plain IPv4 frames; address requests are answered here, since every
// address is reached through the concentrator; all other frames pass untouched, so the client's
// own discovery and control frames still reach it. The cards' largest packet is narrowed to the
// session's MTU once, at start, and their network stacks restarted so that they take it.
#include <algorithm>
#include <cstring>

#include "platform/runtime.h"
#include "reference-board/common/board_log.h"
#include "reference-board/common/handle_buffer.h"
#include "reference-board/common/raised_tpl.h"
#include "reference-board/drivers/pppoe_framing/session_framing.h"
#include "uefi/simple_network.h"
#include "uefi/system_table.h"

namespace {

constexpr size_t kMaxCards = 8;
constexpr size_t kFramesInFlight = 8;
constexpr size_t kQueuedReplies = 4;
constexpr size_t kEtherTypeOffset = 12;
constexpr size_t kMacBytes = 6;

struct IN_FLIGHT {
  bool busy = false;
  void* callers_buffer = nullptr;  // What the card's user sent, given back once ours is sent.
  uint8_t frame[kFrameLimit] = {};
};

struct REPLY {
  size_t size = 0;
  uint8_t frame[kEthernetHeaderBytes + 28] = {};
};

struct CARD {
  EFI_SIMPLE_NETWORK_PROTOCOL* snp = nullptr;
  EFI_SIMPLE_NETWORK_GET_STATUS get_status = nullptr;
  EFI_SIMPLE_NETWORK_TRANSMIT transmit = nullptr;
  EFI_SIMPLE_NETWORK_RECEIVE receive = nullptr;
  IN_FLIGHT in_flight[kFramesInFlight];
  // Buffers answered here without reaching the card, for GetStatus to give back.
  void* answered[kFramesInFlight] = {};
  size_t answered_count = 0;
  REPLY replies[kQueuedReplies];
  size_t reply_count = 0;
};

EFI_BOOT_SERVICES* gBoot = nullptr;
CARD gCards[kMaxCards];
size_t gCardCount = 0;
const VornPppoeData* gRecord = nullptr;

CARD* CardOf(EFI_SIMPLE_NETWORK_PROTOCOL* snp) {
  for (size_t i = 0; i < gCardCount; ++i) {
    if (gCards[i].snp == snp) return &gCards[i];
  }
  return nullptr;
}

// The session that this card carries, or none. The record appears when the client's first
// session opens and stays, updated in place, for later ones.
const VornPppoeData* SessionOf(const CARD& card) {
  if (gRecord == nullptr) {
    void* record = nullptr;
    if (EFI_ERROR(gBoot->locate_protocol(&kVornPppoeDataGuid, nullptr, &record))) {
      return nullptr;
    }
    gRecord = static_cast<const VornPppoeData*>(record);
  }
  if (gRecord == nullptr || gRecord->valid != 1 || card.snp->mode == nullptr ||
      std::memcmp(gRecord->client_address, card.snp->mode->current_address.addr, kMacBytes) != 0) {
    return nullptr;
  }
  return gRecord;
}

uint16_t EtherTypeOf(const uint8_t* frame) {
  return static_cast<uint16_t>(frame[kEtherTypeOffset] << 8 | frame[kEtherTypeOffset + 1]);
}

EFI_STATUS SendInSession(CARD& card, const VornPppoeData& record, ByteSpan ipv4,
                         void* callers_buffer) {
  IN_FLIGHT* slot = std::find_if(std::begin(card.in_flight), std::end(card.in_flight),
                                 [](const IN_FLIGHT& in_flight) { return !in_flight.busy; });
  if (slot == std::end(card.in_flight)) return EFI_NOT_READY;
  const std::optional<size_t> size = FrameIpv4(record, ipv4, slot->frame);
  if (!size) return EFI_BUFFER_TOO_SMALL;
  const EFI_STATUS status =
      card.transmit(card.snp, 0, *size, slot->frame, nullptr, nullptr, nullptr);
  if (!EFI_ERROR(status)) {
    slot->busy = true;
    slot->callers_buffer = callers_buffer;
  }
  return status;
}

// An address request is answered as if the concentrator held every address; the request itself
// never leaves.
EFI_STATUS AnswerArp(CARD& card, const VornPppoeData& record, ByteSpan arp, void* callers_buffer) {
  if (card.answered_count == kFramesInFlight) return EFI_NOT_READY;
  if (card.reply_count < kQueuedReplies) {
    REPLY& reply = card.replies[card.reply_count];
    if (const std::optional<size_t> size = ArpReply(record, arp, reply.frame)) {
      reply.size = *size;
      ++card.reply_count;
    }
  }
  card.answered[card.answered_count++] = callers_buffer;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Transmit(EFI_SIMPLE_NETWORK_PROTOCOL* self, UINTN header_size, UINTN buffer_size,
                           void* buffer, const EFI_MAC_ADDRESS* source,
                           const EFI_MAC_ADDRESS* destination, const uint16_t* protocol) {
  CARD* card = CardOf(self);
  if (card == nullptr) return EFI_DEVICE_ERROR;
  RaisedTpl raised(gBoot, TPL_NOTIFY);
  const VornPppoeData* record = SessionOf(*card);
  if (record != nullptr && buffer != nullptr && buffer_size >= kEthernetHeaderBytes &&
      (header_size == 0 || (header_size == kEthernetHeaderBytes && protocol != nullptr))) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const uint16_t ether_type = header_size == 0 ? EtherTypeOf(bytes) : *protocol;
    const ByteSpan payload(bytes + kEthernetHeaderBytes, buffer_size - kEthernetHeaderBytes);
    if (ether_type == kEtherTypeIpv4) return SendInSession(*card, *record, payload, buffer);
    if (ether_type == kEtherTypeArp) return AnswerArp(*card, *record, payload, buffer);
  }
  return card->transmit(self, header_size, buffer_size, buffer, source, destination, protocol);
}

EFI_STATUS EFIAPI GetStatus(EFI_SIMPLE_NETWORK_PROTOCOL* self, uint32_t* interrupt_status,
                            void** tx_buffer) {
  CARD* card = CardOf(self);
  if (card == nullptr) return EFI_DEVICE_ERROR;
  RaisedTpl raised(gBoot, TPL_NOTIFY);
  const EFI_STATUS status = card->get_status(self, interrupt_status, tx_buffer);
  if (EFI_ERROR(status)) return status;
  if (tx_buffer != nullptr && *tx_buffer != nullptr) {
    // A session frame of ours is done: the caller sees its own buffer come back.
    for (IN_FLIGHT& slot : card->in_flight) {
      if (slot.busy && *tx_buffer == slot.frame) {
        *tx_buffer = slot.callers_buffer;
        slot.busy = false;
        break;
      }
    }
  } else if (tx_buffer != nullptr && card->answered_count > 0) {
    *tx_buffer = card->answered[0];
    std::copy(card->answered + 1, card->answered + card->answered_count, card->answered);
    --card->answered_count;
  }
  if (interrupt_status != nullptr && card->reply_count > 0) {
    *interrupt_status |= EFI_SIMPLE_NETWORK_RECEIVE_INTERRUPT;
  }
  return status;
}

void Describe(const uint8_t* frame, UINTN size, UINTN* header_size, UINTN* buffer_size,
              EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination, uint16_t* protocol) {
  *buffer_size = size;
  if (header_size != nullptr) *header_size = kEthernetHeaderBytes;
  if (destination != nullptr) std::copy_n(frame, kMacBytes, destination->addr);
  if (source != nullptr) std::copy_n(frame + kMacBytes, kMacBytes, source->addr);
  if (protocol != nullptr) *protocol = EtherTypeOf(frame);
}

EFI_STATUS EFIAPI Receive(EFI_SIMPLE_NETWORK_PROTOCOL* self, UINTN* header_size, UINTN* buffer_size,
                          void* buffer, EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination,
                          uint16_t* protocol) {
  CARD* card = CardOf(self);
  if (card == nullptr) return EFI_DEVICE_ERROR;
  if (buffer_size == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  RaisedTpl raised(gBoot, TPL_NOTIFY);
  auto* bytes = static_cast<uint8_t*>(buffer);
  if (card->reply_count > 0) {
    const REPLY& reply = card->replies[0];
    if (*buffer_size < reply.size) {
      *buffer_size = reply.size;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(bytes, reply.frame, reply.size);
    Describe(bytes, reply.size, header_size, buffer_size, source, destination, protocol);
    std::copy(card->replies + 1, card->replies + card->reply_count, card->replies);
    --card->reply_count;
    return EFI_SUCCESS;
  }
  const EFI_STATUS status =
      card->receive(self, header_size, buffer_size, buffer, source, destination, protocol);
  if (EFI_ERROR(status)) return status;
  const VornPppoeData* record = SessionOf(*card);
  if (record == nullptr) return status;
  const std::optional<ByteSpan> ipv4 = UnframeIpv4(*record, ByteSpan(bytes, *buffer_size));
  if (!ipv4) return status;
  // The packet moves down over the session header, under a plain IPv4 header.
  const size_t size = ipv4->size();
  std::memmove(bytes + kEthernetHeaderBytes, ipv4->data(), size);
  std::memcpy(bytes, record->client_address, kMacBytes);
  std::memcpy(bytes + kMacBytes, record->server_address, kMacBytes);
  bytes[kEtherTypeOffset] = static_cast<uint8_t>(kEtherTypeIpv4 >> 8);
  bytes[kEtherTypeOffset + 1] = static_cast<uint8_t>(kEtherTypeIpv4);
  Describe(bytes, kEthernetHeaderBytes + size, header_size, buffer_size, source, destination,
           protocol);
  return status;
}

void Wrap(EFI_SIMPLE_NETWORK_PROTOCOL* snp) {
  CARD& card = gCards[gCardCount++];
  card.snp = snp;
  RaisedTpl raised(gBoot, TPL_NOTIFY);
  card.get_status = snp->get_status;
  card.transmit = snp->transmit;
  card.receive = snp->receive;
  snp->get_status = GetStatus;
  snp->transmit = Transmit;
  snp->receive = Receive;
}

// The IPv4 layer takes a card's largest packet when it starts on the card: the card's users are
// restarted after it is narrowed.
void NarrowToSessionMtu(EFI_HANDLE handle, EFI_SIMPLE_NETWORK_PROTOCOL* snp) {
  if (snp->mode == nullptr || snp->mode->max_packet_size <= kSessionMtu) return;
  gBoot->disconnect_controller(handle, nullptr, nullptr);
  snp->mode->max_packet_size = kSessionMtu;
  gBoot->connect_controller(handle, nullptr, nullptr, true);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  gBoot = system_table->boot_services;
  HandleBuffer cards(gBoot, kSimpleNetworkProtocolGuid);
  for (EFI_HANDLE handle : cards.Handles()) {
    if (gCardCount == kMaxCards) break;
    void* snp = nullptr;
    if (EFI_ERROR(gBoot->handle_protocol(handle, &kSimpleNetworkProtocolGuid, &snp))) continue;
    auto* card = static_cast<EFI_SIMPLE_NETWORK_PROTOCOL*>(snp);
    Wrap(card);
    NarrowToSessionMtu(handle, card);
  }
  BoardLog("pppoe framing: %u cards", static_cast<unsigned>(gCardCount));
  return EFI_SUCCESS;
}

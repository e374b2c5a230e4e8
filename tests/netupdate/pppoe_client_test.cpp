// The PPPoE client protocol as the update flow calls it, over a fake card whose peer answers as
// a PPPoE server with pppd behind it would: the link, the session record for the IPv4 layer,
// the card's filter and children, and the limits that end every wait.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "netupdate/clients/ppp_auth.h"
#include "netupdate/clients/ppp_packet.h"
#include "netupdate/clients/pppoe_client.h"
#include "netupdate/clients/pppoe_frame.h"
#include "tests/fake/fake_managed_network.h"
#include "tests/fake/status_code.h"
#include "tests/netupdate/net_client_test.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<uint8_t>;

// ToClient() writes this as the destination of each server frame, and Connect() gives the same
// bytes to the fake card.
constexpr std::array<uint8_t, 6> kCard = {0x52, 0x54, 0x00, 0x00, 0x00, 0x10};
constexpr MAC_ADDRESS kServer = {0x52, 0x54, 0x00, 0x00, 0x00, 0x20};
constexpr char kName[] = "dsl-user";
constexpr char kPassword[] = "Secret-Pass-42";
constexpr uint8_t kPool[] = {10, 67, 2, 3};
constexpr uint8_t kServerIp[] = {10, 0, 0, 1};
constexpr uint8_t kDns[] = {10, 0, 0, 53};
// These two IPCP option types are the only ones the server grants. Any other type makes Ipcp()
// reject the request.
constexpr uint8_t NCP_IP_ADDRESS = 0x03;
constexpr uint8_t NCP_PRIMARY_DNS_ADDRESS = 0x81;
// This is an LCP option number. It equals NCP_IP_ADDRESS, but LCP and IPCP number their options
// separately, so the two never meet in one packet.
constexpr uint8_t kLcpAuthentication = 0x03;

// What the peer does after discovery.
enum class PEER_MODE { kPap, kSilent };

// A PPPoE server with pppd behind it, frame by frame: it offers and confirms a session, asks for
// PAP, checks the account, and hands out the pool's address and its name server.
class ScriptedServer {
 public:
  // The password is what the server expects. The client always sends kPassword, so any other value
  // here makes Pap() answer with a Nak.
  ScriptedServer(PEER_MODE mode, std::string password) : mode_(mode), password_(password) {}

  // Returns the frames to deliver in reply, in order; an empty list is silence. Discovery is
  // answered before the mode is looked at, so a kSilent peer still hands out a session and only
  // then goes quiet.
  std::vector<Bytes> Answer(const Bytes& frame) {
    const std::optional<PPPOE_FRAME_VIEW> view = ParsePppoeFrame(frame);
    if (!view || !answering_) return {};
    if (view->ether_type == kEtherTypePppoeDiscovery) return Discovery(*view);
    // Session frames must carry the id given in the PADS. After NextSession() a frame with the
    // earlier id gets no answer.
    if (mode_ == PEER_MODE::kSilent || view->session_id != session_) return {};
    // The PPP protocol number leads the payload, high byte first: 0xC0 0x21 becomes 0xC021, which
    // is LCP. The packet proper starts after these two bytes.
    const uint16_t protocol = static_cast<uint16_t>(view->payload[0] << 8 | view->payload[1]);
    const std::optional<LCP_PACKET> packet = ParsePppPacket(view->payload.subspan(2));
    if (!packet) return {};
    if (protocol == kPppLcp) return Lcp(*packet);
    if (protocol == kPppPap) return Pap(*packet);
    if (protocol == kPppIpcp) return Ipcp(*packet);
    return {};
  }

  // Affects the next PADS and every PPP frame after it, so call it between two links, not during
  // one.
  void NextSession() { ++session_; }
  // Stops discovery too, unlike kSilent, and lasts for the life of this object.
  void FallSilent() { answering_ = false; }
  uint16_t Session() const { return session_; }

 private:
  // Builds a whole Ethernet frame. The PPPoE length counts only the payload, high byte first: an
  // 18-byte payload is written as 0x00 0x12.
  Bytes ToClient(uint16_t ether_type, uint8_t code, uint16_t session, const Bytes& payload) {
    Bytes frame(kCard.begin(), kCard.end());
    frame.insert(frame.end(), kServer.begin(), kServer.end());
    const Bytes header = {static_cast<uint8_t>(ether_type >> 8),
                          static_cast<uint8_t>(ether_type),
                          kPppoeVersionType,
                          code,
                          static_cast<uint8_t>(session >> 8),
                          static_cast<uint8_t>(session),
                          static_cast<uint8_t>(payload.size() >> 8),
                          static_cast<uint8_t>(payload.size())};
    frame.insert(frame.end(), header.begin(), header.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
  }
  // The PPP length covers code, identifier, the length field itself and the data, but not the
  // protocol number. Four data bytes give a PPP length of 8 and a PPPoE length of 10.
  Bytes Ppp(uint16_t protocol, uint8_t code, uint8_t identifier, const Bytes& data) {
    Bytes payload = {static_cast<uint8_t>(protocol >> 8),
                     static_cast<uint8_t>(protocol),
                     code,
                     identifier,
                     static_cast<uint8_t>((data.size() + 4) >> 8),
                     static_cast<uint8_t>(data.size() + 4)};
    payload.insert(payload.end(), data.begin(), data.end());
    return ToClient(kEtherTypePppoeSession, kPppoeSessionData, session_, payload);
  }

  std::vector<Bytes> Discovery(const PPPOE_FRAME_VIEW& view) {
    // The client's tags go back as they came, with the server's name on an offer.
    Bytes tags(view.payload.begin(), view.payload.end());
    if (view.code == kPppoePadi) {
      // One tag: type 0x0102, length 2, then the two letters. The length must change with the
      // name.
      tags.insert(tags.end(), {0x01, 0x02, 0x00, 0x02, 'a', 'c'});
      // No session exists at the offer, so its id is 0. The PADS below is the first frame to carry
      // the real one.
      return {ToClient(kEtherTypePppoeDiscovery, kPppoePado, 0, tags)};
    }
    if (view.code == kPppoePadr)
      return {ToClient(kEtherTypePppoeDiscovery, kPppoePads, session_, tags)};
    // A PADT ends here, as it asks for no reply.
    return {};
  }

  std::vector<Bytes> Lcp(const LCP_PACKET& packet) {
    const Bytes data(packet.data.begin(), packet.data.end());
    if (packet.code == kConfigureRequest) {
      // The Ack returns the client's options unchanged under the same identifier, which is how the
      // client matches it to its request. The server's own request follows, with its own
      // identifier 0x41. Its MRU 0x05D4 is 1492: an Ethernet payload of 1500 less 6 bytes of PPPoE
      // header and 2 of PPP protocol.
      std::vector<Bytes> answer = {Ppp(kPppLcp, kConfigureAck, packet.identifier, data)};
      // pppd's own request: its MRU, PAP, a magic number.
      answer.push_back(Ppp(kPppLcp, kConfigureRequest, 0x41,
                           {0x01, 0x04, 0x05, 0xD4, kLcpAuthentication, 0x04, 0xC0, 0x23, 0x05,
                            0x06, 0xDE, 0xAD, 0xBE, 0xEF}));
      return answer;
    }
    if (packet.code == kEchoRequest) {
      // The reply carries the magic number that the server announced in its Configure-Request.
      return {Ppp(kPppLcp, kEchoReply, packet.identifier, {0xDE, 0xAD, 0xBE, 0xEF})};
    }
    // The client's Ack to the server's request lands here. The server keeps no negotiation state,
    // so authentication is accepted at any time.
    return {};
  }

  std::vector<Bytes> Pap(const LCP_PACKET& packet) {
    const ByteSpan data = packet.data;
    // The data is a length byte and the name, then a length byte and the password. With "dsl-user"
    // the name length is 8 and the password starts at 2 + 8 = 10. The name is skipped, so the
    // password alone decides.
    const size_t name_length = data[0];
    const std::string password(data.begin() + 2 + name_length, data.end());
    if (password != password_) return {Ppp(kPppPap, kPapAuthenticateNak, packet.identifier, {0})};
    Bytes ipcp = {NCP_IP_ADDRESS, 0x06};
    ipcp.insert(ipcp.end(), std::begin(kServerIp), std::end(kServerIp));
    // The Ack and the server's first IPCP request go out together, so address negotiation starts
    // without another frame from the client. The single 0 is an empty message.
    return {Ppp(kPppPap, kPapAuthenticateAck, packet.identifier, {0}),
            Ppp(kPppIpcp, kConfigureRequest, 1, ipcp)};
  }

  // pppd rejects what it does not serve (the secondary name server here), then names the
  // address and name server it assigns until the request carries them.
  std::vector<Bytes> Ipcp(const LCP_PACKET& packet) {
    if (packet.code != kConfigureRequest) return {};
    Bytes rejected;
    // Collects each unserved option whole, with its type and length bytes, because a
    // Configure-Reject must return the options as they were sent.
    ForEachPppOption(packet.data, [&](const PPP_OPTION& option) {
      if (option.type != NCP_IP_ADDRESS && option.type != NCP_PRIMARY_DNS_ADDRESS) {
        rejected.insert(rejected.end(), option.whole.begin(), option.whole.end());
      }
    });
    // Rejection comes before any Nak. A request with the address and both name servers first loses
    // the secondary one; the next is answered with the assigned values, and the one that repeats
    // them gets the Ack.
    if (!rejected.empty()) return {Ppp(kPppIpcp, kConfigureReject, packet.identifier, rejected)};
    Bytes wanted = {NCP_IP_ADDRESS, 0x06};
    wanted.insert(wanted.end(), std::begin(kPool), std::end(kPool));
    wanted.insert(wanted.end(), {NCP_PRIMARY_DNS_ADDRESS, 0x06});
    wanted.insert(wanted.end(), std::begin(kDns), std::end(kDns));
    const Bytes data(packet.data.begin(), packet.data.end());
    // The comparison is byte for byte, so the order counts too: the address option first, then the
    // name server, 12 bytes in all.
    const uint8_t code = data == wanted ? kConfigureAck : kConfigureNak;
    return {Ppp(kPppIpcp, code, packet.identifier, wanted)};
  }

  PEER_MODE mode_;
  std::string password_;
  // The two bytes differ, so an id stored with its bytes swapped would show in the record check.
  uint16_t session_ = 0x0102;
  bool answering_ = true;
};

class PppoeClientTest : public NetClientTest {
 protected:
  // The session record outlives the client by design; the test takes it away with the machine.
  void TearDown() override {
    // No record is found when no session came up, and then there is nothing to release.
    if (VornPppoeData* record = const_cast<VornPppoeData*>(Record())) {
      // The interface is removed from its handles before the memory is freed, so the protocol
      // database never points at a freed record.
      for (EFI_HANDLE handle : firmware().protocols().HandlesWith(kVornPppoeDataGuid)) {
        BootServices()->uninstall_protocol_interface(handle, &kVornPppoeDataGuid, record);
      }
      BootServices()->free_pool(record);
    }
    NetClientTest::TearDown();
  }
  void Connect(PEER_MODE mode, const std::string& password = kPassword) {
    // The card's callback goes through server_ for each frame, so later calls on the server take
    // effect at once. A second Connect() replaces both objects, so the service on the earlier card
    // must be stopped first.
    server_ = std::make_unique<ScriptedServer>(mode, password);
    card_ = std::make_unique<FakeManagedNetwork>(
        firmware(), kCard, [this](const Bytes& frame) { return server_->Answer(frame); });
  }
  EFI_STATUS Init() {
    // The configuration is refilled on each call because the client wipes the password in it.
    // Without this a second BringUp() would log in with zeros.
    config_ = {};
    std::memcpy(config_.login_name, kName, sizeof(kName));
    std::memcpy(config_.password, kPassword, sizeof(kPassword));
    return client_->pppoe_init(client_, card_->Handle(), &service_, &config_);
  }
  // Init, discovery and session as the update flow calls them; the status of the first failure.
  EFI_STATUS BringUp() {
    EFI_STATUS status = Init();
    if (!EFI_ERROR(status)) status = client_->discovery(client_, service_);
    if (!EFI_ERROR(status)) status = client_->session(client_, service_, address_, dns_);
    return status;
  }
  const VornPppoeData* Record() {
    // Stays null when nothing is published. A stopped session still yields its record, with valid
    // set to 0.
    VornPppoeData* record = nullptr;
    BootServices()->locate_protocol(&kVornPppoeDataGuid, nullptr,
                                    reinterpret_cast<void**>(&record));
    return record;
  }
  // Sent frames of one EtherType and PPPoE code.
  size_t SentFrames(uint16_t ether_type, uint8_t code) {
    size_t count = 0;
    for (const Bytes& frame : card_->Sent()) {
      const std::optional<PPPOE_FRAME_VIEW> view = ParsePppoeFrame(frame);
      // Adds 1 for a match and 0 otherwise; a frame that does not parse counts as 0.
      count += view && view->ether_type == ether_type && view->code == code;
    }
    return count;
  }
  std::string AllTraces() {
    std::string all;
    // The texts are joined without a separator, so a password split over two traces is still
    // found.
    for (const std::string& text : firmware().status_code().Texts()) all += text;
    return all;
  }

  PPPOE_CLIENT_PROTOCOL* client_ = &gPppoeClientProtocol;
  std::unique_ptr<ScriptedServer> server_;
  std::unique_ptr<FakeManagedNetwork> card_;
  PPPOE_CONFIG config_ = {};
  PPPOE_SERVICE* service_ = nullptr;
  uint8_t address_[4] = {};
  uint8_t dns_[4] = {};
};

TEST_F(PppoeClientTest, ALinkOverTheCardIsPublishedForTheIpv4LayerUntilStopped) {
  Connect(PEER_MODE::kPap);
  ASSERT_EQ(BringUp(), EFI_SUCCESS);
  EXPECT_THAT(address_, ElementsAreArray(kPool));
  EXPECT_THAT(dns_, ElementsAreArray(kDns));
  EXPECT_THAT(
      std::string(reinterpret_cast<const char*>(config_.service_name), config_.service_name_length),
      "BIOS");
  EXPECT_THAT(config_.password, ::testing::Each(0)) << "the caller's copy of the password";
  // The card listened for discovery frames, then for session frames only.
  EXPECT_THAT(card_->Filters(), ElementsAre(kEtherTypePppoeDiscovery, kEtherTypePppoeSession));
  // Each receive buffer the card handed out must have been given back.
  EXPECT_EQ(card_->Recycled(), card_->Delivered());

  const VornPppoeData* record = Record();
  ASSERT_NE(record, nullptr);
  // The record is compared as raw bytes because another layer reads it by its layout.
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  // After the valid flag and the two MAC addresses comes a zero byte, then EtherType 0x8864 low
  // byte first, version and type 0x11, code 0, session 0x0102 high byte first, and PPP protocol
  // 0x0021 (IPv4) low byte first.
  EXPECT_THAT(Bytes(bytes, bytes + sizeof(VornPppoeData)),
              ElementsAre(1, 0x52, 0x54, 0, 0, 0, 0x10, 0x52, 0x54, 0, 0, 0, 0x20, 0, 0x64, 0x88,
                          0x11, 0, 0x01, 0x02, 0x21, 0x00));

  EXPECT_EQ(client_->pppoe_stop(client_, service_), EFI_SUCCESS);
  EXPECT_EQ(Record()->valid, 0);
  // The last frame sent must be the PADT, which tells the server that the session is over.
  const std::optional<PPPOE_FRAME_VIEW> last = ParsePppoeFrame(card_->Sent().back());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->code, kPppoePadt);
  EXPECT_EQ(card_->LiveChildren(), 0u);
  EXPECT_TRUE(LeakedEvents().empty());
  // Only the session record stays, for the IPv4 layer to read.
  ASSERT_EQ(LeakedPool().size(), 1u);
  EXPECT_EQ(LeakedPool()[0].size, sizeof(VornPppoeData));

  const std::string traces = AllTraces();
  EXPECT_EQ(traces.find(kPassword), std::string::npos);
  // The same search in hex, as a dump would print it: these are the first six letters of
  // kPassword, here with spaces and below without.
  EXPECT_EQ(traces.find("53 65 63 72 65 74"), std::string::npos);
  EXPECT_EQ(traces.find("536563726574"), std::string::npos);
}

TEST_F(PppoeClientTest, ASecondSessionUpdatesTheRecordInPlace) {
  Connect(PEER_MODE::kPap);
  ASSERT_EQ(BringUp(), EFI_SUCCESS);
  // The pointer is kept across the stop on purpose: the record must stay at this address, as a
  // reader may hold it.
  const VornPppoeData* first = Record();
  ASSERT_EQ(client_->pppoe_stop(client_, service_), EFI_SUCCESS);

  // The id goes from 0x0102 to 0x0103, so the check below can tell an updated record from a stale
  // one.
  server_->NextSession();
  ASSERT_EQ(BringUp(), EFI_SUCCESS);
  EXPECT_EQ(Record(), first);
  EXPECT_EQ(firmware().protocols().HandlesWith(kVornPppoeDataGuid).size(), 1u);
  EXPECT_EQ(first->valid, 1);
  EXPECT_THAT(first->session_id, ElementsAre(0x01, 0x03));
  EXPECT_EQ(client_->pppoe_stop(client_, service_), EFI_SUCCESS);
}

TEST_F(PppoeClientTest, WithoutAServerDiscoveryEndsAfterSixPadisInAboutThreeSeconds) {
  Connect(PEER_MODE::kPap);
  server_->FallSilent();
  ASSERT_EQ(Init(), EFI_SUCCESS);
  const uint64_t start = NowMs();
  EXPECT_EQ(client_->discovery(client_, service_), EFI_UNSUPPORTED);
  EXPECT_EQ(SentFrames(kEtherTypePppoeDiscovery, kPppoePadi), 6u);
  // Six PADIs in about 3000 ms means one roughly every half second; the bounds leave 500 ms either
  // way.
  EXPECT_GE(NowMs() - start, 2500u);
  EXPECT_LE(NowMs() - start, 3500u);
  // Without a discovered server the session call refuses at once, and stopping must still release
  // everything.
  EXPECT_EQ(client_->session(client_, service_, address_, dns_), EFI_NOT_READY);
  EXPECT_EQ(client_->pppoe_stop(client_, service_), EFI_SUCCESS);
  EXPECT_EQ(card_->LiveChildren(), 0u);
}

TEST_F(PppoeClientTest, AFailedSessionEndsWithinItsLimitAndPublishesNothing) {
  // The first peer never answers LCP, so a time limit ends the wait. The second reaches PAP and is
  // refused with a Nak. The two give different statuses.
  const struct {
    const char* name;
    PEER_MODE mode;
    const char* password;
    EFI_STATUS status;
  } kCases[] = {
      {"a peer silent after discovery", PEER_MODE::kSilent, kPassword, EFI_UNSUPPORTED},
      {"a wrong password", PEER_MODE::kPap, "another-one", EFI_INVALID_PARAMETER},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    Connect(test.mode, test.password);
    ASSERT_EQ(Init(), EFI_SUCCESS);
    ASSERT_EQ(client_->discovery(client_, service_), EFI_SUCCESS);
    const uint64_t start = NowMs();
    EXPECT_EQ(client_->session(client_, service_, address_, dns_), test.status);
    EXPECT_LT(NowMs() - start, kPppoeSessionLimitMs);
    EXPECT_EQ(Record(), nullptr);
    // Stopping inside the loop matters: the next Connect() destroys this card.
    EXPECT_EQ(client_->pppoe_stop(client_, service_), EFI_SUCCESS);
    EXPECT_EQ(card_->LiveChildren(), 0u);
    EXPECT_EQ(AllTraces().find(kPassword), std::string::npos);
  }
}

TEST_F(PppoeClientTest, InitRefusesAMissingCardAndLeavesNothingBehindOnAFailure) {
  // No Connect() is needed, as both calls fail before any frame could be sent.
  EXPECT_EQ(client_->pppoe_init(client_, nullptr, &service_, &config_), EFI_ABORTED);
  // A handle with no managed network on it.
  EXPECT_TRUE(
      EFI_ERROR(client_->pppoe_init(client_, firmware().DriverImage(), &service_, &config_)));
  EXPECT_TRUE(LeakedPool().empty());
  EXPECT_TRUE(LeakedEvents().empty());
}

}  // namespace

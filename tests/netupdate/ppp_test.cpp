// The PPPoE connection and its PPP link driven frame by frame, as a PPPoE server with pppd
// behind it would answer; MD5 against the vectors of its standard.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "netupdate/clients/md5.h"
#include "netupdate/clients/pppoe_connection.h"
#include "tests/fake/status_code.h"
#include "tests/netupdate/net_client_test.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<uint8_t>;

constexpr MAC_ADDRESS kClient = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr MAC_ADDRESS kServer = {0x52, 0x54, 0x00, 0xAA, 0xBB, 0xCC};
constexpr uint16_t kSession = 0x0102;
constexpr uint8_t kService[] = {'B', 'I', 'O', 'S'};
constexpr char kName[] = "dsl-user";
constexpr char kPassword[] = "Secret-Pass-42";
constexpr uint32_t kSeed = 0x11223344;

// Passed as the seed callback in the settings, so the magic number in LCP packets is the same on
// each run and can be compared byte for byte.
uint32_t FixedSeed() { return kSeed; }

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    // High nibble first and in lower case, to match the digest strings: the byte 0xd4 gives "d4".
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

TEST(Md5, MatchesTheStandardsVectors) {
  // The lengths matter as much as the texts. The empty input is padding alone. The 62-character
  // one leaves no room in its 64-byte block for the 0x80 byte and the 8-byte length, so padding
  // spills into a second block. The 80-digit one has more than one block of data.
  const struct {
    std::string input;
    const char* digest;
  } kVectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& vector : kVectors) {
    const Bytes input(vector.input.begin(), vector.input.end());
    const MD5_DIGEST digest = Md5Digest(input);
    EXPECT_EQ(Hex(Bytes(digest.begin(), digest.end())), vector.digest) << vector.input;
  }
}

// One discovery tag before encoding. Tags() derives the length field from the value, so a test
// cannot state a length that disagrees with it.
struct TAG {
  uint16_t type;
  Bytes value;
};

// Builds an Ethernet header of 14 bytes and a PPPoE header of 6, then the payload, without padding
// to the Ethernet minimum. The length field counts the payload alone. Multi-byte fields go high
// byte first, so session 0x0102 is sent as 01 02.
Bytes Frame(const MAC_ADDRESS& destination, const MAC_ADDRESS& source, uint16_t ether_type,
            uint8_t code, uint16_t session, const Bytes& payload) {
  Bytes frame(destination.begin(), destination.end());
  frame.insert(frame.end(), source.begin(), source.end());
  const Bytes header = {static_cast<uint8_t>(ether_type >> 8),
                        static_cast<uint8_t>(ether_type),
                        0x11,
                        code,
                        static_cast<uint8_t>(session >> 8),
                        static_cast<uint8_t>(session),
                        static_cast<uint8_t>(payload.size() >> 8),
                        static_cast<uint8_t>(payload.size())};
  frame.insert(frame.end(), header.begin(), header.end());
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// Keeps the order given and adds no end-of-list tag. Each tag takes 4 bytes plus its value: a
// 4-byte cookie becomes 8 bytes, with 00 04 as its length.
Bytes Tags(const std::vector<TAG>& tags) {
  Bytes bytes;
  for (const TAG& tag : tags) {
    const Bytes header = {static_cast<uint8_t>(tag.type >> 8), static_cast<uint8_t>(tag.type),
                          static_cast<uint8_t>(tag.value.size() >> 8),
                          static_cast<uint8_t>(tag.value.size())};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), tag.value.begin(), tag.value.end());
  }
  return bytes;
}

// A control packet: code, identifier, the length, data.
Bytes Packet(uint8_t code, uint8_t identifier, const Bytes& data) {
  // The length counts the 4 header bytes too: 10 bytes of options give 14, sent as 00 0E.
  // Malformed lengths therefore have to be written out by hand, as one row of the malformed-packet
  // test does.
  Bytes packet = {code, identifier, static_cast<uint8_t>((data.size() + 4) >> 8),
                  static_cast<uint8_t>(data.size() + 4)};
  packet.insert(packet.end(), data.begin(), data.end());
  return packet;
}

// A sent PPP packet with the PPPoE header and protocol number already taken off. The accessors use
// at() for the code and identifier, while data() needs at least 4 bytes to be there.
struct SENT_PPP {
  uint16_t protocol;
  Bytes packet;
  uint8_t code() const { return packet.at(0); }
  uint8_t identifier() const { return packet.at(1); }
  // Runs to the end of the captured bytes and does not consult the packet's own length field.
  Bytes data() const { return Bytes(packet.begin() + 4, packet.end()); }
};

// Stands in for the network: each frame is copied, since the span is only lent for the call, and
// its secret flag is stored beside it.
class Wire : public IFrameSender {
 public:
  void PPPOE_Send_Frame(ByteSpan frame, bool secret) override {
    frames.emplace_back(frame.begin(), frame.end());
    secrets.push_back(secret);
  }
  std::vector<Bytes> frames;
  // Grows for the whole test. TakeFrames() and Make() empty only the frames, so after the first
  // take the indexes of the two vectors no longer match; back() still belongs to the last frame
  // sent.
  std::vector<bool> secrets;
};

class PppoeTest : public NetClientTest {
 protected:
  PppoeTest() { Make(kName, kPassword); }

  // Replaces the connection with a fresh one, which lets a test run several scenarios in turn. The
  // clock is not reset and runs on from the earlier scenario.
  void Make(const std::string& name, const std::string& password) {
    // The settings hold spans into these two members rather than into the arguments, which may be
    // temporaries. Both must be assigned before the spans are taken, because an assignment can
    // move the string's storage.
    name_ = name;
    password_ = password;
    settings_ = {
        .own_address = kClient,
        .service_name = kService,
        .ppp = {.mru = 1492,
                .mru_option = true,
                .seed = FixedSeed,
                .name = ByteSpan(reinterpret_cast<const uint8_t*>(name_.data()), name_.size()),
                .password = ByteSpan(reinterpret_cast<const uint8_t*>(password_.data()),
                                     password_.size())}};
    connection_ = std::make_unique<CPppoeConnection>(wire_, settings_);
    // Comes last so that each scenario starts with an empty wire, whatever the new connection's
    // construction or the old one's destruction may have sent.
    wire_.frames.clear();
  }

  CPppoeConnection& connection() { return *connection_; }
  // Time moves only here. The clock is advanced before the call, so a timer due exactly at the new
  // time can fire in this tick.
  void Tick() {
    now_ += kPppoeTickMs;
    connection().Tick(now_);
  }
  // Rounds up to whole ticks, and lets the connection see each tick in between instead of one
  // large jump, so repeated sends come out one by one.
  void Wait(uint64_t ms) {
    for (uint64_t waited = 0; waited < ms; waited += kPppoeTickMs) Tick();
  }
  void Receive(const Bytes& frame) { connection().Input(frame, now_); }
  // Puts the protocol number, high byte first, ahead of the packet and wraps both in a session
  // frame with kSession. It is meant for use after Discover(), which gives the connection that
  // session number.
  void FromServer(uint16_t protocol, const Bytes& packet) {
    Bytes payload = {static_cast<uint8_t>(protocol >> 8), static_cast<uint8_t>(protocol)};
    payload.insert(payload.end(), packet.begin(), packet.end());
    Receive(Frame(kClient, kServer, kEtherTypePppoeSession, 0, kSession, payload));
  }
  // Drains the wire, so each call returns just what was sent since the last one. Tests call it and
  // drop the result to get set-up traffic out of the way.
  std::vector<Bytes> TakeFrames() {
    std::vector<Bytes> frames = std::move(wire_.frames);
    // A moved-from vector has an unspecified content; clearing it makes it certainly empty for the
    // next frame.
    wire_.frames.clear();
    return frames;
  }
  // The PPP packets sent since the last call.
  std::vector<SENT_PPP> TakePpp() {
    std::vector<SENT_PPP> sent;
    for (const Bytes& frame : TakeFrames()) {
      const std::optional<PPPOE_FRAME_VIEW> view = ParsePppoeFrame(frame);
      EXPECT_TRUE(view);
      // Discovery frames are dropped here, and they are gone from the wire as well. A test that
      // wants to see a PADT or PADR has to use TakeFrames() instead.
      if (!view || view->ether_type != kEtherTypePppoeSession) continue;
      EXPECT_EQ(view->session_id, kSession);
      EXPECT_EQ(view->destination, kServer);
      const Bytes payload(view->payload.begin(), view->payload.end());
      // The first two payload bytes are the protocol, so C0 21 becomes 0xC021, and the packet
      // starts after them.
      sent.push_back({static_cast<uint16_t>(payload[0] << 8 | payload[1]),
                      Bytes(payload.begin() + 2, payload.end())});
    }
    return sent;
  }
  // The frame must parse, since the result is used without a check. Without a Host-Uniq tag the
  // return value is empty; with several, the last one wins.
  static Bytes HostUniqOf(const Bytes& frame) {
    Bytes found;
    ForEachPppoeTag(ParsePppoeFrame(frame)->payload, [&](const PPPOE_TAG_VIEW& tag) {
      if (tag.type == kTagHostUniq) found.assign(tag.value.begin(), tag.value.end());
    });
    return found;
  }
  // A PADO that the client should accept: the service it asked for, an AC-Name, its own Host-Uniq
  // returned, and a cookie that the PADR has to carry back.
  Bytes Offer(const Bytes& host_uniq, const std::vector<TAG>& extra = {}) {
    std::vector<TAG> tags = {{kTagServiceName, Bytes(std::begin(kService), std::end(kService))},
                             {kTagAcName, {'a', 'c', '1'}},
                             {kTagHostUniq, host_uniq},
                             {kTagAcCookie, {9, 8, 7, 6}}};
    tags.insert(tags.end(), extra.begin(), extra.end());
    return Frame(kClient, kServer, kEtherTypePppoeDiscovery, kPppoePado, 0, Tags(tags));
  }
  // Discovery up to an open session; the LCP request that follows is left on the wire.
  void Discover() {
    // Each answer echoes the Host-Uniq read from the frame just sent, so the helper does not
    // depend on how the client picks it. at(0) throws if nothing was sent, which fails the test at
    // that point.
    connection().StartDiscovery();
    const Bytes padi = TakeFrames().at(0);
    Receive(Offer(HostUniqOf(padi)));
    const Bytes padr = TakeFrames().at(0);
    Receive(Frame(kClient, kServer, kEtherTypePppoeDiscovery, kPppoePads, kSession,
                  Tags({{kTagServiceName, Bytes(std::begin(kService), std::end(kService))},
                        {kTagHostUniq, HostUniqOf(padr)}})));
    // A failed ASSERT leaves only this helper, not the test that called it, so later failures in
    // the caller can be mere consequences of this one.
    ASSERT_EQ(connection().State(), PPPOE_STATE::kSession);
  }
  // LCP open: the peer's request (with `auth` as its options after the MRU) acked, ours acked.
  void OpenLcp(const Bytes& auth) {
    Discover();
    // Has to be kept before the exchange goes on: the Ack below must repeat this request's
    // identifier and options.
    const SENT_PPP request = TakePpp().at(0);
    // An MRU option with 0x05D4, which is 1492, the same value the client is set up with.
    Bytes options = {0x01, 0x04, 0x05, 0xD4};
    options.insert(options.end(), auth.begin(), auth.end());
    // The peer's magic number differs from the client's, so it gives no reason for a Nak.
    options.insert(options.end(), {0x05, 0x06, 0xDE, 0xAD, 0xBE, 0xEF});
    FromServer(kPppLcp, Packet(kConfigureRequest, 0x41, options));
    // LCP needs an Ack in both directions, and this one completes the pair. The wire then holds
    // the Ack of the peer's request, followed by the first PAP or IPCP request if one is due,
    // which is why callers read at(1). With CHAP nothing follows until the server sends a
    // challenge.
    FromServer(kPppLcp, Packet(kConfigureAck, request.identifier(), request.data()));
    ASSERT_TRUE(connection().Link().Lcp().IsOpened());
  }
  // pppd's IPCP: its own address and VJ compression, then a Nak naming ours and the DNS.
  void NegotiateIpcp(const SENT_PPP& request) {
    // Two packets go in, so two answers come out in this order: a Reject of the compression
    // option, then a new request of our own with the values from the Nak. Callers take that
    // request with at(1). The link is not open yet, as the server still has to ask again without
    // compression and acknowledge our request.
    FromServer(kPppIpcp, Packet(kConfigureRequest, 1,
                                {0x02, 0x06, 0x00, 0x2D, 0x0F, 0x01, 0x03, 0x06, 10, 0, 0, 1}));
    FromServer(kPppIpcp, Packet(kConfigureNak, request.identifier(),
                                {0x03, 0x06, 10, 67, 2, 3, 0x81, 0x06, 10, 0, 0, 53, 0x83, 0x06, 10,
                                 0, 0, 54}));
  }
  // Joined without separators, so a text spread over two consecutive traces is found too.
  std::string AllTraces() {
    std::string all;
    for (const std::string& text : firmware().status_code().Texts()) all += text;
    return all;
  }

  // The connection is declared after the wire, the strings and the settings, so it is destroyed
  // before them and what it was given outlives it.
  Wire wire_;
  std::string name_;
  std::string password_;
  PPPOE_SETTINGS settings_{};
  std::unique_ptr<CPppoeConnection> connection_;
  uint64_t now_ = 0;
};

TEST_F(PppoeTest, WithoutAServerSixPadisGoOutHalfASecondApartThenDiscoveryFails) {
  connection().StartDiscovery();
  // One PADI goes out at the start and one on each of these five ticks, six in all. The result is
  // still open then, because the last PADI also gets its half second to be answered; the sixth
  // tick ends it.
  for (int tick = 0; tick < 5; ++tick) Tick();
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kNone);
  const std::vector<Bytes> padis = TakeFrames();
  ASSERT_EQ(padis.size(), 6u);
  for (const Bytes& padi : padis) {
    const PPPOE_FRAME_VIEW view = *ParsePppoeFrame(padi);
    EXPECT_EQ(view.destination, kBroadcastMac);
    EXPECT_EQ(view.code, kPppoePadi);
    EXPECT_EQ(view.ether_type, kEtherTypePppoeDiscovery);
  }
  Tick();
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kDiscoveryFailed);
  EXPECT_EQ(connection().State(), PPPOE_STATE::kIdle);
  EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(PppoeTest, OffersThatFailACheckAreIgnoredAndThePadiRepeats) {
  // The rows write the client's Host-Uniq as the literal 1, 0, 0, 0 instead of reading it from the
  // PADI. A row shows its own fault only while a fresh connection uses that value, so a change to
  // how it is chosen has to be carried over here.
  const struct {
    const char* why;
    std::vector<TAG> tags;
  } kOffers[] = {
      {"no AC-Name", {{kTagServiceName, {'B', 'I', 'O', 'S'}}, {kTagHostUniq, {1, 0, 0, 0}}}},
      {"long Host-Uniq",
       {{kTagServiceName, {'B', 'I', 'O', 'S'}},
        {kTagAcName, {'a'}},
        {kTagHostUniq, {1, 0, 0, 0, 0, 0, 0, 0}}}},
      {"other service",
       {{kTagServiceName, {'I', 'N', 'E', 'T'}},
        {kTagAcName, {'a'}},
        {kTagHostUniq, {1, 0, 0, 0}}}},
      {"another client's Host-Uniq",
       {{kTagServiceName, {'B', 'I', 'O', 'S'}},
        {kTagAcName, {'a'}},
        {kTagHostUniq, {7, 0, 0, 0}}}},
      {"error tag",
       {{kTagServiceName, {'B', 'I', 'O', 'S'}},
        {kTagAcName, {'a'}},
        {kTagHostUniq, {1, 0, 0, 0}},
        {kTagGenericError, {}}}},
  };
  for (const auto& offer : kOffers) {
    Make(kName, kPassword);
    TakeFrames();
    connection().StartDiscovery();
    Receive(Frame(kClient, kServer, kEtherTypePppoeDiscovery, kPppoePado, 0, Tags(offer.tags)));
    // Checked before the tick: the bad offer neither moves the state on nor ends discovery.
    EXPECT_EQ(connection().State(), PPPOE_STATE::kPadiSent) << offer.why;
    Tick();
    const std::vector<Bytes> frames = TakeFrames();
    // The first PADI and its repeat after one tick. A PADR in answer to the offer would show up
    // here as an extra or different frame.
    ASSERT_EQ(frames.size(), 2u) << offer.why;
    EXPECT_EQ(ParsePppoeFrame(frames[1])->code, kPppoePadi) << offer.why;
  }
}

TEST_F(PppoeTest, TheFirstOfTwoOffersIsAnsweredWithItsCookie) {
  connection().StartDiscovery();
  const Bytes host_uniq = HostUniqOf(TakeFrames().at(0));
  Receive(Offer(host_uniq));
  // Valid in itself, but it comes from another server after the first offer was taken. It must
  // cause no second PADR, and leaves only a trace.
  Receive(Frame(kClient, {2, 2, 2, 2, 2, 2}, kEtherTypePppoeDiscovery, kPppoePado, 0,
                Tags({{kTagServiceName, {'B', 'I', 'O', 'S'}},
                      {kTagAcName, {'b'}},
                      {kTagHostUniq, host_uniq}})));
  const std::vector<Bytes> frames = TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  const PPPOE_FRAME_VIEW padr = *ParsePppoeFrame(frames[0]);
  EXPECT_EQ(padr.code, kPppoePadr);
  EXPECT_EQ(padr.destination, kServer);
  std::vector<uint16_t> types;
  Bytes cookie;
  ForEachPppoeTag(padr.payload, [&](const PPPOE_TAG_VIEW& tag) {
    types.push_back(tag.type);
    if (tag.type == kTagAcCookie) cookie.assign(tag.value.begin(), tag.value.end());
  });
  // The AC-Name of the offer is not sent back, and the tag order is fixed by this check.
  EXPECT_THAT(types, ElementsAre(kTagServiceName, kTagHostUniq, kTagAcCookie));
  EXPECT_THAT(cookie, ElementsAre(9, 8, 7, 6));
  EXPECT_TRUE(firmware().status_code().Traced("State Error: 2"));
}

TEST_F(PppoeTest, AConfirmationOfAnotherServiceSendsAPadtAndFails) {
  connection().StartDiscovery();
  Receive(Offer(HostUniqOf(TakeFrames().at(0))));
  const Bytes padr = TakeFrames().at(0);
  // The server has already assigned a session at this point, so the client ends it with a PADT and
  // does not just drop the frame.
  Receive(Frame(kClient, kServer, kEtherTypePppoeDiscovery, kPppoePads, kSession,
                Tags({{kTagServiceName, {'I', 'N', 'E', 'T'}}, {kTagHostUniq, HostUniqOf(padr)}})));
  const std::vector<Bytes> frames = TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(ParsePppoeFrame(frames[0])->code, kPppoePadt);
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kDiscoveryFailed);
  EXPECT_EQ(connection().State(), PPPOE_STATE::kIdle);
}

TEST_F(PppoeTest, TheFirstLcpRequestAsksForTheMruAndAMagicNumber) {
  Discover();
  const std::vector<SENT_PPP> sent = TakePpp();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].protocol, kPppLcp);
  // The length 0x0E is 14: 4 bytes of header, 4 for the MRU and 6 for the magic number. The seed
  // 0x11223344 appears low byte first, as 44 33 22 11.
  EXPECT_THAT(sent[0].packet, ElementsAre(1, sent[0].identifier(), 0x00, 0x0E, 0x01, 0x04, 0x05,
                                          0xD4, 0x05, 0x06, 0x44, 0x33, 0x22, 0x11));
}

TEST_F(PppoeTest, AnUnansweredLcpRequestRepeatsEveryThreeSecondsTenTimesThenFails) {
  Discover();
  std::vector<SENT_PPP> sent = TakePpp();
  // Stops one tick short of the three seconds, to show that the repeat does not come early; the
  // next 500 ms reach it.
  Wait(2500);
  EXPECT_TRUE(TakePpp().empty());
  Wait(500);
  std::vector<SENT_PPP> repeat = TakePpp();
  ASSERT_EQ(repeat.size(), 1u);
  // Each repeat gets a new identifier, and this is what lets the client tell the late Ack below
  // from a current one.
  EXPECT_NE(repeat[0].identifier(), sent[0].identifier());
  // A late Ack of the first request is not an answer to the last.
  FromServer(kPppLcp, Packet(kConfigureAck, sent[0].identifier(), sent[0].data()));
  EXPECT_EQ(connection().Link().Lcp().State(), PPP_STATE::kReqSent);
  // With the first request and the repeat above, these eight make ten. The tenth is given its full
  // interval as well, so the failure comes one restart period after it.
  Wait(8 * kPppRestartMs);
  EXPECT_EQ(TakePpp().size(), 8u);
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kNone);
  Wait(kPppRestartMs);
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kLcpFailed);
}

TEST_F(PppoeTest, ThePeersRequestIsCheckedOptionByOption) {
  const struct {
    const char* why;
    Bytes options;
    uint8_t answer;
    Bytes answer_options;
  } kRequests[] = {
      {"MRU and another magic: acked as sent",
       {0x01, 0x04, 0x05, 0xD4, 0x05, 0x06, 1, 2, 3, 4},
       kConfigureAck,
       {0x01, 0x04, 0x05, 0xD4, 0x05, 0x06, 1, 2, 3, 4}},
      {"CHAP with MD5 and quality protocol: only the quality protocol rejected",
       {0x03, 0x05, 0xC2, 0x23, 0x05, 0x04, 0x08, 0xC0, 0x25, 0, 0, 0, 0},
       kConfigureReject,
       {0x04, 0x08, 0xC0, 0x25, 0, 0, 0, 0}},
      {"EAP and an unknown option: only the Nak for PAP",
       {0x03, 0x04, 0xC2, 0x27, 0x1E, 0x02},
       kConfigureNak,
       {0x03, 0x04, 0xC0, 0x23}},
      {"CHAP with another digest: a Nak for MD5",
       {0x03, 0x05, 0xC2, 0x23, 0x81},
       kConfigureNak,
       {0x03, 0x05, 0xC2, 0x23, 0x05}},
      {"our own magic number: a Nak with another",
       {0x05, 0x06, 0x11, 0x22, 0x33, 0x44},
       kConfigureNak,
       {0x05, 0x06, 0x11, 0x22, 0x33, 0x44}},
  };
  // A fresh connection per row, since an answered request can change the LCP state that the next
  // row would start from.
  for (const auto& request : kRequests) {
    Make(kName, kPassword);
    Discover();
    // Takes our own first request off the wire, so the single packet counted below is the answer
    // to the peer.
    TakePpp();
    FromServer(kPppLcp, Packet(kConfigureRequest, 0x33, request.options));
    const std::vector<SENT_PPP> sent = TakePpp();
    ASSERT_EQ(sent.size(), 1u) << request.why;
    EXPECT_EQ(sent[0].code(), request.answer) << request.why;
    EXPECT_EQ(sent[0].identifier(), 0x33) << request.why;
    EXPECT_THAT(sent[0].data(), ElementsAreArray(request.answer_options)) << request.why;
    // Only an Ack moves the state on. After a Nak or Reject the peer has to ask again, so LCP
    // stays where it was.
    EXPECT_EQ(connection().Link().Lcp().State(),
              request.answer == kConfigureAck ? PPP_STATE::kAckSent : PPP_STATE::kReqSent)
        << request.why;
  }
}

TEST_F(PppoeTest, MalformedPacketsAreDroppedUnanswered) {
  Discover();
  TakePpp();
  const Bytes kMalformed[] = {
      Packet(kConfigureRequest, 1, {0x01, 0x00, 0x05, 0xD4}),      // an option of length 0
      Packet(kConfigureRequest, 1, {0x01, 0x09, 0x05, 0xD4}),      // an option past the packet
      {kConfigureRequest, 1, 0x00, 0x40, 0x01, 0x04, 0x05, 0xD4},  // a length past the frame
      Packet(kEchoRequest, 1, {0x01, 0x02}),                       // no magic number
  };
  // All four go to the same connection, so this also shows that a bad packet does not disturb the
  // state for the next one.
  for (const Bytes& packet : kMalformed) FromServer(kPppLcp, packet);
  EXPECT_TRUE(TakePpp().empty());
  EXPECT_EQ(connection().Link().Lcp().State(), PPP_STATE::kReqSent);
}

TEST_F(PppoeTest, ANakOrRejectOfOurOptionsChangesThemAndAsksAgain) {
  Discover();
  SENT_PPP request = TakePpp().at(0);
  // The Nak proposes 0x0578, which is 1400, and the next request adopts it while leaving the magic
  // number as it was.
  FromServer(kPppLcp, Packet(kConfigureNak, request.identifier(), {0x01, 0x04, 0x05, 0x78}));
  // Read anew after each answer, because a reply must carry the identifier of the latest request
  // to be accepted.
  request = TakePpp().at(0);
  EXPECT_THAT(request.data(),
              ElementsAre(0x01, 0x04, 0x05, 0x78, 0x05, 0x06, 0x44, 0x33, 0x22, 0x11));
  FromServer(kPppLcp,
             Packet(kConfigureReject, request.identifier(), {0x05, 0x06, 0x44, 0x33, 0x22, 0x11}));
  request = TakePpp().at(0);
  // The rejected magic number is gone, while the 1400 taken from the earlier Nak is kept.
  EXPECT_THAT(request.data(), ElementsAre(0x01, 0x04, 0x05, 0x78));
}

TEST_F(PppoeTest, PapOpensTheLinkWithThePoolAddressAndTheDns) {
  OpenLcp({0x03, 0x04, 0xC0, 0x23});
  std::vector<SENT_PPP> sent = TakePpp();
  ASSERT_EQ(sent.size(), 2u);  // the Ack of the peer's request, then PAP
  EXPECT_EQ(sent[0].code(), kConfigureAck);
  const SENT_PPP pap = sent[1];
  EXPECT_EQ(pap.protocol, kPppPap);
  // The length is 28: 4 bytes of header, a length byte each for name and password, then 8 and 14
  // characters. The last 8 in this list is the name's length byte.
  Bytes expected = {1, pap.identifier(), 0x00, 6 + 8 + 14, 8};
  expected.insert(expected.end(), kName, kName + 8);
  expected.push_back(14);
  expected.insert(expected.end(), kPassword, kPassword + 14);
  EXPECT_EQ(pap.packet, expected);

  // A repeat after three seconds, and the Ack of the repeat.
  Wait(kPppRestartMs);
  const SENT_PPP repeat = TakePpp().at(0);
  EXPECT_EQ(repeat.protocol, kPppPap);
  FromServer(kPppPap, Packet(kPapAuthenticateAck, pap.identifier(), {0}));
  EXPECT_TRUE(TakePpp().empty()) << "the Ack of an earlier request";
  FromServer(kPppPap, Packet(kPapAuthenticateAck, repeat.identifier(), {0}));

  sent = TakePpp();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].protocol, kPppIpcp);
  // 0x16 is 22, the header and three options of 6 bytes: the address and the two DNS servers.
  // Zeros ask the server to supply the values in a Nak.
  EXPECT_THAT(sent[0].packet, ElementsAre(1, sent[0].identifier(), 0x00, 0x16, 0x03, 0x06, 0, 0, 0,
                                          0, 0x81, 0x06, 0, 0, 0, 0, 0x83, 0x06, 0, 0, 0, 0));
  NegotiateIpcp(sent[0]);
  sent = TakePpp();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code(), kConfigureReject) << "VJ header compression";
  EXPECT_THAT(sent[0].data(), ElementsAre(0x02, 0x06, 0x00, 0x2D, 0x0F, 0x01));
  EXPECT_THAT(sent[1].data(), ElementsAre(0x03, 0x06, 10, 67, 2, 3, 0x81, 0x06, 10, 0, 0, 53, 0x83,
                                          0x06, 10, 0, 0, 54));
  // The server asks again without the rejected compression option. This request and the Ack below
  // are both needed before the link counts as open.
  FromServer(kPppIpcp, Packet(kConfigureRequest, 2, {0x03, 0x06, 10, 0, 0, 1}));
  FromServer(kPppIpcp, Packet(kConfigureAck, sent[1].identifier(), sent[1].data()));
  ASSERT_TRUE(connection().LinkOpened());
  EXPECT_THAT(connection().Link().Ipcp().LocalAddress(), ElementsAre(10, 67, 2, 3));
  EXPECT_THAT(connection().Link().Ipcp().PeerAddress(), ElementsAre(10, 0, 0, 1));
  EXPECT_THAT(connection().Link().Ipcp().PrimaryDns(), ElementsAre(10, 0, 0, 53));

  // The IPv6 control protocol gets a Protocol-Reject; the link stays open.
  TakePpp();
  FromServer(0x8057, Packet(kConfigureRequest, 7, {0x01, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8}));
  sent = TakePpp();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].protocol, kPppLcp);
  EXPECT_EQ(sent[0].code(), kProtocolReject);
  // The data starts with the refused protocol number, then repeats the refused packet from its
  // code on; its length field of 14 is the header plus 10 bytes of option.
  EXPECT_THAT(sent[0].data(), ElementsAre(0x80, 0x57, 1, 7, 0, 14, 1, 10, 1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_TRUE(connection().LinkOpened());

  // No trace holds the password, as text or as bytes.
  const std::string traces = AllTraces();
  EXPECT_EQ(traces.find(kPassword), std::string::npos);
  // These are the hex codes of the first six characters, "Secret", with and without spaces. That
  // prefix is enough to catch a dump of the whole password, and as it has no letter digits, upper
  // or lower case makes no difference.
  EXPECT_EQ(traces.find("53 65 63 72 65 74"), std::string::npos);
  EXPECT_EQ(traces.find("536563726574"), std::string::npos);
}

TEST_F(PppoeTest, WithoutAuthenticationIpcpStartsOnceLcpIsOpen) {
  OpenLcp({});
  const std::vector<SENT_PPP> sent = TakePpp();
  ASSERT_EQ(sent.size(), 2u);
  // Index 0 is the Ack of the peer's LCP request; with no authentication asked for, IPCP follows
  // directly.
  EXPECT_EQ(sent[1].protocol, kPppIpcp);
  EXPECT_EQ(connection().Link().Ipcp().State(), PPP_STATE::kReqSent);
}

TEST_F(PppoeTest, ARejectOfTheDnsOptionsAsksAgainWithoutThem) {
  OpenLcp({});
  const SENT_PPP request = TakePpp().at(1);
  FromServer(kPppIpcp, Packet(kConfigureReject, request.identifier(),
                              {0x81, 0x06, 0, 0, 0, 0, 0x83, 0x06, 0, 0, 0, 0}));
  SENT_PPP again = TakePpp().at(0);
  EXPECT_THAT(again.packet, ElementsAre(1, again.identifier(), 0, 10, 0x03, 0x06, 0, 0, 0, 0));
  FromServer(kPppIpcp, Packet(kConfigureNak, again.identifier(), {0x03, 0x06, 10, 67, 2, 3}));
  again = TakePpp().at(0);
  FromServer(kPppIpcp, Packet(kConfigureRequest, 2, {0x03, 0x06, 10, 0, 0, 1}));
  FromServer(kPppIpcp, Packet(kConfigureAck, again.identifier(), again.data()));
  ASSERT_TRUE(connection().LinkOpened());
  // The DNS servers are optional: the link opens without them, and the address reads as zeros.
  EXPECT_THAT(connection().Link().Ipcp().PrimaryDns(), ElementsAre(0, 0, 0, 0));
}

TEST_F(PppoeTest, ARejectOfTheAddressEndsTheLink) {
  OpenLcp({});
  const SENT_PPP request = TakePpp().at(1);
  FromServer(kPppIpcp, Packet(kConfigureReject, request.identifier(), {0x03, 0x06, 0, 0, 0, 0}));
  // Unlike the DNS options the address cannot be given up, so the link fails at once instead of
  // asking again without it.
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kIpcpFailed);
}

TEST_F(PppoeTest, ChapAnswersWithTheDigestOfIdentifierPasswordAndChallenge) {
  OpenLcp({0x03, 0x05, 0xC2, 0x23, 0x05});
  TakePpp();
  // The leading 8 is the size of the challenge value, followed by its 8 bytes and then the
  // server's name.
  const Bytes challenge = {8, 1, 2, 3, 4, 5, 6, 7, 8, 's', 'r', 'v'};
  FromServer(kPppChap, Packet(kChapChallenge, 0x5A, challenge));
  const std::vector<SENT_PPP> sent = TakePpp();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].protocol, kPppChap);
  Bytes input = {0x5A};
  input.insert(input.end(), kPassword, kPassword + 14);
  // Only the value goes into the digest, so the size byte before it and the name after it are left
  // out.
  input.insert(input.end(), challenge.begin() + 1, challenge.begin() + 9);
  const MD5_DIGEST digest = Md5Digest(input);
  Bytes expected = {kChapResponse, 0x5A, 0, 4 + 1 + 16 + 8, 16};
  expected.insert(expected.end(), digest.begin(), digest.end());
  expected.insert(expected.end(), kName, kName + 8);
  EXPECT_EQ(sent[0].packet, expected);
  // The response is derived from the password, so the sender must be told that the frame is
  // secret.
  EXPECT_TRUE(wire_.secrets.back());

  FromServer(kPppChap, Packet(kChapSuccess, 0x5A, {}));
  EXPECT_EQ(TakePpp().at(0).protocol, kPppIpcp);
}

TEST_F(PppoeTest, ChapAnswersEveryChallengeWhileTheLinkIsOpenUntilTheSessionEnds) {
  // The session ends by our own PADT, or by the server's.
  for (const bool by_server : {false, true}) {
    Make(kName, kPassword);
    OpenLcp({0x03, 0x05, 0xC2, 0x23, 0x05});
    TakePpp();
    FromServer(kPppChap, Packet(kChapChallenge, 0x5A, {4, 1, 2, 3, 4}));
    FromServer(kPppChap, Packet(kChapSuccess, 0x5A, {}));
    // Index 0 is the CHAP response, index 1 the IPCP request that the success message set off.
    SENT_PPP request = TakePpp().at(1);
    NegotiateIpcp(request);
    request = TakePpp().at(1);
    FromServer(kPppIpcp, Packet(kConfigureRequest, 2, {0x03, 0x06, 10, 0, 0, 1}));
    FromServer(kPppIpcp, Packet(kConfigureAck, request.identifier(), request.data()));
    ASSERT_TRUE(connection().LinkOpened());
    TakePpp();

    // The server challenges again during the download, as pppd's chap-interval does.
    for (const uint8_t identifier : {0x5B, 0x5C}) {
      const Bytes challenge = {6, identifier, 7, 7, 7, 7, 7, 's', 'r', 'v'};
      // As long as the period after which a missing challenge fails the link during set-up.
      // Passing it here shows that this limit no longer applies once the link is open.
      Wait(kPppRestartMs * kPppMaxRequestSends);
      FromServer(kPppChap, Packet(kChapChallenge, identifier, challenge));
      const std::vector<SENT_PPP> sent = TakePpp();
      ASSERT_EQ(sent.size(), 1u) << int{identifier};
      // Identifier and challenge value both change from round to round, so a response kept from an
      // earlier round would not match.
      Bytes input = {identifier};
      input.insert(input.end(), kPassword, kPassword + 14);
      input.insert(input.end(), challenge.begin() + 1, challenge.begin() + 7);
      const MD5_DIGEST digest = Md5Digest(input);
      Bytes expected = {kChapResponse, identifier, 0, 4 + 1 + 16 + 8, 16};
      expected.insert(expected.end(), digest.begin(), digest.end());
      expected.insert(expected.end(), kName, kName + 8);
      EXPECT_EQ(sent[0].packet, expected);
      FromServer(kPppChap, Packet(kChapSuccess, identifier, {}));
      EXPECT_TRUE(connection().LinkOpened());
      EXPECT_EQ(connection().Result(), PPPOE_RESULT::kNone);
    }

    if (by_server) {
      Receive(Frame(kClient, kServer, kEtherTypePppoeDiscovery, kPppoePadt, kSession, {}));
    } else {
      connection().PPPOETerminate();
    }
    // The account has to be kept while the link is open, because each new challenge needs the
    // password, and must be given up however the session ends.
    EXPECT_FALSE(connection().Link().Auth().HoldsAccount()) << by_server;
  }
}

TEST_F(PppoeTest, RefusedOrUnansweredAuthenticationFails) {
  OpenLcp({0x03, 0x04, 0xC0, 0x23});
  const SENT_PPP pap = TakePpp().at(1);
  FromServer(kPppPap, Packet(kPapAuthenticateNak, pap.identifier(), {0}));
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kPapFailed);
  EXPECT_FALSE(connection().Link().Auth().HoldsAccount());

  Make(kName, kPassword);
  OpenLcp({0x03, 0x05, 0xC2, 0x23, 0x05});
  // The smallest useful challenge: a value of one byte, 9, and no server name.
  FromServer(kPppChap, Packet(kChapChallenge, 3, {1, 9}));
  FromServer(kPppChap, Packet(kChapFailure, 3, {}));
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kChapFailed);

  Make(kName, kPassword);
  OpenLcp({0x03, 0x05, 0xC2, 0x23, 0x05});
  // LCP is open and the server has asked for CHAP, but it stays silent. The client has nothing to
  // repeat here, so only the time limit can end the wait.
  Wait(kPppRestartMs * kPppMaxRequestSends);
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kChapFailed) << "no challenge ever came";
}

TEST_F(PppoeTest, AnOpenLinkAnswersEchoesAndRejectsUnknownCodesCutToTheMru) {
  OpenLcp({});
  TakePpp();
  FromServer(kPppLcp, Packet(kEchoRequest, 9, {0xDE, 0xAD, 0xBE, 0xEF, 'h', 'i'}));
  SENT_PPP reply = TakePpp().at(0);
  // The reply carries our magic number in place of the peer's, and the data after it is returned
  // unchanged.
  EXPECT_THAT(reply.packet, ElementsAre(kEchoReply, 9, 0, 10, 0x44, 0x33, 0x22, 0x11, 'h', 'i'));

  // With its header this packet is 1492 bytes. A full copy behind the reject's own 4-byte header
  // would need 1496, so the last 4 bytes are cut off.
  Bytes big(1488, 0xA5);  // a packet of the whole MRU, which its reject cannot repeat
  FromServer(kPppLcp, Packet(12, 4, big));
  reply = TakePpp().at(0);
  EXPECT_EQ(reply.code(), kCodeReject);
  EXPECT_EQ(reply.packet.size(), 1492u);
  // The copied header is not adjusted to the cut: it still gives the original length, 0x05D4.
  EXPECT_THAT(Bytes(reply.packet.begin() + 4, reply.packet.begin() + 8),
              ElementsAre(12, 4, 0x05, 0xD4));
}

TEST_F(PppoeTest, APadtOrATerminateRequestEndsTheSession) {
  OpenLcp({});
  Receive(Frame(kClient, kServer, kEtherTypePppoeDiscovery, kPppoePadt, kSession, {}));
  EXPECT_EQ(connection().State(), PPPOE_STATE::kTerminated);
  // The result is the discovery failure even though LCP was open, since the PADT arrives as a
  // discovery frame. A Terminate-Request, which is an LCP packet, gives the LCP failure below.
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kDiscoveryFailed);

  Make(kName, kPassword);
  OpenLcp({});
  TakePpp();
  FromServer(kPppLcp, Packet(kTerminateRequest, 5, {}));
  EXPECT_EQ(TakePpp().at(0).code(), kTerminateAck);
  EXPECT_EQ(connection().Result(), PPPOE_RESULT::kLcpFailed);
}

TEST_F(PppoeTest, SessionFramesFromAnotherServerOrSessionAreNotCounted) {
  Discover();
  // Taken as a base so the test does not depend on how many frames were counted during set-up.
  const uint32_t counted = connection().SessionFrames();
  const Bytes echo = {0xC0, 0x21, kEchoRequest, 1, 0, 8, 1, 2, 3, 4};
  Receive(Frame(kClient, {2, 2, 2, 2, 2, 2}, kEtherTypePppoeSession, 0, kSession, echo));
  Receive(Frame(kClient, kServer, kEtherTypePppoeSession, 0, kSession + 1, echo));
  EXPECT_EQ(connection().SessionFrames(), counted);
  // The same payload from the right server in the right session does count, which shows that the
  // two frames above were turned away for their source and session, not for their content.
  Receive(Frame(kClient, kServer, kEtherTypePppoeSession, 0, kSession, echo));
  EXPECT_EQ(connection().SessionFrames(), counted + 1);
}

}  // namespace

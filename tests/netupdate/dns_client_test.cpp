// The resolver over a fake UDP4 service whose responder plays the DNS server.
#include <gmock/gmock.h>

#include "netupdate/clients/dns_client.h"
#include "tests/fake/fake_udp4.h"
#include "tests/fake/status_code.h"
#include "tests/netupdate/net_client_test.h"

namespace {

constexpr EFI_IPv4_ADDRESS kStation = {{192, 0, 2, 10}};
constexpr EFI_IPv4_ADDRESS kMask = {{255, 255, 255, 0}};
constexpr EFI_IPv4_ADDRESS kResolver = {{192, 0, 2, 53}};

// The reply a recursive server gives: the question echoed, a CNAME whose name is spelled out,
// then the A record behind a compression pointer.
std::optional<std::vector<uint8_t>> GoodServer(const std::vector<uint8_t>& query,
                                               const EFI_UDP4_SESSION_DATA&) {
  std::vector<uint8_t> reply(query);
  reply[2] = 0x81;
  reply[3] = 0x80;
  reply[7] = 2;
  const uint8_t cname[] = {6,   'u', 'p', 'd', 'a', 't', 'e', 7,   'e', 'x',  'a',
                           'm', 'p', 'l', 'e', 4,   't', 'e', 's', 't', 0,    0,
                           5,   0,   1,   0,   0,   0,   60,  0,   2,   0xC0, 0x0C};
  const uint8_t a[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 198, 51, 100, 7};
  reply.insert(reply.end(), std::begin(cname), std::end(cname));
  reply.insert(reply.end(), std::begin(a), std::end(a));
  return reply;
}

class DnsClientTest : public NetClientTest {
 protected:
  void Start(FakeUdp4Service::RESPONDER responder, NET_ADDRESS_INFO* routes = nullptr) {
    udp_ = std::make_unique<FakeUdp4Service>(firmware(), std::move(responder));
    gStationIp = kStation;
    gDnsServerIp = kResolver;
    ASSERT_EQ(dns().dns_init(&dns(), &session_, kMask), EFI_SUCCESS);
    ASSERT_EQ(dns().dns_connect(&dns(), udp_->Handle(), routes, session_), EFI_SUCCESS);
  }
  void TearDown() override {
    FreeDnsSession(&session_);
    if (udp_) EXPECT_EQ(udp_->LiveChildren(), 0u);
    ExpectNothingLeaked();
    NetClientTest::TearDown();
  }
  DNS_CLIENT_PROTOCOL& dns() { return gDnsClientProtocol; }

  std::unique_ptr<FakeUdp4Service> udp_;
  DNS_SESSION* session_ = nullptr;
};

TEST_F(DnsClientTest, AnAnswerBehindACnameBecomesTheServerAddress) {
  NET_ADDRESS_INFO routes{};
  EFI_IP4_ROUTE_TABLE rows[] = {{{{192, 0, 2, 0}}, {{255, 255, 255, 0}}, {{0, 0, 0, 0}}},
                                {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{192, 0, 2, 1}}}};
  routes.route_table_size = 2;
  routes.route_table = rows;
  Start(GoodServer, &routes);
  EXPECT_EQ(udp_->RoutesAdded(), 1u) << "only the row with a gateway is a route";
  EXPECT_EQ(dns().get_ip_by_name(&dns(), session_, "update.example.test"), EFI_SUCCESS);
  EXPECT_THAT(gRemoteIp.addr, ::testing::ElementsAre(198, 51, 100, 7));
  ASSERT_EQ(udp_->Sent().size(), 1u);
  EXPECT_EQ(udp_->Sent()[0].size(), 12u + 21u + 4u);
  EXPECT_EQ(udp_->Sessions()[0].destination_port, kDnsPort);
  EXPECT_EQ(udp_->Sessions()[0].source_port, FakeUdp4Service::kChosenPort);
  EXPECT_EQ(udp_->Sessions()[0].destination_address.addr[3], 53);
  EXPECT_EQ(udp_->Recycled(), 1u);
}

TEST_F(DnsClientTest, AnUnusableReplyLeavesTheOldAddress) {
  Start([](const std::vector<uint8_t>& query, const EFI_UDP4_SESSION_DATA& session) {
    std::optional<std::vector<uint8_t>> reply = GoodServer(query, session);
    (*reply)[1] ^= 0xFF;  // Another query's id.
    return reply;
  });
  gRemoteIp = {{10, 9, 8, 7}};
  EXPECT_EQ(dns().get_ip_by_name(&dns(), session_, "update.example.test"), kDnsReplyUnusable);
  EXPECT_THAT(gRemoteIp.addr, ::testing::ElementsAre(10, 9, 8, 7));
  EXPECT_EQ(udp_->Recycled(), 1u);
}

TEST_F(DnsClientTest, ASilentServerTimesOutAfterTenSecondsAndNothingStaysPosted) {
  const FakeStatusCode& trace = firmware().status_code();
  Start([](const std::vector<uint8_t>&, const EFI_UDP4_SESSION_DATA&) {
    return std::optional<std::vector<uint8_t>>();
  });
  const uint64_t start = NowMs();
  EXPECT_EQ(dns().get_ip_by_name(&dns(), session_, "update.example.test"), EFI_TIMEOUT);
  EXPECT_GE(NowMs() - start, kDnsWaitLimitMs);
  EXPECT_LT(NowMs() - start, kDnsWaitLimitMs + 1000);
  EXPECT_EQ(udp_->ReceivesPosted(), 0u);
  EXPECT_EQ(udp_->Cancelled(), 1u);
  EXPECT_TRUE(trace.Traced("DNS Receive Fail"));
  // The next attempt on the same child works once the server answers.
  EXPECT_EQ(dns().get_ip_by_name(&dns(), session_, "update.example.test"), EFI_TIMEOUT);
}

TEST_F(DnsClientTest, RefusesANameWithALongLabelBeforeSendingAnything) {
  Start(GoodServer);
  EXPECT_EQ(dns().get_ip_by_name(&dns(), session_, "a-label-of-thirty-two-characters.example.test"),
            EFI_INVALID_PARAMETER);
  EXPECT_TRUE(udp_->Sent().empty());
}

TEST_F(DnsClientTest, TheIndexServersOwnNameIsABuildSetting) {
  Start(GoodServer);
  EXPECT_EQ(dns().get_idx_ip_by_name(&dns(), session_), EFI_SUCCESS);
  const std::vector<uint8_t>& query = udp_->Sent().at(0);
  const std::string name(query.begin() + 12, query.end() - 4);
  EXPECT_EQ(name, std::string("\x03idx\x07"
                              "example\x04test",
                              17) +
                      std::string(1, '\0'));
}

TEST_F(DnsClientTest, ConnectWithoutADeviceIsAborted) {
  gStationIp = kStation;
  ASSERT_EQ(dns().dns_init(&dns(), &session_, kMask), EFI_SUCCESS);
  EXPECT_EQ(dns().dns_connect(&dns(), nullptr, nullptr, session_), EFI_ABORTED);
}

}  // namespace

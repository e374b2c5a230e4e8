// The cable client over a fake interface whose DHCP lease arrives after a delay, or never.
#include <gmock/gmock.h>

#include "netupdate/clients/cable_client.h"
#include "netupdate/update_settings.h"
#include "tests/fake/fake_ip4_config2.h"
#include "tests/netupdate/net_client_test.h"

namespace {

using ::testing::ElementsAre;

// Address and mask, then two routes: the local subnet with no gateway, and the default route
// through 192.0.2.1.
const FakeIp4Config2::LEASE kLease = {{{192, 0, 2, 10}},
                                      {{255, 255, 255, 0}},
                                      {{{{192, 0, 2, 0}}, {{255, 255, 255, 0}}, {{0, 0, 0, 0}}},
                                       {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{192, 0, 2, 1}}}}};

class CableClientTest : public NetClientTest {
 protected:
  CABLE_CLIENT_PROTOCOL& cable() { return gCableClientProtocol; }
};

TEST_F(CableClientTest, ReturnsTheLeaseOnceTheInterfaceHoldsAnAddress) {
  // The lease arrives after 3700 ms, so a start that returned before the address was there would
  // fail the elapsed-time check below.
  FakeIp4Config2 interface(firmware(), kLease, 3700);
  NET_ADDRESS_INFO info{};
  const uint64_t start = NowMs();
  ASSERT_EQ(cable().start(&cable(), interface.Handle(), &info), EFI_SUCCESS);
  EXPECT_GE(NowMs() - start, 3700u);
  EXPECT_THAT(info.station_address.addr, ElementsAre(192, 0, 2, 10));
  EXPECT_THAT(info.subnet_mask.addr, ElementsAre(255, 255, 255, 0));
  // Asserted, not expected, because the next check indexes entry 1.
  ASSERT_EQ(info.route_table_size, 2u);
  EXPECT_THAT(info.route_table[1].gateway_address.addr, ElementsAre(192, 0, 2, 1));
  EXPECT_EQ(interface.Policy(), Ip4Config2PolicyDhcp);
  EXPECT_EQ(interface.Registrations(), 0u);
  // The route table comes from pool and belongs to the caller, so it must be freed before the leak
  // check.
  gBootServices->free_pool(info.route_table);
  ExpectNothingLeaked();
}

TEST_F(CableClientTest, NoLeaseWithinTheLimitIsATimeout) {
  // With nullopt the lease never arrives, and only the client's own limit can end the wait.
  FakeIp4Config2 interface(firmware(), kLease, std::nullopt);
  NET_ADDRESS_INFO info{};
  const uint64_t start = NowMs();
  EXPECT_EQ(cable().start(&cable(), interface.Handle(), &info), EFI_TIMEOUT);
  EXPECT_GE(NowMs() - start, gNetUpdateSettings.dhcp_limit_ms);
  // The timeout may come up to a second late, but not early.
  EXPECT_LT(NowMs() - start, gNetUpdateSettings.dhcp_limit_ms + 1000);
  // A failed start hands back no table, so the caller has nothing to free.
  EXPECT_EQ(info.route_table, nullptr);
  EXPECT_EQ(interface.Registrations(), 0u);
  ExpectNothingLeaked();
}

TEST_F(CableClientTest, RefusesMissingArgumentsAndAHeldProtocol) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  NET_ADDRESS_INFO info{};
  EXPECT_EQ(cable().start(&cable(), nullptr, &info), EFI_INVALID_PARAMETER);
  EXPECT_EQ(cable().start(&cable(), interface.Handle(), nullptr), EFI_INVALID_PARAMETER);
  // Serves twice: its address is a non-null interface for the other driver's handle, then it
  // receives the opened protocol.
  void* held = nullptr;
  const EFI_HANDLE other_driver =
      firmware().protocols().InstallPlatformProtocol(nullptr, kCableClientProtocolGuid, &held);
  // Another agent holds the protocol by driver and exclusively, which makes UEFI refuse a
  // conflicting open.
  ASSERT_EQ(BootServices()->open_protocol(
                interface.Handle(), &kIp4Config2ProtocolGuid, &held, other_driver,
                interface.Handle(), EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE),
            EFI_SUCCESS);
  // Any error will do; the test does not fix which one.
  EXPECT_TRUE(EFI_ERROR(cable().start(&cable(), interface.Handle(), &info)));
  EXPECT_EQ(interface.Registrations(), 0u);
  // Stop must succeed even though no start did.
  EXPECT_EQ(cable().stop(&cable()), EFI_SUCCESS);
}

}  // namespace

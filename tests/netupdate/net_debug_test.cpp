// The clients' one trace, as a debug console would receive it.
#include <gmock/gmock.h>

#include <string>

#include "netupdate/clients/net_debug.h"
#include "tests/fake/fake_status_code.h"
#include "tests/netupdate/net_client_test.h"

namespace {

using NetDebugTest = NetClientTest;

TEST_F(NetDebugTest, FormatsALineAndReportsItAsDebugText) {
  FakeStatusCode trace(firmware());
  NetDebugPrint(kNetDebugInfo, u"RemoteIP = %d.%d.%d.%d %a %r\n", 198, 51, 100, 7, "ok",
                EFI_TIMEOUT);
  ASSERT_EQ(trace.DebugLines().size(), 1u);
  EXPECT_EQ(trace.DebugLines()[0], "RemoteIP = 198.51.100.7 ok EFI_TIMEOUT\n");
}

TEST_F(NetDebugTest, ALineBeyondItsBufferEndsWithTheOverflowNote) {
  FakeStatusCode trace(firmware());
  const std::string fits(kNetDebugLongestLine, 'a');
  const std::string too_long(kNetDebugLongestLine + 1, 'b');
  NetDebugPrint(kNetDebugInfo, u"%a", fits.c_str());
  NetDebugPrint(kNetDebugInfo, u"%a", too_long.c_str());
  ASSERT_EQ(trace.DebugLines().size(), 2u);
  EXPECT_EQ(trace.DebugLines()[0], fits);
  const std::string& cut = trace.DebugLines()[1];
  EXPECT_EQ(cut.size(), kNetDebugLineBytes - 1);
  EXPECT_THAT(cut, ::testing::EndsWith(kNetDebugOverflowText));
}

TEST_F(NetDebugTest, WithoutTheStatusCodeProtocolNothingHappens) {
  NetDebugPrint(kNetDebugError, u"nobody listens\n");
  ExpectNothingLeaked();
}

}  // namespace

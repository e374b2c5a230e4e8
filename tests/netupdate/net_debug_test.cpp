// The clients' one trace, as a debug console would receive it.
#include <gmock/gmock.h>

#include <string>

#include "netupdate/clients/net_debug.h"
#include "tests/fake/status_code.h"
#include "tests/netupdate/net_client_test.h"

namespace {

using NetDebugTest = NetClientTest;

TEST_F(NetDebugTest, FormatsALineAndReportsItAsDebugText) {
  const FakeStatusCode& trace = firmware().status_code();
  NetDebugPrint(kNetDebugInfo, u"RemoteIP = %d.%d.%d.%d %a %r\n", 198, 51, 100, 7, "ok",
                EFI_TIMEOUT);
  ASSERT_EQ(trace.Texts().size(), 1u);
  EXPECT_EQ(trace.Texts()[0], "RemoteIP = 198.51.100.7 ok EFI_TIMEOUT\n");
}

TEST_F(NetDebugTest, ALineBeyondItsBufferEndsWithTheOverflowNote) {
  const FakeStatusCode& trace = firmware().status_code();
  const std::string fits(kNetDebugLongestLine, 'a');
  const std::string too_long(kNetDebugLongestLine + 1, 'b');
  NetDebugPrint(kNetDebugInfo, u"%a", fits.c_str());
  NetDebugPrint(kNetDebugInfo, u"%a", too_long.c_str());
  ASSERT_EQ(trace.Texts().size(), 2u);
  EXPECT_EQ(trace.Texts()[0], fits);
  const std::string cut = trace.Texts()[1];
  EXPECT_EQ(cut.size(), kNetDebugLineBytes - 1);
  EXPECT_THAT(cut, ::testing::EndsWith(kNetDebugOverflowText));
}

TEST_F(NetDebugTest, WithoutTheStatusCodeProtocolNothingHappens) {
  EFI_HANDLE handle = firmware().InstalledProtocolHandles(kStatusCodeRuntimeProtocolGuid).at(0);
  ASSERT_EQ(BootServices()->uninstall_protocol_interface(handle, &kStatusCodeRuntimeProtocolGuid,
                                                         firmware().status_code().Protocol()),
            EFI_SUCCESS);
  NetDebugPrint(kNetDebugError, u"nobody listens\n");
  EXPECT_TRUE(firmware().status_code().Reports().empty());
  ExpectNothingLeaked();
}

}  // namespace

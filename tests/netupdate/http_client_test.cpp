// The HTTP and download clients against a real keep-alive server on the loopback interface.
#include <gmock/gmock.h>

#include <string>

#include "netupdate/clients/download_client.h"
#include "netupdate/clients/http_client.h"
#include "tests/fake/fake_tcp4.h"
#include "tests/netupdate/loopback_http_peer.h"
#include "tests/netupdate/net_client_test.h"
#include "tests/netupdate/test_archive.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr char kHost[] = "update.example.test";
constexpr EFI_IPv4_ADDRESS kStation = {{192, 0, 2, 10}};
constexpr EFI_IPv4_ADDRESS kMask = {{255, 255, 255, 0}};
constexpr EFI_IPv4_ADDRESS kServer = {{192, 0, 2, 80}};

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

class HttpClientTest : public NetClientTest {
 protected:
  void SetUp() override {
    NetClientTest::SetUp();
    ASSERT_TRUE(peer_.Started()) << "the loopback HTTP peer did not start";
    tcp_ = std::make_unique<FakeTcp4Service>(firmware(), peer_.Port());
    gRemoteIp = kServer;
    ASSERT_EQ(http().http_init(&http(), &session_, kStation, kMask), EFI_SUCCESS);
  }
  void TearDown() override {
    FreeHttpSession(&session_);
    EXPECT_EQ(tcp_->LiveChildren(), 0u) << "a TCP4 child was left behind";
    ExpectNothingLeaked();
    tcp_.reset();
    NetClientTest::TearDown();
  }

  HTTP_CLIENT_PROTOCOL& http() { return gHttpClientProtocol; }
  EFI_STATUS Connect() { return http().http_connect(&http(), tcp_->Handle(), nullptr, session_); }
  EFI_STATUS Download(const char* path, void** image, UINTN* size) {
    gDownloadClientProtocol.session = session_;
    return gDownloadClientProtocol.download_file(&gDownloadClientProtocol, kHost, path, 1, 0, image,
                                                 size);
  }

  LoopbackHttpPeer peer_;
  std::unique_ptr<FakeTcp4Service> tcp_;
  HTTP_SESSION* session_ = nullptr;
};

TEST_F(HttpClientTest, OneConnectionServesTheIndexThenTheArchive) {
  peer_.Serve("pub/idx/ZX90M-KESTRL.idx",
              Text("<version>0401\r\n<release-date>01/02/2019\r\n<path>/pub/a/OLD.zip\r\n"
                   "<version>0502\r\n<release-date>05/06/2020\r\n<path>/pub/b/NEW.zip\r\n"));
  ZIP_FIELDS capsule;
  capsule.content.resize(3 << 20);
  for (size_t i = 0; i < capsule.content.size(); ++i) capsule.content[i] = uint8_t(i * 131 >> 7);
  peer_.Serve("pub/b/NEW.zip", Archive(capsule));

  ASSERT_EQ(Connect(), EFI_SUCCESS);
  EXPECT_EQ(tcp_->ConfiguredRemote().addr[3], kServer.addr[3]);
  ASSERT_EQ(http().get_idx(&http(), session_, kHost, "/pub/idx/ZX90M-KESTRL.idx"), EFI_SUCCESS);
  EXPECT_EQ(session_->entry_count, 2);
  EXPECT_EQ(session_->idex_data[0].version, 502u);
  EXPECT_EQ(std::u16string(session_->idex_data[0].rom_path), u"/pub/b");
  EXPECT_EQ(std::u16string(session_->idex_data[0].name), u"NEW.zip");

  void* image = nullptr;
  UINTN size = 0;
  ASSERT_EQ(Download("/pub/b/NEW.zip", &image, &size), EFI_SUCCESS);
  ASSERT_EQ(size, capsule.content.size());
  EXPECT_EQ(std::memcmp(image, capsule.content.data(), size), 0);
  EXPECT_EQ(std::u16string(gStg2BackupFileNames1[0].file_name), u"ZX90M-KESTRL-VORN-3803.CAP");

  EXPECT_EQ(tcp_->Connections(), 1u);
  EXPECT_THAT(
      peer_.LoggedLines(),
      ElementsAre("#1 GET /pub/idx/ZX90M-KESTRL.idx HTTP/1.1", "Accept: */*",
                  "Accept-Encoding: gzip, deflate", "Host: update.example.test",
                  "Connection: Keep-Alive", "#1 GET /pub/b/NEW.zip HTTP/1.1", StartsWith("Accept:"),
                  StartsWith("Accept-Encoding:"), StartsWith("Host:"), StartsWith("Connection:")));
  EXPECT_EQ(http().disconnect(&http(), session_), EFI_SUCCESS);
  EXPECT_EQ(tcp_->LiveChildren(), 0u);
}

TEST_F(HttpClientTest, AnIndexSentInAnInvitedContentCodingIsDecoded) {
  // Notes before the release that compress badly, so that the chunks are many.
  std::string notes;
  uint32_t seed = 7;
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1103515245 + 12345;
    notes += static_cast<char>('a' + (seed >> 16) % 26);
  }
  peer_.Serve("pub/idx/ZX90M-KESTRL.idx",
              Text(notes + "\r\n<version>0502\r\n<release-date>05/06/2020\r\n"
                           "<path>/pub/b/NEW.zip\r\n"));
  ASSERT_EQ(Connect(), EFI_SUCCESS);
  for (const char* coding : {"/gzip", "/deflate", "/chunked-gzip"}) {
    const std::string path = std::string(coding) + "/pub/idx/ZX90M-KESTRL.idx";
    ASSERT_EQ(http().get_idx(&http(), session_, kHost, path.c_str()), EFI_SUCCESS) << coding;
    EXPECT_EQ(session_->entry_count, 1) << coding;
    EXPECT_EQ(session_->idex_data[0].version, 502u) << coding;
    EXPECT_EQ(std::u16string(session_->idex_data[0].name), u"NEW.zip") << coding;
  }
  EXPECT_EQ(tcp_->Connections(), 1u);
}

TEST_F(HttpClientTest, AConnectionTheServerClosedIsOpenedOnceMoreForTheNextRequest) {
  peer_.Serve("pub/idx/ZX90M-KESTRL.idx",
              Text("<version>0502\r\n<release-date>05/06/2020\r\n<path>/pub/b/NEW.zip\r\n"));
  ZIP_FIELDS capsule;
  peer_.Serve("pub/b/NEW.zip", Archive(capsule));
  auto requests = [this] {
    std::vector<std::string> lines;
    for (const std::string& line : peer_.LoggedLines()) {
      if (line.starts_with("#")) lines.push_back(line);
    }
    return lines;
  };
  void* image = nullptr;
  UINTN size = 0;

  // The server closes the connection after the index, as one does with an idle keep-alive
  // connection while the user reads the offer.
  ASSERT_EQ(Connect(), EFI_SUCCESS);
  ASSERT_EQ(http().get_idx(&http(), session_, kHost, "/once/pub/idx/ZX90M-KESTRL.idx"),
            EFI_SUCCESS);
  ASSERT_EQ(Download("/pub/b/NEW.zip", &image, &size), EFI_SUCCESS);
  EXPECT_EQ(size, capsule.content.size());
  EXPECT_EQ(tcp_->Connections(), 2u);

  // Once only: a new connection that the server drops too ends the request.
  ASSERT_EQ(http().get_idx(&http(), session_, kHost, "/once/pub/idx/ZX90M-KESTRL.idx"),
            EFI_SUCCESS);
  EXPECT_EQ(Download("/drop/pub/b/NEW.zip", &image, &size), EFI_CONNECTION_FIN);
  EXPECT_EQ(tcp_->Connections(), 3u);
  EXPECT_EQ(tcp_->LiveChildren(), 0u);

  // A fresh connection closed before it answered anything is not opened again.
  ASSERT_EQ(Connect(), EFI_SUCCESS);
  EXPECT_EQ(Download("/drop/pub/b/NEW.zip", &image, &size), EFI_CONNECTION_FIN);
  EXPECT_EQ(tcp_->Connections(), 4u);
  EXPECT_THAT(requests(), ElementsAre("#1 GET /once/pub/idx/ZX90M-KESTRL.idx HTTP/1.1",
                                      "#2 GET /pub/b/NEW.zip HTTP/1.1",
                                      "#2 GET /once/pub/idx/ZX90M-KESTRL.idx HTTP/1.1",
                                      "#3 GET /drop/pub/b/NEW.zip HTTP/1.1",
                                      "#4 GET /drop/pub/b/NEW.zip HTTP/1.1"));
}

TEST_F(HttpClientTest, ANotFoundEndsTheRequestAndTheConnection) {
  ASSERT_EQ(Connect(), EFI_SUCCESS);
  EXPECT_EQ(http().get_idx(&http(), session_, kHost, "/pub/idx/MISSING.idx"), kHttpRequestFailed);
  EXPECT_EQ(tcp_->LiveChildren(), 0u);
  EXPECT_EQ(gHttpExpectedTotal, 0u);
  EXPECT_EQ(gHttpReceived, 0u);
  // Without a connection the next request fails at once.
  void* image = nullptr;
  UINTN size = 0;
  EXPECT_EQ(Download("/pub/b/NEW.zip", &image, &size), kHttpRequestFailed);
}

TEST_F(HttpClientTest, AStalledTransferEndsAfterThirtySecondsWithoutProgress) {
  ASSERT_EQ(Connect(), EFI_SUCCESS);
  const uint64_t start = NowMs();
  void* image = nullptr;
  UINTN size = 0;
  EXPECT_EQ(Download("/stall/NEW.zip", &image, &size), EFI_TIMEOUT);
  EXPECT_GE(NowMs() - start, kHttpInactivityLimitMs);
  EXPECT_LT(NowMs() - start, kHttpInactivityLimitMs + 1000);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(tcp_->LiveChildren(), 0u);
}

TEST_F(HttpClientTest, ABadArchiveIsNotHandedOut) {
  ZIP_FIELDS capsule;
  capsule.crc_delta = 1;
  peer_.Serve("pub/b/BAD.zip", Archive(capsule));
  ASSERT_EQ(Connect(), EFI_SUCCESS);
  void* image = nullptr;
  UINTN size = 0;
  EXPECT_EQ(Download("/pub/b/BAD.zip", &image, &size), EFI_CRC_ERROR);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(session_->rom, nullptr);
}

TEST_F(HttpClientTest, ConnectRefusalsReleaseTheChild) {
  EXPECT_EQ(http().http_connect(&http(), nullptr, nullptr, session_), EFI_ABORTED);
  EXPECT_EQ(tcp_->ChildrenMade(), 0u);
  FakeTcp4Service nobody(firmware(), 1);  // Nothing listens on port 1.
  EXPECT_EQ(http().http_connect(&http(), nobody.Handle(), nullptr, session_),
            EFI_CONNECTION_REFUSED);
  EXPECT_EQ(nobody.LiveChildren(), 0u);
}

TEST(StrToIpv4, WritesOnlyAValidAddress) {
  struct CASE {
    const char16_t* text;
    bool written;
    EFI_IPv4_ADDRESS address;
  };
  const CASE cases[] = {
      {u"192.168.1.1", true, {{192, 168, 1, 1}}},
      {u" \t10.0.0.254\r\n", true, {{10, 0, 0, 254}}},
      {u"256.1.1.1", false, {}},
      {u"1.2.3", false, {}},
      {u"1.2.3.4x", false, {}},
      {u"1..3.4", false, {}},
  };
  for (const CASE& c : cases) {
    EFI_IPv4_ADDRESS address = {{9, 9, 9, 9}};
    EXPECT_EQ(StrToIpv4(reinterpret_cast<const CHAR16*>(c.text), &address), EFI_SUCCESS);
    const EFI_IPv4_ADDRESS expected = c.written ? c.address : EFI_IPv4_ADDRESS{{9, 9, 9, 9}};
    EXPECT_EQ(std::memcmp(&address, &expected, 4), 0) << std::string(c.text, c.text + 3);
  }
}

}  // namespace

// The online update's parsers, fed as the network would feed them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "netupdate/clients/dns_message.h"
#include "netupdate/clients/download_client.h"
#include "netupdate/clients/http_response.h"
#include "netupdate/clients/zip_member.h"
#include "netupdate/index/update_index.h"
#include "tests/netupdate/test_archive.h"

namespace {

ByteSpan Bytes(const std::string& text) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ---- HTTP responses -----------------------------------------------------------------------------

struct HTTP_RESULT {
  CHttpResponseReader::PHASE phase;
  HTTP_REFUSAL refusal;
  std::string body;
};

// Feeds `response` in segments of `segment` bytes, as TCP would hand them over.
HTTP_RESULT ReadInSegments(const std::string& response, size_t segment, uint64_t limit = 1000) {
  CHttpResponseReader reader(limit);
  std::vector<uint8_t> body;
  size_t at = 0;
  while (true) {
    if (reader.Phase() == CHttpResponseReader::PHASE::kNeedBody) {
      body.resize(reader.NeededBodySize());
      reader.AttachBody(MutableByteSpan(body));
      continue;
    }
    if (reader.Phase() != CHttpResponseReader::PHASE::kHeader &&
        reader.Phase() != CHttpResponseReader::PHASE::kBody &&
        reader.Phase() != CHttpResponseReader::PHASE::kChunks) {
      break;
    }
    const MutableByteSpan space = reader.ReceiveSpace();
    const size_t count = std::min({segment, space.size(), response.size() - at});
    if (count == 0) break;
    std::copy_n(response.data() + at, count, space.data());
    at += count;
    reader.Received(count);
  }
  body.resize(reader.BodyReceived());
  return {reader.Phase(), reader.Refusal(), std::string(body.begin(), body.end())};
}

TEST(HttpResponseReader, TakesExactlyTheAnnouncedBodyWhateverTheSegments) {
  const std::string response =
      "HTTP/1.1 200 OK\r\nServer: test\r\ncontent-LENGTH: 11\r\n\r\nhello world";
  for (size_t segment : {1u, 2u, 7u, 40u, 4096u}) {
    const HTTP_RESULT result = ReadInSegments(response, segment);
    EXPECT_EQ(result.phase, CHttpResponseReader::PHASE::kComplete) << segment;
    EXPECT_EQ(result.body, "hello world") << segment;
  }
}

TEST(HttpResponseReader, AZeroLengthBodyEndsWithTheHeader) {
  const HTTP_RESULT result = ReadInSegments("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 5);
  EXPECT_EQ(result.phase, CHttpResponseReader::PHASE::kComplete);
  EXPECT_EQ(result.body, "");
}

TEST(HttpResponseReader, RefusesWhatItCannotTakeSafely) {
  struct CASE {
    const char* name;
    std::string response;
    HTTP_REFUSAL refusal;
  };
  const CASE cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!",
       HTTP_REFUSAL::kStatusNotOk},
      {"no status line", "<html>portal</html>\r\n\r\n", HTTP_REFUSAL::kBadStatusLine},
      {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc",
       HTTP_REFUSAL::kNoContentLength},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n",
       HTTP_REFUSAL::kBadContentLength},
      {"lengths disagree", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
       HTTP_REFUSAL::kBadContentLength},
      {"above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n",
       HTTP_REFUSAL::kBodyTooLarge},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       HTTP_REFUSAL::kBodyTooLarge},
      {"a coding not asked for",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Encoding: br\r\n\r\nab",
       HTTP_REFUSAL::kEncodedBody},
      {"two codings",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Encoding: gzip, gzip\r\n\r\nab",
       HTTP_REFUSAL::kEncodedBody},
      {"another transfer coding",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\nContent-Length: 2\r\n\r\n",
       HTTP_REFUSAL::kTransferEncoding},
      {"more than announced", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcdef",
       HTTP_REFUSAL::kExcessBytes},
      {"endless header", "HTTP/1.1 200 OK\r\n" + std::string(kHttpHeaderLimit, 'x'),
       HTTP_REFUSAL::kHeaderTooLong},
  };
  for (const CASE& c : cases) {
    const HTTP_RESULT result = ReadInSegments(c.response, 4096);
    EXPECT_EQ(result.phase, CHttpResponseReader::PHASE::kFailed) << c.name;
    EXPECT_EQ(result.refusal, c.refusal) << c.name;
  }
}

TEST(HttpResponseReader, AChunkedBodyIsTakenChunkByChunkWhateverTheSegments) {
  // Upper- and lower-case sizes, an extension, a bare LF and a trailer; the Content-Length
  // beside the chunks does not count.
  const std::string response =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nContent-Length: 3\r\n\r\n"
      "6\r\nhello \r\n1A;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n"
      "3\n!!!\n0\r\nX-Trailer: 1\r\n\r\n";
  for (size_t segment : {1u, 2u, 5u, 13u, 4096u}) {
    const HTTP_RESULT result = ReadInSegments(response, segment);
    EXPECT_EQ(result.phase, CHttpResponseReader::PHASE::kComplete) << segment;
    EXPECT_EQ(result.body, "hello abcdefghijklmnopqrstuvwxyz!!!") << segment;
  }
  const HTTP_RESULT empty =
      ReadInSegments("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 3);
  EXPECT_EQ(empty.phase, CHttpResponseReader::PHASE::kComplete);
  EXPECT_EQ(empty.body, "");
}

TEST(HttpResponseReader, RefusesBrokenChunks) {
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const struct {
    const char* name;
    std::string chunks;
    HTTP_REFUSAL refusal;
  } kCases[] = {
      {"not a size", "zz\r\nab\r\n0\r\n\r\n", HTTP_REFUSAL::kBadChunk},
      {"no size at all", "\r\nab\r\n0\r\n\r\n", HTTP_REFUSAL::kBadChunk},
      {"data longer than its size", "2\r\nabc\r\n0\r\n\r\n", HTTP_REFUSAL::kBadChunk},
      {"one chunk above the limit", "3E9\r\n", HTTP_REFUSAL::kBodyTooLarge},
      {"all chunks above the limit", "3E8\r\n" + std::string(1000, 'x') + "\r\n1\r\n",
       HTTP_REFUSAL::kBodyTooLarge},
      {"a size with no end", "1" + std::string(kHttpHeaderLimit, '0'), HTTP_REFUSAL::kBodyTooLarge},
      {"an endless extension", "1;" + std::string(kHttpHeaderLimit, 'e'), HTTP_REFUSAL::kBadChunk},
      {"bytes after the last chunk", "1\r\na\r\n0\r\n\r\nHTTP/1.1", HTTP_REFUSAL::kExcessBytes},
  };
  for (const auto& c : kCases) {
    const HTTP_RESULT result = ReadInSegments(head + c.chunks, 4096);
    EXPECT_EQ(result.phase, CHttpResponseReader::PHASE::kFailed) << c.name;
    EXPECT_EQ(result.refusal, c.refusal) << c.name;
  }
}

TEST(HttpResponseReader, AHeaderSplitBeforeItsLengthStillFindsTheBody) {
  const std::string response = "HTTP/1.1 200 OK\r\nX: y\r\nContent-Length: 4\r\n\r\nBODY";
  // Cut just before the blank line and just inside it.
  for (size_t cut : {response.find("Content"), response.find("\r\n\r\n") + 1}) {
    CHttpResponseReader reader(100);
    MutableByteSpan space = reader.ReceiveSpace();
    std::copy_n(response.data(), cut, space.data());
    reader.Received(cut);
    ASSERT_EQ(reader.Phase(), CHttpResponseReader::PHASE::kHeader);
    space = reader.ReceiveSpace();
    std::copy_n(response.data() + cut, response.size() - cut, space.data());
    reader.Received(response.size() - cut);
    ASSERT_EQ(reader.Phase(), CHttpResponseReader::PHASE::kNeedBody);
    std::vector<uint8_t> body(4);
    reader.AttachBody(MutableByteSpan(body));
    EXPECT_EQ(reader.Phase(), CHttpResponseReader::PHASE::kComplete);
    EXPECT_EQ(std::string(body.begin(), body.end()), "BODY");
  }
}

// ---- HTTP content codings ----------------------------------------------------------------------

std::vector<uint8_t> Deflated(const std::string& text) {
  return RawDeflate(std::vector<uint8_t>(text.begin(), text.end()));
}

void AppendLe32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// `text` as a gzip member with a file name and a header CRC, as some servers write it.
std::vector<uint8_t> Gzipped(const std::string& text) {
  std::vector<uint8_t> bytes = {0x1F, 0x8B, 8, 0x08 | 0x02, 0, 0, 0, 0, 0, 3};
  const std::string name = "index.idx";
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back(0);
  bytes.insert(bytes.end(), {0xAB, 0xCD});  // The header CRC is not checked.
  const std::vector<uint8_t> deflated = Deflated(text);
  bytes.insert(bytes.end(), deflated.begin(), deflated.end());
  AppendLe32(bytes, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()),
                                                static_cast<uInt>(text.size()))));
  AppendLe32(bytes, static_cast<uint32_t>(text.size()));
  return bytes;
}

// `text` in the zlib format, which HTTP's "deflate" names.
std::vector<uint8_t> Zlibbed(const std::string& text) {
  std::vector<uint8_t> bytes = {0x78, 0x01};
  const std::vector<uint8_t> deflated = Deflated(text);
  bytes.insert(bytes.end(), deflated.begin(), deflated.end());
  const auto adler = static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0),
                                                   reinterpret_cast<const Bytef*>(text.data()),
                                                   static_cast<uInt>(text.size())));
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(adler >> shift));
  return bytes;
}

// Measures, then decodes into a buffer of the measured size, as the client does.
HTTP_CONTENT_REFUSAL Decode(HTTP_CONTENT_CODING coding, const std::vector<uint8_t>& body,
                            uint64_t limit, std::string* decoded) {
  const HTTP_CODED_CONTENT content = ParseCodedContent(coding, body);
  uint64_t size = 0;
  HTTP_CONTENT_REFUSAL refusal = MeasureCodedContent(content, limit, &size);
  if (refusal != HTTP_CONTENT_REFUSAL::kNone) return refusal;
  std::vector<uint8_t> out(size);
  refusal = DecodeCodedContent(content, MutableByteSpan(out));
  decoded->assign(out.begin(), out.end());
  return refusal;
}

TEST(HttpContent, GzipAndZlibBodiesDecodeWithinTheLimit) {
  std::string text;
  // Long enough for two stored blocks.
  for (int i = 0; i < 6000; ++i) text += "<version>0" + std::to_string(100 + i) + "\r\n";
  for (const auto& [coding, body] : {std::pair{HTTP_CONTENT_CODING::kGzip, Gzipped(text)},
                                     std::pair{HTTP_CONTENT_CODING::kDeflate, Zlibbed(text)}}) {
    std::string decoded;
    EXPECT_EQ(Decode(coding, body, text.size(), &decoded), HTTP_CONTENT_REFUSAL::kNone);
    EXPECT_EQ(decoded, text);
    EXPECT_EQ(Decode(coding, body, text.size() - 1, &decoded), HTTP_CONTENT_REFUSAL::kTooLarge);
  }
}

TEST(HttpContent, RefusesBrokenWrappersStreamsAndChecks) {
  const std::string text = "<version>0502\r\n<release-date>05/06/2020\r\n";
  const std::vector<uint8_t> gzip = Gzipped(text);
  const std::vector<uint8_t> zlib = Zlibbed(text);
  auto spoiled = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  };
  auto cut = [](std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
  };
  std::vector<uint8_t> two_members = gzip;
  two_members.insert(two_members.end(), gzip.begin(), gzip.end());
  const struct {
    const char* name;
    HTTP_CONTENT_CODING coding;
    std::vector<uint8_t> body;
    HTTP_CONTENT_REFUSAL refusal;
  } kCases[] = {
      {"gzip: not its magic", HTTP_CONTENT_CODING::kGzip, spoiled(gzip, 1, 0x8C),
       HTTP_CONTENT_REFUSAL::kBadWrapper},
      {"gzip: reserved flag", HTTP_CONTENT_CODING::kGzip, spoiled(gzip, 3, gzip[3] | 0x80),
       HTTP_CONTENT_REFUSAL::kBadWrapper},
      {"gzip: name never ends", HTTP_CONTENT_CODING::kGzip,
       std::vector<uint8_t>(gzip.begin(), gzip.begin() + 14), HTTP_CONTENT_REFUSAL::kBadWrapper},
      {"gzip: CRC", HTTP_CONTENT_CODING::kGzip,
       spoiled(gzip, gzip.size() - 8, gzip[gzip.size() - 8] ^ 1),
       HTTP_CONTENT_REFUSAL::kCheckMismatch},
      {"gzip: length", HTTP_CONTENT_CODING::kGzip,
       spoiled(gzip, gzip.size() - 4, gzip[gzip.size() - 4] ^ 1),
       HTTP_CONTENT_REFUSAL::kCheckMismatch},
      {"gzip: a second member", HTTP_CONTENT_CODING::kGzip, two_members,
       HTTP_CONTENT_REFUSAL::kBadStream},
      {"gzip: cut short", HTTP_CONTENT_CODING::kGzip, cut(gzip, 12),
       HTTP_CONTENT_REFUSAL::kBadStream},
      {"zlib: header check", HTTP_CONTENT_CODING::kDeflate, spoiled(zlib, 1, zlib[1] ^ 1),
       HTTP_CONTENT_REFUSAL::kBadWrapper},
      {"zlib: a preset dictionary",
       HTTP_CONTENT_CODING::kDeflate,
       {0x78, 0xBB, 1, 0, 0, 0, 0},
       HTTP_CONTENT_REFUSAL::kBadWrapper},
      {"zlib: Adler-32", HTTP_CONTENT_CODING::kDeflate,
       spoiled(zlib, zlib.size() - 1, zlib.back() ^ 1), HTTP_CONTENT_REFUSAL::kCheckMismatch},
      {"zlib: raw DEFLATE without the wrapper", HTTP_CONTENT_CODING::kDeflate,
       std::vector<uint8_t>(zlib.begin() + 2, zlib.end() - 4), HTTP_CONTENT_REFUSAL::kBadWrapper},
      {"identity is nothing to undo", HTTP_CONTENT_CODING::kIdentity, gzip,
       HTTP_CONTENT_REFUSAL::kBadWrapper},
  };
  for (const auto& c : kCases) {
    std::string decoded;
    EXPECT_EQ(Decode(c.coding, c.body, 1000, &decoded), c.refusal) << c.name;
  }
}

// ---- DNS ----------------------------------------------------------------------------------------

std::vector<uint8_t> Query(const char* name, uint16_t id = 0x1234) {
  std::vector<uint8_t> query(kDnsQueryLimit);
  const std::optional<size_t> size = BuildDnsQuery(id, name, MutableByteSpan(query));
  query.resize(size.value_or(0));
  return query;
}

TEST(DnsQuery, SpellsEachLabelAfterItsLength) {
  const std::vector<uint8_t> query = Query("ab.cde");
  const std::vector<uint8_t> expected = {0x12, 0x34, 0x01, 0x00, 0,   1,   0,   0, 0, 0, 0, 0,
                                         2,    'a',  'b',  3,    'c', 'd', 'e', 0, 0, 1, 0, 1};
  EXPECT_EQ(query, expected);
}

TEST(DnsQuery, RefusesNamesThatDoNotFit) {
  std::vector<uint8_t> buffer(kDnsQueryLimit);
  for (const std::string& name :
       {std::string(""), std::string("a..b"), std::string("host."), std::string(32, 'a') + ".test",
        std::string(30, 'a') + "." + std::string(30, 'b') + "." + std::string(30, 'c') + "." +
            std::string(30, 'd')}) {
    EXPECT_FALSE(BuildDnsQuery(1, name, MutableByteSpan(buffer))) << name;
  }
  EXPECT_TRUE(BuildDnsQuery(1, std::string(31, 'a') + ".test", MutableByteSpan(buffer)));
}

// A reply to `query`: its header flags, the question echoed, then the answers given.
std::vector<uint8_t> Reply(const std::vector<uint8_t>& query, uint8_t flags, uint8_t flags2,
                           uint16_t answers, const std::vector<uint8_t>& records) {
  std::vector<uint8_t> reply(query);
  reply[2] = flags;
  reply[3] = flags2;
  reply[6] = static_cast<uint8_t>(answers >> 8);
  reply[7] = static_cast<uint8_t>(answers);
  reply.insert(reply.end(), records.begin(), records.end());
  return reply;
}

// An answer: a compressed name pointing at the question, type, class, TTL, then data.
std::vector<uint8_t> Record(uint16_t type, std::vector<uint8_t> data, bool spelled_name = false) {
  std::vector<uint8_t> record;
  if (spelled_name) {
    record = {3, 'w', 'w', 'w', 7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 4, 't', 'e', 's', 't', 0};
  } else {
    record = {0xC0, 0x0C};
  }
  const uint16_t length = static_cast<uint16_t>(data.size());
  const std::vector<uint8_t> fixed = {
      static_cast<uint8_t>(type >> 8),   static_cast<uint8_t>(type),  0, 1, 0, 0, 0x0E, 0x10,
      static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  record.insert(record.end(), fixed.begin(), fixed.end());
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

TEST(DnsReply, GivesTheFirstUsableAddress) {
  const std::vector<uint8_t> query = Query("update.example.test");
  const std::vector<uint8_t> cname = {3, 'w', 'w', 'w', 0xC0, 0x0C};
  struct CASE {
    const char* name;
    std::vector<uint8_t> records;
    uint16_t count;
    DNS_REFUSAL refusal;
    uint8_t first_octet;
  };
  const CASE cases[] = {
      {"one A", Record(1, {198, 51, 100, 7}), 1, DNS_REFUSAL::kNone, 198},
      {"CNAME first", Join({Record(5, cname), Record(1, {203, 0, 113, 9})}), 2, DNS_REFUSAL::kNone,
       203},
      {"spelled-out name", Record(1, {192, 0, 2, 80}, true), 1, DNS_REFUSAL::kNone, 192},
      {"short A skipped", Join({Record(1, {10, 0, 0}), Record(1, {10, 0, 0, 5})}), 2,
       DNS_REFUSAL::kNone, 10},
      {"long A only", Record(1, {10, 0, 0, 5, 6}), 1, DNS_REFUSAL::kNoAddress, 0},
      {"long data skipped whole",
       Join({Record(16, std::vector<uint8_t>(200, 'x')), Record(1, {172, 16, 0, 1})}), 2,
       DNS_REFUSAL::kNone, 172},
      {"count beyond the answers", Record(1, {10, 1, 1, 1}), 0x0101, DNS_REFUSAL::kNone, 10},
      {"answer cut short", Cut(Record(1, {10, 1, 1, 1}), 2), 1, DNS_REFUSAL::kBadAnswer, 0},
      {"no answer", {}, 0, DNS_REFUSAL::kNoAddress, 0},
  };
  for (const CASE& c : cases) {
    const DNS_ANSWER answer = CheckDnsReply(query, Reply(query, 0x81, 0x80, c.count, c.records));
    EXPECT_EQ(answer.refusal, c.refusal) << c.name;
    EXPECT_EQ(answer.address.addr[0], c.first_octet) << c.name;
  }
}

TEST(DnsReply, RefusesRepliesThatAreNotOurs) {
  const std::vector<uint8_t> query = Query("update.example.test");
  const std::vector<uint8_t> a = Record(1, {1, 2, 3, 4});
  std::vector<uint8_t> other_id = Reply(query, 0x81, 0x80, 1, a);
  other_id[1] ^= 1;
  std::vector<uint8_t> other_name = Reply(query, 0x81, 0x80, 1, a);
  other_name[14] = 'X';
  EXPECT_EQ(CheckDnsReply(query, other_id).refusal, DNS_REFUSAL::kTransactionId);
  EXPECT_EQ(CheckDnsReply(query, other_name).refusal, DNS_REFUSAL::kQuestionName);
  EXPECT_EQ(CheckDnsReply(query, Reply(query, 0x01, 0x80, 1, a)).refusal,
            DNS_REFUSAL::kNotStandardReply);
  EXPECT_EQ(CheckDnsReply(query, Reply(query, 0x81, 0x00, 1, a)).refusal,
            DNS_REFUSAL::kNotStandardReply);
  EXPECT_EQ(CheckDnsReply(query, ByteSpan(query.data(), 11)).refusal, DNS_REFUSAL::kTooShort);
  // A compression loop or a reserved label kind in an answer's name.
  std::vector<uint8_t> bad_label = Reply(query, 0x81, 0x80, 1, a);
  bad_label[query.size()] = 0x80;
  EXPECT_EQ(CheckDnsReply(query, bad_label).refusal, DNS_REFUSAL::kBadAnswer);
}

// ---- The update index ---------------------------------------------------------------------------

struct RELEASE {
  uint64_t version;
  std::string directory;
  std::string name;
};

std::vector<RELEASE> Releases(const std::string& text, std::optional<uint8_t>* newest) {
  const INDEX_VIEW index = ParseUpdateIndex(Bytes(text));
  *newest = index.newest;
  std::vector<RELEASE> releases;
  for (uint8_t i = 0; i < index.count; ++i) {
    releases.push_back({index.entries[i].version, std::string(index.entries[i].directory),
                        std::string(index.entries[i].name)});
  }
  return releases;
}

std::string Entry(const char* version, const char* path, const char* date = "05/06/2017") {
  return std::string("<version> ") + version + "\r\n<release-date>\t" + date + "\r\n<path> " +
         path + "\r\n";
}

TEST(UpdateIndex, TheNewestCompleteReleaseComesWithItsOwnPath) {
  struct CASE {
    const char* name;
    std::string text;
    size_t count;
    std::optional<uint8_t> newest;
  };
  const CASE cases[] = {
      {"rising", Entry("0401", "\\pub\\a\\OLD.zip") + Entry("0502", "\\pub\\b\\NEW.zip"), 2, 1},
      {"falling", Entry("0502", "\\pub\\b\\NEW.zip") + Entry("0401", "\\pub\\a\\OLD.zip"), 2, 0},
      {"equal: the last", Entry("0502", "/x/A.zip") + Entry("0502", "/y/B.zip"), 2, 1},
      {"path without separator skipped", Entry("0900", "NOSEP.zip") + Entry("0502", "/y/B.zip"), 1,
       0},
      {"path without a name skipped", Entry("0900", "/dir/") + Entry("0502", "/y/B.zip"), 1, 0},
      {"version without date", "<version>0900\r\n", 0, std::nullopt},
      {"version without date, then a release", "<version>0900\r\n" + Entry("0502", "/y/B.zip"), 1,
       0},
      {"version without path, then a release",
       "<version>0900\r\n<release-date>01/02/2020\r\n" + Entry("0502", "/y/B.zip"), 1, 0},
      {"portal page", "<html><body>Please log in</body></html>", 0, std::nullopt},
  };
  for (const CASE& c : cases) {
    std::optional<uint8_t> newest;
    const std::vector<RELEASE> releases = Releases(c.text, &newest);
    EXPECT_EQ(releases.size(), c.count) << c.name;
    EXPECT_EQ(newest, c.newest) << c.name;
  }
  std::optional<uint8_t> newest;
  const std::vector<RELEASE> orphan =
      Releases("<version>0900\r\n" + Entry("0502", "/y/B.zip"), &newest);
  EXPECT_EQ(orphan.at(0).version, 502u) << "the orphan version took the next release's path";
  const std::vector<RELEASE> falling =
      Releases(Entry("0502", "\\pub\\b\\NEW.zip") + Entry("0401", "\\pub\\a\\OLD.zip"), &newest);
  EXPECT_EQ(falling[*newest].version, 502u);
  EXPECT_EQ(falling[*newest].directory, "\\pub\\b");
  EXPECT_EQ(falling[*newest].name, "NEW.zip");
}

TEST(UpdateIndex, PathsDatesAndLineEnds) {
  std::optional<uint8_t> newest;
  // LF-only lines keep the whole name; the path's search stays within its own line.
  std::vector<RELEASE> releases =
      Releases("<version>1\n<release-date>1/2/2020\n<path>/x/y/Z.zip\n", &newest);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0].directory, "/x/y");
  EXPECT_EQ(releases[0].name, "Z.zip");
  releases =
      Releases("<version>1\r\n<release-date>1/2/2020\r\n<path>NAME\r\n/x/y/Z.zip\r\n", &newest);
  EXPECT_TRUE(releases.empty());
  // No line end at all: the value runs to the end of the text.
  releases = Releases("<version>7<release-date>1/2/3<path>\\a\\B.zip", &newest);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0].name, "B.zip");

  const INDEX_VIEW index = ParseUpdateIndex(Bytes(Entry("1", "/a/B.zip", "05/06/2017")));
  EXPECT_EQ(index.entries[0].day, 5);
  EXPECT_EQ(index.entries[0].month, 6);
  EXPECT_EQ(index.entries[0].year, 17);
}

TEST(UpdateIndex, ReadsAtMostTwentyReleases) {
  std::string text;
  for (int i = 1; i <= 21; ++i) text += Entry(std::to_string(i).c_str(), "/p/F.zip");
  const INDEX_VIEW index = ParseUpdateIndex(Bytes(text));
  EXPECT_EQ(index.count, kIndexMaxEntries);
  EXPECT_EQ(index.entries[*index.newest].version, 20u);
}

// ---- Zip ----------------------------------------------------------------------------------------

ZIP_REFUSAL Unzip(const std::vector<uint8_t>& archive, std::vector<uint8_t>* image) {
  const ZIP_MEMBER_VIEW member = ParseZipFirstMember(archive);
  if (member.refusal != ZIP_REFUSAL::kNone) return member.refusal;
  image->resize(member.uncompressed_size);
  return InflateZipMember(member, MutableByteSpan(*image), nullptr);
}

TEST(ZipMember, InflatesTheFirstMemberExactly) {
  ZIP_FIELDS fields;
  std::vector<uint8_t> image;
  const std::vector<uint8_t> archive = Archive(fields);
  EXPECT_EQ(Unzip(archive, &image), ZIP_REFUSAL::kNone);
  EXPECT_EQ(image, fields.content);
  const ZIP_MEMBER_VIEW member = ParseZipFirstMember(archive);
  EXPECT_EQ(std::string(member.name.begin(), member.name.end()), fields.name);
}

TEST(ZipMember, RefusesArchivesThatDoNotCheck) {
  struct CASE {
    const char* name;
    ZIP_FIELDS fields;
    ZIP_REFUSAL refusal;
  };
  std::vector<CASE> cases = {
      {"bad CRC", {.crc_delta = 1}, ZIP_REFUSAL::kCrcMismatch},
      {"stored member", {.method = 0}, ZIP_REFUSAL::kNotDeflated},
      {"zero sizes", {.content = {}, .uncompressed = 0}, ZIP_REFUSAL::kZeroSize},
      {"stated size too small", {.uncompressed = 69999}, ZIP_REFUSAL::kSizeMismatch},
      {"stated size too large", {.uncompressed = 70001}, ZIP_REFUSAL::kSizeMismatch},
      {"data not deflate", {.compressed_delta = -70000}, ZIP_REFUSAL::kDecodeFailed},
      {"over the image limit", {.uncompressed = kZipImageLimit + 1}, ZIP_REFUSAL::kTooLarge},
      {"data beyond the archive", {.compressed_delta = 1}, ZIP_REFUSAL::kDataOutsideArchive},
      {"no signature", {.signature = 0x06054B50}, ZIP_REFUSAL::kBadSignature},
      {"empty name", {.name = ""}, ZIP_REFUSAL::kBadName},
      {"long name", {.name = std::string(128, 'A')}, ZIP_REFUSAL::kBadName},
      {"control character", {.name = "A\x01.CAP"}, ZIP_REFUSAL::kBadName},
  };
  for (const CASE& c : cases) {
    std::vector<uint8_t> image;
    EXPECT_EQ(Unzip(Archive(c.fields), &image), c.refusal) << c.name;
  }
  std::vector<uint8_t> image;
  EXPECT_EQ(Unzip(std::vector<uint8_t>(29, 0), &image), ZIP_REFUSAL::kShortHeader);
}

}  // namespace

// ---- What a copy to USB accepts -----------------------------------------------------------------

namespace {

TEST(UsbCopy, TakesOnlyAPlainCapsuleName) {
  struct CASE {
    const char16_t* name;
    bool plain;
  };
  const CASE cases[] = {
      {u"ZX90M-KESTRL-VORN-3803.CAP", true},
      {u"a.cap", true},
      {u"\\EFI\\BOOT\\BOOTX64.EFI", false},
      {u"EFI/BOOT/X.CAP", false},
      {u"..\\X.CAP", false},
      {u"fs0:X.CAP", false},
      {u"X.Cap", false},
      {u".CAP", false},
      {u"A\tB.CAP", false},
      {u"\\Download.zip", false},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(IsPlainCapsuleName(reinterpret_cast<const CHAR16*>(c.name)), c.plain)
        << std::string(c.name, c.name + 4);
  }
}

TEST(UsbCopy, ADriveCountsAsUsbOnlyOnARootPort) {
  const std::vector<uint8_t> acpi = {2, 1, 12, 0, 0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0};
  const std::vector<uint8_t> pci = {1, 1, 6, 0, 0x14, 0};
  const std::vector<uint8_t> usb = {3, 5, 6, 0, 1, 0};
  const std::vector<uint8_t> end = {0x7F, 0xFF, 4, 0};
  EXPECT_TRUE(IsUsbDrivePath(Join({acpi, pci, usb, end})));
  EXPECT_FALSE(IsUsbDrivePath(Join({acpi, pci, pci, usb, end})));
  EXPECT_FALSE(IsUsbDrivePath(Join({acpi, pci, {3, 5, 6, 0}})));
  EXPECT_FALSE(IsUsbDrivePath(Join({acpi, {1, 1, 2, 0}, usb, end})));
}

}  // namespace

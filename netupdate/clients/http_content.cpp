#include "netupdate/clients/http_content.h"

#include <zlib.h>

#include <array>

namespace {

// gzip: the member header and its flags.
constexpr uint8_t kGzipId1 = 0x1F;
constexpr uint8_t kGzipId2 = 0x8B;
constexpr uint8_t kGzipMethodDeflate = 8;
constexpr uint8_t kGzipFlagHeaderCrc = 0x02;
constexpr uint8_t kGzipFlagExtra = 0x04;
constexpr uint8_t kGzipFlagName = 0x08;
constexpr uint8_t kGzipFlagComment = 0x10;
constexpr uint8_t kGzipReservedFlags = 0xE0;
constexpr size_t kGzipTimeAndExtraFlagsAndOs = 6;
constexpr size_t kGzipHeaderCrcBytes = 2;
constexpr size_t kGzipTrailerBytes = 8;

// zlib: method and window in the first byte, a check and the dictionary flag in the second.
constexpr uint8_t kZlibMethodMask = 0x0F;
constexpr uint8_t kZlibMethodDeflate = 8;
constexpr uint8_t kZlibLargestWindow = 7;
constexpr uint8_t kZlibWindowShift = 4;
constexpr uint8_t kZlibFlagDictionary = 0x20;
constexpr unsigned kZlibHeaderCheckDivisor = 31;
constexpr size_t kZlibTrailerBytes = 4;

// Raw DEFLATE, no wrapper: the wrappers are read here.
constexpr int kRawDeflateWindowBits = -15;
// What a measuring pass inflates into at a time.
constexpr size_t kMeasureChunk = 4096;

HTTP_CODED_CONTENT Refused() {
  HTTP_CODED_CONTENT content;
  content.refusal = HTTP_CONTENT_REFUSAL::kBadWrapper;
  return content;
}

HTTP_CODED_CONTENT ParseGzip(ByteSpan body) {
  ByteReader reader(body);
  const uint8_t id1 = reader.Le8();
  const uint8_t id2 = reader.Le8();
  const uint8_t method = reader.Le8();
  const uint8_t flags = reader.Le8();
  reader.Skip(kGzipTimeAndExtraFlagsAndOs);
  if (reader.Failed() || id1 != kGzipId1 || id2 != kGzipId2 || method != kGzipMethodDeflate ||
      (flags & kGzipReservedFlags) != 0) {
    return Refused();
  }
  if ((flags & kGzipFlagExtra) != 0) reader.Skip(reader.Le16());
  if ((flags & kGzipFlagName) != 0) reader.TerminatedAscii();
  if ((flags & kGzipFlagComment) != 0) reader.TerminatedAscii();
  if ((flags & kGzipFlagHeaderCrc) != 0) reader.Skip(kGzipHeaderCrcBytes);
  if (reader.Failed() || reader.Remaining() < kGzipTrailerBytes) return Refused();
  HTTP_CODED_CONTENT content;
  content.coding = HTTP_CONTENT_CODING::kGzip;
  content.deflate = reader.Bytes(reader.Remaining() - kGzipTrailerBytes);
  content.check = reader.Le32();
  content.stated_size = reader.Le32();
  return content;
}

HTTP_CODED_CONTENT ParseZlib(ByteSpan body) {
  ByteReader reader(body);
  const uint8_t method_and_window = reader.Le8();
  const uint8_t flags = reader.Le8();
  if (reader.Failed() || (method_and_window & kZlibMethodMask) != kZlibMethodDeflate ||
      (method_and_window >> kZlibWindowShift) > kZlibLargestWindow ||
      ((method_and_window << 8) | flags) % kZlibHeaderCheckDivisor != 0 ||
      (flags & kZlibFlagDictionary) != 0 || reader.Remaining() < kZlibTrailerBytes) {
    return Refused();
  }
  HTTP_CODED_CONTENT content;
  content.coding = HTTP_CONTENT_CODING::kDeflate;
  content.deflate = reader.Bytes(reader.Remaining() - kZlibTrailerBytes);
  content.check = reader.Be32();
  return content;
}

uint32_t Check(HTTP_CONTENT_CODING coding, uint32_t check, ByteSpan bytes) {
  const auto size = static_cast<uInt>(bytes.size());
  return static_cast<uint32_t>(coding == HTTP_CONTENT_CODING::kGzip
                                   ? crc32(check, bytes.data(), size)
                                   : adler32(check, bytes.data(), size));
}

uint32_t InitialCheck(HTTP_CONTENT_CODING coding) {
  return static_cast<uint32_t>(coding == HTTP_CONTENT_CODING::kGzip ? crc32(0L, Z_NULL, 0)
                                                                    : adler32(0L, Z_NULL, 0));
}

// Inflates the content into `out` (exact size) or, with `out` empty, into a scratch buffer
// that is overwritten again and again; `produced` counts what came out. Data that end before the
// stream does make zlib report no progress, which ends the loop. The stream's end must come
// exactly at the trailer.
HTTP_CONTENT_REFUSAL Inflate(const HTTP_CODED_CONTENT& content, MutableByteSpan out, uint64_t limit,
                             uint64_t* produced, uint32_t* check) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) return HTTP_CONTENT_REFUSAL::kBadStream;
  stream.next_in = const_cast<Bytef*>(content.deflate.data());
  stream.avail_in = static_cast<uInt>(content.deflate.size());
  std::array<uint8_t, kMeasureChunk> scratch;
  *produced = 0;
  *check = InitialCheck(content.coding);
  HTTP_CONTENT_REFUSAL refusal = HTTP_CONTENT_REFUSAL::kNone;
  int result = Z_OK;
  while (result == Z_OK) {
    const MutableByteSpan space =
        out.empty() ? MutableByteSpan(scratch) : out.subspan(static_cast<size_t>(*produced));
    if (space.empty()) {
      // The exact buffer is full and the stream goes on.
      refusal = HTTP_CONTENT_REFUSAL::kBadStream;
      break;
    }
    stream.next_out = space.data();
    stream.avail_out = static_cast<uInt>(space.size());
    result = inflate(&stream, Z_NO_FLUSH);
    const size_t written = space.size() - stream.avail_out;
    *check = Check(content.coding, *check, space.first(written));
    *produced += written;
    if (*produced > limit) {
      refusal = HTTP_CONTENT_REFUSAL::kTooLarge;
      break;
    }
  }
  if (refusal == HTTP_CONTENT_REFUSAL::kNone && (result != Z_STREAM_END || stream.avail_in != 0)) {
    refusal = HTTP_CONTENT_REFUSAL::kBadStream;
  }
  inflateEnd(&stream);
  return refusal;
}

}  // namespace

const CHAR16* HttpContentRefusalText(HTTP_CONTENT_REFUSAL refusal) {
  switch (refusal) {
    case HTTP_CONTENT_REFUSAL::kNone:
      return u"none";
    case HTTP_CONTENT_REFUSAL::kBadWrapper:
      return u"no sound gzip or zlib wrapper";
    case HTTP_CONTENT_REFUSAL::kBadStream:
      return u"DEFLATE data broken or not ending at the trailer";
    case HTTP_CONTENT_REFUSAL::kTooLarge:
      return u"decoded content above the limit";
    case HTTP_CONTENT_REFUSAL::kCheckMismatch:
      return u"check value or length differs";
  }
  return u"?";
}

HTTP_CODED_CONTENT ParseCodedContent(HTTP_CONTENT_CODING coding, ByteSpan body) {
  switch (coding) {
    case HTTP_CONTENT_CODING::kGzip:
      return ParseGzip(body);
    case HTTP_CONTENT_CODING::kDeflate:
      return ParseZlib(body);
    case HTTP_CONTENT_CODING::kIdentity:
      break;
  }
  return Refused();
}

HTTP_CONTENT_REFUSAL MeasureCodedContent(const HTTP_CODED_CONTENT& content, uint64_t limit,
                                         uint64_t* size) {
  *size = 0;
  if (content.refusal != HTTP_CONTENT_REFUSAL::kNone) return content.refusal;
  uint64_t produced = 0;
  uint32_t check = 0;
  const HTTP_CONTENT_REFUSAL refusal = Inflate(content, {}, limit, &produced, &check);
  if (refusal != HTTP_CONTENT_REFUSAL::kNone) return refusal;
  if (check != content.check || (content.coding == HTTP_CONTENT_CODING::kGzip &&
                                 static_cast<uint32_t>(produced) != content.stated_size)) {
    return HTTP_CONTENT_REFUSAL::kCheckMismatch;
  }
  *size = produced;
  return HTTP_CONTENT_REFUSAL::kNone;
}

HTTP_CONTENT_REFUSAL DecodeCodedContent(const HTTP_CODED_CONTENT& content, MutableByteSpan out) {
  if (content.refusal != HTTP_CONTENT_REFUSAL::kNone) return content.refusal;
  uint64_t produced = 0;
  uint32_t check = 0;
  const HTTP_CONTENT_REFUSAL refusal = Inflate(content, out, out.size(), &produced, &check);
  if (refusal != HTTP_CONTENT_REFUSAL::kNone) return refusal;
  if (produced != out.size() || check != content.check) return HTTP_CONTENT_REFUSAL::kCheckMismatch;
  return HTTP_CONTENT_REFUSAL::kNone;
}

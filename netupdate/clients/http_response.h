// Reads one HTTP/1.1 response as it arrives in TCP segments of any size: the header is gathered
// in a bounded buffer up to its blank line, then the body goes straight into one buffer of the
// announced length, so nothing is copied per segment. A body sent in chunks (a server that
// compresses as it sends knows no length in advance) is taken from that buffer chunk by chunk
// into a body buffer that the caller grows on request. Only a 200 response whose body stays
// within the caller's limit is taken, as it stands or in one of the content codings that our
// requests invite (undone by the caller); everything else is refused with a reason.
// The reader does no I/O and allocates nothing, so it can be driven by a fuzzer.
#pragma once

#include <cstdint>
#include <optional>

#include "netupdate/clients/http_content.h"
#include "platform/byte_reader.h"

// The header, status line and blank line included, may hold this many bytes.
inline constexpr size_t kHttpHeaderLimit = 8192;
inline constexpr uint16_t kHttpStatusOk = 200;

enum class HTTP_REFUSAL : uint8_t {
  kNone,
  kHeaderTooLong,
  kBadStatusLine,
  kStatusNotOk,
  kNoContentLength,
  kBadContentLength,
  kBodyTooLarge,
  kEncodedBody,
  kTransferEncoding,
  kBadChunk,
  kExcessBytes,
};

// The trace's name of a refusal.
const CHAR16* HttpRefusalText(HTTP_REFUSAL refusal);

struct HTTP_RESPONSE_HEAD {
  uint16_t status_code = 0;
  uint64_t content_length = 0;
  HTTP_CONTENT_CODING coding = HTTP_CONTENT_CODING::kIdentity;
  bool chunked = false;
  HTTP_REFUSAL refusal = HTTP_REFUSAL::kNone;
};

// The end of the header in `bytes` (the offset just past its blank line), or none while the
// blank line has not arrived. Lines end in LF, with or without CR.
std::optional<size_t> FindHttpHeaderEnd(ByteSpan bytes, size_t scan_from = 0);

// Parses a complete header (status line to blank line). Names match in any case; a body in a
// content coding other than gzip or deflate, or in a transfer coding other than chunked, is
// refused, as is a length above `body_limit`. A chunked body needs no Content-Length.
HTTP_RESPONSE_HEAD ParseHttpResponseHead(ByteSpan header, uint64_t body_limit);

class CHttpResponseReader {
 public:
  enum class PHASE : uint8_t { kHeader, kNeedBody, kBody, kChunks, kComplete, kFailed };

  explicit CHttpResponseReader(uint64_t body_limit) : body_limit_(body_limit) {}

  PHASE Phase() const { return phase_; }
  HTTP_REFUSAL Refusal() const { return head_.refusal; }
  uint16_t StatusCode() const { return head_.status_code; }
  // The announced length; for a chunked body, 0 until it is complete, then its length.
  uint64_t ContentLength() const { return head_.content_length; }
  HTTP_CONTENT_CODING Coding() const { return head_.coding; }
  bool Chunked() const { return head_.chunked; }
  uint64_t BodyReceived() const { return body_filled_; }
  MutableByteSpan Body() const { return body_.first(static_cast<size_t>(body_filled_)); }
  // In kNeedBody: the least size of the body buffer to attach.
  uint64_t NeededBodySize() const { return needed_body_; }
  // Not a byte of the response has arrived.
  bool NothingReceived() const { return phase_ == PHASE::kHeader && header_filled_ == 0; }

  // Where the next received bytes go: the rest of the header buffer, then the rest of the body.
  // Empty in the other phases.
  MutableByteSpan ReceiveSpace();
  // Takes `count` bytes that were written at the start of ReceiveSpace().
  void Received(size_t count);
  // In kNeedBody: the caller's buffer of exactly ContentLength() bytes. Body bytes that came with
  // the header are moved into it. For a chunked body: a buffer of at least NeededBodySize()
  // bytes whose first BodyReceived() bytes the caller has copied from the one before.
  void AttachBody(MutableByteSpan body);

 private:
  void Fail(HTTP_REFUSAL refusal);
  void HeaderArrived(size_t header_end);
  void TakeSurplus();
  // Reads the chunk framing of the staged bytes and moves chunk data into the body.
  void TakeChunks();
  bool TakeFramingByte(uint8_t byte);

  enum class CHUNK_STATE : uint8_t {
    kSize,
    kExtension,
    kSizeLineFeed,
    kData,
    kDataCarriageReturn,
    kDataLineFeed,
    kTrailerLineStart,
    kTrailerLine,
    kTrailerLineFeed,
  };

  uint64_t body_limit_;
  PHASE phase_ = PHASE::kHeader;
  HTTP_RESPONSE_HEAD head_;
  uint8_t header_[kHttpHeaderLimit];
  size_t header_filled_ = 0;
  size_t header_scan_ = 0;
  size_t header_end_ = 0;
  MutableByteSpan body_;
  uint64_t body_filled_ = 0;
  uint64_t needed_body_ = 0;
  // A chunked body: the bytes received but not yet read sit in the header buffer.
  size_t staged_from_ = 0;
  size_t staged_to_ = 0;
  CHUNK_STATE chunk_state_ = CHUNK_STATE::kSize;
  uint64_t chunk_size_ = 0;
  bool chunk_digits_ = false;
  uint64_t chunk_left_ = 0;
  size_t framing_line_ = 0;
};

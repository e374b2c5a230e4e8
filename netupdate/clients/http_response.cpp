#include "netupdate/clients/http_response.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr uint8_t kLineFeed = '\n';
constexpr uint8_t kCarriageReturn = '\r';
constexpr std::string_view kHttpVersionPrefix = "HTTP/1.";
constexpr size_t kStatusCodeDigits = 3;
// "HTTP/1.x " before the status code.
constexpr size_t kStatusCodeOffset = kHttpVersionPrefix.size() + 2;
constexpr uint64_t kDecimalBase = 10;

std::string_view AsText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next line of `text` without its LF and CR; `text` moves past it.
std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find(static_cast<char>(kLineFeed));
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == static_cast<char>(kCarriageReturn)) line.remove_suffix(1);
  return line;
}

std::optional<uint16_t> ParseStatusLine(std::string_view line) {
  if (line.size() < kStatusCodeOffset + kStatusCodeDigits) return std::nullopt;
  if (line.substr(0, kHttpVersionPrefix.size()) != kHttpVersionPrefix) return std::nullopt;
  if (!IsDigit(line[kHttpVersionPrefix.size()]) || line[kHttpVersionPrefix.size() + 1] != ' ') {
    return std::nullopt;
  }
  uint16_t code = 0;
  for (size_t i = 0; i < kStatusCodeDigits; ++i) {
    const char c = line[kStatusCodeOffset + i];
    if (!IsDigit(c)) return std::nullopt;
    code = static_cast<uint16_t>(code * kDecimalBase + (c - '0'));
  }
  const size_t after = kStatusCodeOffset + kStatusCodeDigits;
  if (line.size() > after && line[after] != ' ') return std::nullopt;
  return code;
}

// A decimal length, digits only, at most `limit`; none for anything else.
std::optional<uint64_t> ParseLength(std::string_view value, uint64_t limit, bool* too_large) {
  if (value.empty()) return std::nullopt;
  uint64_t length = 0;
  for (const char c : value) {
    if (!IsDigit(c)) return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (length > (limit - digit) / kDecimalBase) {
      *too_large = true;
      return std::nullopt;
    }
    length = length * kDecimalBase + digit;
  }
  return length;
}

// One coding of those the requests invite ("x-gzip" is gzip's older name); a list of codings
// is not taken.
std::optional<HTTP_CONTENT_CODING> ParseContentCoding(std::string_view value) {
  if (EqualsIgnoringCase(value, "identity")) return HTTP_CONTENT_CODING::kIdentity;
  if (EqualsIgnoringCase(value, "gzip") || EqualsIgnoringCase(value, "x-gzip")) {
    return HTTP_CONTENT_CODING::kGzip;
  }
  if (EqualsIgnoringCase(value, "deflate")) return HTTP_CONTENT_CODING::kDeflate;
  return std::nullopt;
}

}  // namespace

const CHAR16* HttpRefusalText(HTTP_REFUSAL refusal) {
  switch (refusal) {
    case HTTP_REFUSAL::kNone:
      return u"none";
    case HTTP_REFUSAL::kHeaderTooLong:
      return u"header too long";
    case HTTP_REFUSAL::kBadStatusLine:
      return u"no HTTP/1.x status line";
    case HTTP_REFUSAL::kStatusNotOk:
      return u"status is not 200";
    case HTTP_REFUSAL::kNoContentLength:
      return u"no Content-Length";
    case HTTP_REFUSAL::kBadContentLength:
      return u"bad Content-Length";
    case HTTP_REFUSAL::kBodyTooLarge:
      return u"body above the limit";
    case HTTP_REFUSAL::kEncodedBody:
      return u"body in a content coding not asked for";
    case HTTP_REFUSAL::kTransferEncoding:
      return u"body has a transfer coding";
    case HTTP_REFUSAL::kBadChunk:
      return u"chunk framing broken";
    case HTTP_REFUSAL::kExcessBytes:
      return u"bytes beyond the body";
  }
  return u"?";
}

std::optional<size_t> FindHttpHeaderEnd(ByteSpan bytes, size_t scan_from) {
  // A blank line is an LF that follows an LF, or a CR LF that does; the status line comes first.
  for (size_t at = scan_from; at < bytes.size(); ++at) {
    if (bytes[at] != kLineFeed || at == 0) continue;
    if (bytes[at - 1] == kLineFeed) return at + 1;
    if (at >= 2 && bytes[at - 1] == kCarriageReturn && bytes[at - 2] == kLineFeed) return at + 1;
  }
  return std::nullopt;
}

HTTP_RESPONSE_HEAD ParseHttpResponseHead(ByteSpan header, uint64_t body_limit) {
  HTTP_RESPONSE_HEAD head;
  std::string_view text = AsText(header);
  const std::optional<uint16_t> code = ParseStatusLine(NextLine(text));
  if (!code) {
    head.refusal = HTTP_REFUSAL::kBadStatusLine;
    return head;
  }
  head.status_code = *code;
  if (head.status_code != kHttpStatusOk) {
    head.refusal = HTTP_REFUSAL::kStatusNotOk;
    return head;
  }
  std::optional<uint64_t> length;
  while (!text.empty()) {
    const std::string_view line = NextLine(text);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
      bool too_large = false;
      const std::optional<uint64_t> parsed = ParseLength(value, body_limit, &too_large);
      if (!parsed || (length && *length != *parsed)) {
        head.refusal = too_large ? HTTP_REFUSAL::kBodyTooLarge : HTTP_REFUSAL::kBadContentLength;
        return head;
      }
      length = parsed;
    } else if (EqualsIgnoringCase(name, "Content-Encoding")) {
      const std::optional<HTTP_CONTENT_CODING> coding = ParseContentCoding(value);
      if (!coding) {
        head.refusal = HTTP_REFUSAL::kEncodedBody;
        return head;
      }
      head.coding = *coding;
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      if (EqualsIgnoringCase(value, "chunked")) {
        head.chunked = true;
      } else if (!EqualsIgnoringCase(value, "identity")) {
        head.refusal = HTTP_REFUSAL::kTransferEncoding;
        return head;
      }
    }
  }
  // The chunks tell the length; a Content-Length beside them does not count.
  if (head.chunked) return head;
  if (!length) {
    head.refusal = HTTP_REFUSAL::kNoContentLength;
    return head;
  }
  head.content_length = *length;
  return head;
}

MutableByteSpan CHttpResponseReader::ReceiveSpace() {
  switch (phase_) {
    case PHASE::kHeader:
      return MutableByteSpan(header_).subspan(header_filled_);
    case PHASE::kBody:
      return body_.subspan(static_cast<size_t>(body_filled_));
    case PHASE::kChunks:
      return MutableByteSpan(header_).subspan(staged_to_);
    default:
      return {};
  }
}

void CHttpResponseReader::Received(size_t count) {
  const MutableByteSpan space = ReceiveSpace();
  if (count > space.size()) count = space.size();
  if (phase_ == PHASE::kHeader) {
    header_filled_ += count;
    const ByteSpan filled(header_, header_filled_);
    const std::optional<size_t> end = FindHttpHeaderEnd(filled, header_scan_);
    if (end) {
      HeaderArrived(*end);
    } else if (header_filled_ == kHttpHeaderLimit) {
      Fail(HTTP_REFUSAL::kHeaderTooLong);
    } else {
      // A blank line needs at most the last three bytes again.
      header_scan_ = header_filled_ > 2 ? header_filled_ - 2 : 0;
    }
    return;
  }
  if (phase_ == PHASE::kBody) {
    body_filled_ += count;
    if (body_filled_ == body_.size()) phase_ = PHASE::kComplete;
  }
  if (phase_ == PHASE::kChunks) {
    staged_to_ += count;
    TakeChunks();
  }
}

void CHttpResponseReader::HeaderArrived(size_t header_end) {
  header_end_ = header_end;
  head_ = ParseHttpResponseHead(ByteSpan(header_, header_end), body_limit_);
  if (head_.refusal != HTTP_REFUSAL::kNone) {
    phase_ = PHASE::kFailed;
    return;
  }
  const size_t surplus = header_filled_ - header_end_;
  if (head_.chunked) {
    // The header buffer now stages the framing and data as they come.
    std::memmove(header_, header_ + header_end_, surplus);
    staged_from_ = 0;
    staged_to_ = surplus;
    phase_ = PHASE::kChunks;
    TakeChunks();
  } else if (surplus > head_.content_length) {
    Fail(HTTP_REFUSAL::kExcessBytes);
  } else if (head_.content_length == 0) {
    phase_ = PHASE::kComplete;
  } else {
    needed_body_ = head_.content_length;
    phase_ = PHASE::kNeedBody;
  }
}

void CHttpResponseReader::AttachBody(MutableByteSpan body) {
  if (phase_ == PHASE::kNeedBody && head_.chunked && body.size() >= needed_body_) {
    body_ = body;
    phase_ = PHASE::kChunks;
    TakeChunks();
    return;
  }
  if (phase_ != PHASE::kNeedBody || head_.chunked || body.size() != head_.content_length) {
    Fail(HTTP_REFUSAL::kBadContentLength);
    return;
  }
  body_ = body;
  phase_ = PHASE::kBody;
  TakeSurplus();
}

void CHttpResponseReader::TakeSurplus() {
  const size_t surplus = header_filled_ - header_end_;
  if (surplus == 0) return;
  std::memcpy(body_.data(), header_ + header_end_, surplus);
  header_filled_ = header_end_;
  body_filled_ = surplus;
  if (body_filled_ == body_.size()) phase_ = PHASE::kComplete;
}

void CHttpResponseReader::TakeChunks() {
  while (phase_ == PHASE::kChunks && staged_from_ < staged_to_) {
    if (chunk_state_ != CHUNK_STATE::kData) {
      if (!TakeFramingByte(header_[staged_from_++])) Fail(HTTP_REFUSAL::kBadChunk);
      continue;
    }
    const uint64_t room = body_.size() - body_filled_;
    if (room < chunk_left_) {
      // The caller grows the body buffer to hold the whole chunk.
      needed_body_ = body_filled_ + chunk_left_;
      phase_ = PHASE::kNeedBody;
      return;
    }
    const size_t count =
        static_cast<size_t>(std::min<uint64_t>(chunk_left_, staged_to_ - staged_from_));
    std::memcpy(body_.data() + body_filled_, header_ + staged_from_, count);
    staged_from_ += count;
    body_filled_ += count;
    chunk_left_ -= count;
    if (chunk_left_ == 0) chunk_state_ = CHUNK_STATE::kDataCarriageReturn;
  }
  if (phase_ == PHASE::kComplete && staged_from_ < staged_to_) Fail(HTTP_REFUSAL::kExcessBytes);
  if (staged_from_ == staged_to_) staged_from_ = staged_to_ = 0;
}

// One byte of a size line (hexadecimal digits, maybe an extension, CR LF), of the CR LF after a
// chunk's data, or of the trailer after the last chunk. False for a byte that breaks the frame.
bool CHttpResponseReader::TakeFramingByte(uint8_t byte) {
  // A framing line as long as a whole header is no framing.
  if (++framing_line_ > kHttpHeaderLimit) return false;
  const auto end_of_size_line = [this] {
    framing_line_ = 0;
    if (!chunk_digits_) return false;
    if (chunk_size_ == 0) {
      chunk_state_ = CHUNK_STATE::kTrailerLineStart;
      return true;
    }
    chunk_left_ = chunk_size_;
    chunk_size_ = 0;
    chunk_digits_ = false;
    chunk_state_ = CHUNK_STATE::kData;
    return true;
  };
  switch (chunk_state_) {
    case CHUNK_STATE::kSize: {
      const int digit = byte >= '0' && byte <= '9'   ? byte - '0'
                        : byte >= 'a' && byte <= 'f' ? byte - 'a' + 10
                        : byte >= 'A' && byte <= 'F' ? byte - 'A' + 10
                                                     : -1;
      if (digit >= 0) {
        constexpr uint64_t kHexBase = 16;
        chunk_size_ = chunk_size_ * kHexBase + static_cast<uint64_t>(digit);
        chunk_digits_ = true;
        if (body_filled_ + chunk_size_ > body_limit_) {
          head_.refusal = HTTP_REFUSAL::kBodyTooLarge;
          phase_ = PHASE::kFailed;
        }
        return true;
      }
      if (byte == ';' || byte == ' ' || byte == '\t') {
        chunk_state_ = CHUNK_STATE::kExtension;
        return true;
      }
      if (byte == kCarriageReturn) {
        chunk_state_ = CHUNK_STATE::kSizeLineFeed;
        return true;
      }
      return byte == kLineFeed && end_of_size_line();
    }
    case CHUNK_STATE::kExtension:
      return byte != kLineFeed || end_of_size_line();
    case CHUNK_STATE::kSizeLineFeed:
      return byte == kLineFeed && end_of_size_line();
    case CHUNK_STATE::kDataCarriageReturn:
      if (byte == kCarriageReturn) {
        chunk_state_ = CHUNK_STATE::kDataLineFeed;
        return true;
      }
      [[fallthrough]];
    case CHUNK_STATE::kDataLineFeed:
      if (byte != kLineFeed) return false;
      framing_line_ = 0;
      chunk_state_ = CHUNK_STATE::kSize;
      return true;
    case CHUNK_STATE::kTrailerLineStart:
      if (byte == kCarriageReturn) {
        chunk_state_ = CHUNK_STATE::kTrailerLineFeed;
        return true;
      }
      if (byte != kLineFeed) {
        chunk_state_ = CHUNK_STATE::kTrailerLine;
        return true;
      }
      [[fallthrough]];
    case CHUNK_STATE::kTrailerLineFeed:
      if (byte != kLineFeed) return false;
      head_.content_length = body_filled_;
      phase_ = PHASE::kComplete;
      return true;
    case CHUNK_STATE::kTrailerLine:
      if (byte == kLineFeed) {
        framing_line_ = 0;
        chunk_state_ = CHUNK_STATE::kTrailerLineStart;
      }
      return true;
    case CHUNK_STATE::kData:
      break;
  }
  return false;
}

void CHttpResponseReader::Fail(HTTP_REFUSAL refusal) {
  head_.refusal = refusal;
  phase_ = PHASE::kFailed;
}

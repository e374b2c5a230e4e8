// Undoes the content codings that our requests invite: gzip (RFC 1952) and deflate (the zlib
// format, RFC 1950). The wrapper's header and trailer are read through the byte reader; the
// DEFLATE data between them are inflated by zlib, first only to learn their size, which must stay
// within the caller's limit, then into a buffer of exactly that size. The trailer's check value
// (and for gzip its length) must match what came out, and the DEFLATE data must end exactly at the
// trailer. Nothing here allocates or does I/O.
#pragma once

#include <cstdint>

#include "platform/byte_reader.h"
#include "uefi/base.h"

enum class HTTP_CONTENT_CODING : uint8_t { kIdentity, kGzip, kDeflate };

enum class HTTP_CONTENT_REFUSAL : uint8_t {
  kNone,
  kBadWrapper,
  kBadStream,
  kTooLarge,
  kCheckMismatch,
};

const CHAR16* HttpContentRefusalText(HTTP_CONTENT_REFUSAL refusal);

// A coded body taken apart; `deflate` points into the body.
struct HTTP_CODED_CONTENT {
  HTTP_CONTENT_REFUSAL refusal = HTTP_CONTENT_REFUSAL::kNone;
  HTTP_CONTENT_CODING coding = HTTP_CONTENT_CODING::kIdentity;
  ByteSpan deflate;
  // The CRC-32 (gzip) or Adler-32 (zlib) of the decoded bytes, and gzip's length modulo 2^32.
  uint32_t check = 0;
  uint32_t stated_size = 0;
};

// Reads the wrapper of a gzip or zlib body. Identity is not a coding to undo and is refused.
HTTP_CODED_CONTENT ParseCodedContent(HTTP_CONTENT_CODING coding, ByteSpan body);

// Inflates the whole content once without keeping it: its decoded size, when that is at most
// `limit` and the content is sound (stream, trailer check and length).
HTTP_CONTENT_REFUSAL MeasureCodedContent(const HTTP_CODED_CONTENT& content, uint64_t limit,
                                         uint64_t* size);

// Inflates into `out`, which has exactly the measured size.
HTTP_CONTENT_REFUSAL DecodeCodedContent(const HTTP_CODED_CONTENT& content, MutableByteSpan out);

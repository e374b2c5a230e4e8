// DNS messages of the resolver: an A query for one name, and the check of a reply against its
// query that yields the first usable IPv4 address. Every read of a reply stays inside the bytes
// received; names in answers may be spelled out or compressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/byte_reader.h"
#include "uefi/ip4.h"

inline constexpr size_t kDnsQueryLimit = 128;
inline constexpr size_t kDnsLabelLimit = 31;
inline constexpr size_t kDnsReplyLimit = 512;
inline constexpr size_t kDnsHeaderSize = 12;
inline constexpr uint16_t kDnsPort = 53;
inline constexpr uint16_t kDnsTypeA = 1;
inline constexpr uint16_t kDnsClassIn = 1;

// Writes the query into `out` and returns its size; none for a name that is empty, has an empty
// label or one above kDnsLabelLimit characters, or would make a query above `out`.
std::optional<size_t> BuildDnsQuery(uint16_t transaction_id, std::string_view name,
                                    MutableByteSpan out);

enum class DNS_REFUSAL : uint8_t {
  kNone,
  kTooShort,
  kTransactionId,
  kNotStandardReply,
  kQuestionCount,
  kQuestionName,
  kNotTypeA,
  kBadAnswer,
  kNoAddress,
};

const CHAR16* DnsRefusalText(DNS_REFUSAL refusal);

struct DNS_ANSWER {
  DNS_REFUSAL refusal = DNS_REFUSAL::kNone;
  EFI_IPv4_ADDRESS address = {};
};

// A usable reply answers our query (same id and question), has the response and the
// recursion-available bits, and holds an A record of class IN with exactly four data bytes; the
// first such record gives the address.
DNS_ANSWER CheckDnsReply(ByteSpan query, ByteSpan reply);

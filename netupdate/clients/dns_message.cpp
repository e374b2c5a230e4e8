#include "netupdate/clients/dns_message.h"

namespace {

constexpr uint8_t kRecursionDesired = 0x01;
constexpr uint8_t kResponseBit = 0x80;            // In the third byte.
constexpr uint8_t kRecursionAvailableBit = 0x80;  // In the fourth byte.
constexpr uint8_t kCompressionMask = 0xC0;
constexpr uint8_t kPointerMark = 0xC0;
constexpr size_t kPointerSecondByte = 1;
constexpr size_t kNameLimit = 255;
constexpr size_t kQuestionTail = 4;  // Type and class.
constexpr size_t kIdBytes = 2;
constexpr uint16_t kIpv4DataLength = 4;

char LowerAscii(uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// Moves past one name in either form; false when it is malformed or leaves the reply.
bool SkipName(ByteReader& reader) {
  size_t spelled = 0;
  while (!reader.Failed()) {
    const uint8_t length = reader.Le8();
    if (length == 0) return !reader.Failed();
    if ((length & kCompressionMask) == kPointerMark) {
      reader.Skip(kPointerSecondByte);
      return !reader.Failed();
    }
    if ((length & kCompressionMask) != 0) return false;
    spelled += length + 1u;
    if (spelled > kNameLimit) return false;
    reader.Skip(length);
  }
  return false;
}

// The query's name, from its header to its terminating zero included.
ByteSpan QueryName(ByteSpan query) {
  if (query.size() < kDnsHeaderSize + kQuestionTail + 1) return {};
  return query.subspan(kDnsHeaderSize, query.size() - kDnsHeaderSize - kQuestionTail);
}

bool SameName(ByteSpan expected, ByteSpan got) {
  if (expected.size() != got.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (LowerAscii(expected[i]) != LowerAscii(got[i])) return false;
  }
  return true;
}

}  // namespace

const CHAR16* DnsRefusalText(DNS_REFUSAL refusal) {
  switch (refusal) {
    case DNS_REFUSAL::kNone:
      return u"none";
    case DNS_REFUSAL::kTooShort:
      return u"reply too short!\n";
    case DNS_REFUSAL::kTransactionId:
      return u"Transaction ID wrong!\n";
    case DNS_REFUSAL::kNotStandardReply:
      return u"Query error: not standard query!\n";
    case DNS_REFUSAL::kQuestionCount:
      return u"question count wrong!\n";
    case DNS_REFUSAL::kQuestionName:
      return u"question query wrong!\n";
    case DNS_REFUSAL::kNotTypeA:
      return u"Not Type A,Class IN!\n";
    case DNS_REFUSAL::kBadAnswer:
      return u"answer leaves the reply!\n";
    case DNS_REFUSAL::kNoAddress:
      return u"no IP answer!\n";
  }
  return u"?";
}

std::optional<size_t> BuildDnsQuery(uint16_t transaction_id, std::string_view name,
                                    MutableByteSpan out) {
  if (name.empty()) return std::nullopt;
  uint8_t header[kDnsHeaderSize] = {static_cast<uint8_t>(transaction_id >> 8),
                                    static_cast<uint8_t>(transaction_id),
                                    kRecursionDesired,
                                    0,
                                    0,
                                    1};
  ByteWriter writer(out);
  writer.Bytes(header);
  while (true) {
    const size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    if (label.empty() || label.size() > kDnsLabelLimit) return std::nullopt;
    writer.Le8(static_cast<uint8_t>(label.size()));
    writer.Bytes(ByteSpan(reinterpret_cast<const uint8_t*>(label.data()), label.size()));
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  const uint8_t tail[] = {0, 0, kDnsTypeA, 0, kDnsClassIn};
  writer.Bytes(tail);
  if (writer.Failed()) return std::nullopt;
  return writer.Position();
}

DNS_ANSWER CheckDnsReply(ByteSpan query, ByteSpan reply) {
  DNS_ANSWER answer;
  const ByteSpan name = QueryName(query);
  if (reply.size() < kDnsHeaderSize || name.empty()) {
    answer.refusal = DNS_REFUSAL::kTooShort;
    return answer;
  }
  ByteReader reader(reply);
  const ByteSpan id = reader.Bytes(kIdBytes);
  const uint8_t flags = reader.Le8();
  const uint8_t flags2 = reader.Le8();
  const uint16_t question_count = reader.Be16();
  const uint16_t answer_count = reader.Be16();
  reader.Skip(4);  // Authority and additional counts.
  if (id[0] != query[0] || id[1] != query[1]) {
    answer.refusal = DNS_REFUSAL::kTransactionId;
  } else if ((flags & kResponseBit) == 0 || (flags2 & kRecursionAvailableBit) == 0) {
    answer.refusal = DNS_REFUSAL::kNotStandardReply;
  } else if (question_count != 1) {
    answer.refusal = DNS_REFUSAL::kQuestionCount;
  } else if (!SameName(name, reader.Bytes(name.size()))) {
    answer.refusal = DNS_REFUSAL::kQuestionName;
  } else if (reader.Be16() != kDnsTypeA || reader.Be16() != kDnsClassIn || reader.Failed()) {
    answer.refusal = DNS_REFUSAL::kNotTypeA;
  }
  if (answer.refusal != DNS_REFUSAL::kNone) return answer;

  for (uint16_t i = 0; i < answer_count; ++i) {
    if (!SkipName(reader)) {
      answer.refusal = DNS_REFUSAL::kBadAnswer;
      return answer;
    }
    const uint16_t type = reader.Be16();
    const uint16_t record_class = reader.Be16();
    reader.Skip(4);  // Time to live.
    const uint16_t data_length = reader.Be16();
    const ByteSpan data = reader.Bytes(data_length);
    if (reader.Failed()) {
      answer.refusal = DNS_REFUSAL::kBadAnswer;
      return answer;
    }
    if (type == kDnsTypeA && record_class == kDnsClassIn && data_length == kIpv4DataLength) {
      for (size_t b = 0; b < kIpv4DataLength; ++b) answer.address.addr[b] = data[b];
      return answer;
    }
  }
  answer.refusal = DNS_REFUSAL::kNoAddress;
  return answer;
}

#include "netupdate/clients/ppp_packet.h"

#include <algorithm>
#include <cstring>

#include "browser/lib/secret_buffer.h"

std::optional<LCP_PACKET> ParsePppPacket(ByteSpan bytes) {
  ByteReader reader(bytes);
  LCP_PACKET packet{};
  packet.code = reader.Le8();
  packet.identifier = reader.Le8();
  const uint16_t length = reader.Be16();
  if (reader.Failed() || length < kPppHeaderBytes || length > bytes.size()) return std::nullopt;
  packet.data = reader.Bytes(length - kPppHeaderBytes);
  packet.whole = bytes.first(length);
  return packet;
}

bool PppOptionsWellFormed(ByteSpan data) {
  return ForEachPppOption(data, [](const PPP_OPTION&) {});
}

CPppPacketWriter::CPppPacketWriter(uint8_t code, uint8_t identifier, size_t capacity)
    : capacity_(std::min(capacity, bytes_.size())) {
  bytes_[0] = code;
  bytes_[1] = identifier;
}

void CPppPacketWriter::Append(ByteSpan bytes) {
  if (overflowed_ || bytes.size() > capacity_ - size_) {
    overflowed_ = true;
    return;
  }
  if (!bytes.empty()) std::memcpy(bytes_.data() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void CPppPacketWriter::AppendByte(uint8_t value) { Append(ByteSpan(&value, 1)); }

void CPppPacketWriter::AppendBe16(uint16_t value) {
  const uint8_t raw[] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  Append(raw);
}

void CPppPacketWriter::AppendBe32(uint32_t value) {
  const uint8_t raw[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                         static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  Append(raw);
}

void CPppPacketWriter::AppendCut(ByteSpan bytes) {
  if (overflowed_) return;
  Append(bytes.first(std::min(bytes.size(), capacity_ - size_)));
}

void CPppPacketWriter::AppendOption(uint8_t type, ByteSpan value) {
  AppendByte(type);
  AppendByte(static_cast<uint8_t>(value.size() + kPppOptionHeaderBytes));
  Append(value);
}

ByteSpan CPppPacketWriter::Bytes() {
  bytes_[2] = static_cast<uint8_t>(size_ >> 8);
  bytes_[3] = static_cast<uint8_t>(size_);
  return ByteSpan(bytes_.data(), size_);
}

void CPppPacketWriter::Wipe() { WipeMemory(bytes_.data(), bytes_.size()); }

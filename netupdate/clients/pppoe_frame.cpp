#include "netupdate/clients/pppoe_frame.h"

#include <algorithm>
#include <cstring>

#include "browser/lib/secret_buffer.h"

namespace {

constexpr size_t kLengthAt = 18;
constexpr size_t kTagHeaderBytes = 4;

MAC_ADDRESS ReadMac(ByteReader& reader) {
  MAC_ADDRESS mac{};
  const ByteSpan raw = reader.Bytes(kMacBytes);
  if (!raw.empty()) std::copy(raw.begin(), raw.end(), mac.begin());
  return mac;
}

}  // namespace

std::optional<PPPOE_FRAME_VIEW> ParsePppoeFrame(ByteSpan frame) {
  ByteReader reader(frame);
  PPPOE_FRAME_VIEW view{};
  view.destination = ReadMac(reader);
  view.source = ReadMac(reader);
  view.ether_type = reader.Be16();
  view.version_type = reader.Le8();
  view.code = reader.Le8();
  view.session_id = reader.Be16();
  const uint16_t length = reader.Be16();
  view.payload = reader.Bytes(length);
  if (reader.Failed()) return std::nullopt;
  return view;
}

CPppoeFrameWriter::CPppoeFrameWriter(const MAC_ADDRESS& destination, const MAC_ADDRESS& source,
                                     uint16_t ether_type, uint8_t code, uint16_t session_id) {
  std::copy(destination.begin(), destination.end(), bytes_.begin());
  std::copy(source.begin(), source.end(), bytes_.begin() + kMacBytes);
  bytes_[12] = static_cast<uint8_t>(ether_type >> 8);
  bytes_[13] = static_cast<uint8_t>(ether_type);
  bytes_[14] = kPppoeVersionType;
  bytes_[15] = code;
  bytes_[16] = static_cast<uint8_t>(session_id >> 8);
  bytes_[17] = static_cast<uint8_t>(session_id);
}

bool CPppoeFrameWriter::Append(ByteSpan bytes) {
  if (bytes.size() > bytes_.size() - size_) return false;
  if (!bytes.empty()) std::memcpy(bytes_.data() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  return true;
}

bool CPppoeFrameWriter::AddTag(uint16_t type, ByteSpan value) {
  if (size_ - kPppoeFrameHeaderBytes + kTagHeaderBytes + value.size() > kPppoeTagsLimit) {
    return false;
  }
  const uint8_t header[kTagHeaderBytes] = {
      static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type),
      static_cast<uint8_t>(value.size() >> 8), static_cast<uint8_t>(value.size())};
  return Append(header) && Append(value);
}

bool CPppoeFrameWriter::AddPayload(ByteSpan bytes) { return Append(bytes); }

ByteSpan CPppoeFrameWriter::Bytes() {
  const size_t length = size_ - kPppoeFrameHeaderBytes;
  bytes_[kLengthAt] = static_cast<uint8_t>(length >> 8);
  bytes_[kLengthAt + 1] = static_cast<uint8_t>(length);
  return ByteSpan(bytes_.data(), size_);
}

void CPppoeFrameWriter::Wipe() { WipeMemory(bytes_.data(), bytes_.size()); }

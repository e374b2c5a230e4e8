// Zip archives for the tests, made without a compressor: the member's DEFLATE data is a run of
// stored blocks, which every inflater takes. Each field can be spoiled on its own.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "netupdate/clients/zip_member.h"

// Raw DEFLATE made of stored blocks: what any inflater must take, without needing a compressor.
inline std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
  constexpr size_t kStoredBlockLimit = 0xFFFF;
  std::vector<uint8_t> out;
  size_t at = 0;
  do {
    const size_t length = std::min(kStoredBlockLimit, data.size() - at);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + at, data.begin() + at + length);
    at += length;
  } while (at < data.size());
  return out;
}

struct ZIP_FIELDS {
  std::string name = "ZX90M-KESTRL-VORN-3803.CAP";
  std::vector<uint8_t> content = std::vector<uint8_t>(70000, 0x5A);
  uint16_t method = kZipMethodDeflate;
  int crc_delta = 0;
  int64_t compressed_delta = 0;
  std::optional<uint32_t> uncompressed;
  uint32_t signature = kZipLocalHeaderSignature;
};

inline std::vector<uint8_t> Archive(const ZIP_FIELDS& f) {
  const std::vector<uint8_t> data = RawDeflate(f.content);
  ZIP_LOCAL_HEADER header{};
  header.signature = f.signature;
  header.method = f.method;
  header.crc32 = static_cast<uint32_t>(crc32(0, f.content.data(), f.content.size()) + f.crc_delta);
  header.compressed_size = static_cast<uint32_t>(data.size() + f.compressed_delta);
  header.uncompressed_size = f.uncompressed.value_or(static_cast<uint32_t>(f.content.size()));
  header.name_length = static_cast<uint16_t>(f.name.size());
  std::vector<uint8_t> archive(sizeof(header));
  std::memcpy(archive.data(), &header, sizeof(header));
  archive.insert(archive.end(), f.name.begin(), f.name.end());
  archive.insert(archive.end(), data.begin(), data.end());
  return archive;
}

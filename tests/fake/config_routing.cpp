#include "tests/fake/config_routing.h"

#include <cstring>

#include "tests/fake/device_path_bytes.h"
#include "tests/fake/pool.h"
#include "tests/fake/protocol_database.h"
#include "uefi/hii_config_access.h"

namespace {

constexpr size_t kLongestConfigString = 1024 * 1024;
constexpr char16_t kGuidElement[] = u"GUID=";
constexpr char16_t kPathElement[] = u"&PATH=";
constexpr char16_t kNextRequest[] = u"&GUID=";
constexpr char16_t kOffsetElement[] = u"&OFFSET=";
constexpr char16_t kWidthElement[] = u"&WIDTH=";
constexpr char16_t kValueElement[] = u"&VALUE=";
constexpr char16_t kHexDigits[] = u"0123456789abcdef";

EFI_STATUS EFIAPI ExtractConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self, const CHAR16* request,
                                CHAR16** progress, CHAR16** results) {
  return OwnerOf<FakeConfigRouting>(self).ExtractConfig(request, progress, results);
}
// Exporting every store needs the forms' store names, which routing does not know.
EFI_STATUS EFIAPI ExportConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, CHAR16**) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI RouteConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self,
                              const CHAR16* configuration, CHAR16** progress) {
  return OwnerOf<FakeConfigRouting>(self).RouteConfig(configuration, progress);
}
EFI_STATUS EFIAPI BlockToConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self, const CHAR16* request,
                                const uint8_t* block, UINTN block_size, CHAR16** config,
                                CHAR16** progress) {
  return OwnerOf<FakeConfigRouting>(self).BlockToConfig(request, block, block_size, config,
                                                        progress);
}
EFI_STATUS EFIAPI ConfigToBlock(const EFI_HII_CONFIG_ROUTING_PROTOCOL* self, const CHAR16* response,
                                uint8_t* block, UINTN* block_size, CHAR16** progress) {
  return OwnerOf<FakeConfigRouting>(self).ConfigToBlock(response, block, block_size, progress);
}
EFI_STATUS EFIAPI GetAltConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16*,
                               const EFI_GUID*, const CHAR16*, const EFI_DEVICE_PATH_PROTOCOL*,
                               const uint16_t*, CHAR16**) {
  return EFI_UNSUPPORTED;
}

std::optional<std::u16string> Text(const CHAR16* string) {
  if (string == nullptr) return std::nullopt;
  std::u16string text;
  for (size_t i = 0; string[i] != 0; ++i) {
    if (i == kLongestConfigString) return std::nullopt;
    text.push_back(string[i]);
  }
  return text;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads hex digits at `at`; nullopt when there are none or the number overflows.
std::optional<uint64_t> ReadNumber(const std::u16string& text, size_t& at) {
  const size_t start = at;
  uint64_t value = 0;
  while (at < text.size() && HexValue(text[at]) >= 0) {
    if (value >> 60) return std::nullopt;
    value = (value << 4) | HexValue(text[at++]);
  }
  if (at == start) return std::nullopt;
  return value;
}

bool StartsWith(const std::u16string& text, size_t at, const char16_t* prefix) {
  return text.compare(at, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// The end of the "GUID=...&NAME=...&PATH=..." header that starts at `at`, or npos.
size_t HeaderEnd(const std::u16string& text, size_t at) {
  if (!StartsWith(text, at, kGuidElement)) return std::u16string::npos;
  const size_t path = text.find(kPathElement, at);
  if (path == std::u16string::npos) return std::u16string::npos;
  const size_t end = text.find(u'&', path + 1);
  return end == std::u16string::npos ? text.size() : end;
}

// Splits a multi-request string at each "&GUID=".
std::vector<std::pair<size_t, size_t>> Requests(const std::u16string& text) {
  std::vector<std::pair<size_t, size_t>> requests;
  size_t start = 0;
  while (start < text.size()) {
    size_t next = text.find(kNextRequest, start + 1);
    if (next == std::u16string::npos) next = text.size();
    requests.emplace_back(start, next);
    start = next == text.size() ? next : next + 1;
  }
  return requests;
}

CHAR16* At(const CHAR16* string, size_t offset) { return const_cast<CHAR16*>(string) + offset; }

}  // namespace

FakeConfigRouting::FakeConfigRouting(FakeProtocolDatabase& protocols, FakePool& pool)
    : protocols_(protocols), pool_(pool) {
  protocol_ = {{::ExtractConfig, ExportConfig, ::RouteConfig, ::BlockToConfig, ::ConfigToBlock,
                GetAltConfig},
               this};
}

CHAR16* FakeConfigRouting::PoolString(const std::u16string& text) {
  return static_cast<CHAR16*>(pool_.Duplicate(text.c_str(), (text.size() + 1) * sizeof(CHAR16)));
}

EFI_STATUS FakeConfigRouting::BlockToConfig(const CHAR16* request, const uint8_t* block,
                                            UINTN block_size, CHAR16** config, CHAR16** progress) {
  if (progress == nullptr || config == nullptr) return EFI_INVALID_PARAMETER;
  const std::optional<std::u16string> text = Text(request);
  if (!text || block == nullptr) {
    *progress = const_cast<CHAR16*>(request);
    return EFI_INVALID_PARAMETER;
  }
  *progress = At(request, 0);
  size_t at = HeaderEnd(*text, 0);
  if (at == std::u16string::npos) return EFI_INVALID_PARAMETER;
  std::u16string result = text->substr(0, at);
  while (at < text->size()) {
    const size_t element = at;
    *progress = At(request, element);
    if (!StartsWith(*text, at, kOffsetElement)) return EFI_INVALID_PARAMETER;
    at += std::char_traits<char16_t>::length(kOffsetElement);
    const std::optional<uint64_t> offset = ReadNumber(*text, at);
    if (!offset || !StartsWith(*text, at, kWidthElement)) return EFI_INVALID_PARAMETER;
    at += std::char_traits<char16_t>::length(kWidthElement);
    const std::optional<uint64_t> width = ReadNumber(*text, at);
    if (!width || *width == 0) return EFI_INVALID_PARAMETER;
    if (*offset + *width > block_size) return EFI_DEVICE_ERROR;
    result += text->substr(element, at - element);
    result += kValueElement;
    // The value is the number the bytes form, most significant (last) byte first.
    for (uint64_t i = *width; i > 0; --i) {
      const uint8_t byte = block[*offset + i - 1];
      result.push_back(kHexDigits[byte >> 4]);
      result.push_back(kHexDigits[byte & 0xF]);
    }
  }
  *config = PoolString(result);
  if (*config == nullptr) return EFI_OUT_OF_RESOURCES;
  *progress = At(request, text->size());
  return EFI_SUCCESS;
}

EFI_STATUS FakeConfigRouting::ConfigToBlock(const CHAR16* response, uint8_t* block,
                                            UINTN* block_size, CHAR16** progress) {
  if (progress == nullptr || block_size == nullptr) return EFI_INVALID_PARAMETER;
  const std::optional<std::u16string> text = Text(response);
  *progress = const_cast<CHAR16*>(response);
  if (!text || block == nullptr) return EFI_INVALID_PARAMETER;
  size_t at = HeaderEnd(*text, 0);
  if (at == std::u16string::npos) return EFI_INVALID_PARAMETER;
  uint64_t largest_end = 0;
  while (at < text->size() && !StartsWith(*text, at, kNextRequest)) {
    *progress = At(response, at);
    if (!StartsWith(*text, at, kOffsetElement)) return EFI_INVALID_PARAMETER;
    at += std::char_traits<char16_t>::length(kOffsetElement);
    const std::optional<uint64_t> offset = ReadNumber(*text, at);
    if (!offset || !StartsWith(*text, at, kWidthElement)) return EFI_INVALID_PARAMETER;
    at += std::char_traits<char16_t>::length(kWidthElement);
    const std::optional<uint64_t> width = ReadNumber(*text, at);
    if (!width || !StartsWith(*text, at, kValueElement)) return EFI_INVALID_PARAMETER;
    at += std::char_traits<char16_t>::length(kValueElement);
    const size_t digits_start = at;
    while (at < text->size() && HexValue((*text)[at]) >= 0) ++at;
    const std::u16string digits = text->substr(digits_start, at - digits_start);
    largest_end = std::max(largest_end, *offset + *width);
    if (*offset + *width > *block_size) continue;
    // The last two digits are the first byte; missing high digits are zeros.
    for (uint64_t i = 0; i < *width; ++i) {
      uint8_t byte = 0;
      for (size_t nibble = 0; nibble < 2; ++nibble) {
        const size_t from_end = i * 2 + nibble;
        if (from_end < digits.size()) {
          byte |=
              static_cast<uint8_t>(HexValue(digits[digits.size() - 1 - from_end]) << (4 * nibble));
        }
      }
      block[*offset + i] = byte;
    }
  }
  if (largest_end > *block_size) {
    *block_size = largest_end;
    return EFI_BUFFER_TOO_SMALL;
  }
  *progress = At(response, at);
  return EFI_SUCCESS;
}

const EFI_HII_CONFIG_ACCESS_PROTOCOL* FakeConfigRouting::AccessFor(const std::u16string& request) {
  const size_t path = request.find(kPathElement);
  if (path == std::u16string::npos) return nullptr;
  std::vector<uint8_t> wanted;
  for (size_t at = path + std::char_traits<char16_t>::length(kPathElement);
       at + 1 < request.size() && request[at] != u'&'; at += 2) {
    const int high = HexValue(request[at]);
    const int low = HexValue(request[at + 1]);
    if (high < 0 || low < 0) return nullptr;
    wanted.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  for (EFI_HANDLE handle : protocols_.HandlesWith(kHiiConfigAccessProtocolGuid)) {
    const auto* own = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
        protocols_.Find(handle, kDevicePathProtocolGuid));
    if (own != nullptr && DevicePathBytes(own) == wanted) {
      return static_cast<const EFI_HII_CONFIG_ACCESS_PROTOCOL*>(
          protocols_.Find(handle, kHiiConfigAccessProtocolGuid));
    }
  }
  return nullptr;
}

EFI_STATUS FakeConfigRouting::ExtractConfig(const CHAR16* request, CHAR16** progress,
                                            CHAR16** results) {
  if (progress == nullptr || results == nullptr) return EFI_INVALID_PARAMETER;
  const std::optional<std::u16string> text = Text(request);
  *progress = const_cast<CHAR16*>(request);
  *results = nullptr;
  if (!text || text->empty()) return EFI_INVALID_PARAMETER;
  std::u16string combined;
  for (const auto& [start, end] : Requests(*text)) {
    *progress = At(request, start);
    const std::u16string one = text->substr(start, end - start);
    if (HeaderEnd(one, 0) == std::u16string::npos) return EFI_INVALID_PARAMETER;
    const EFI_HII_CONFIG_ACCESS_PROTOCOL* access = AccessFor(one);
    if (access == nullptr) return EFI_NOT_FOUND;
    CHAR16* driver_progress = nullptr;
    CHAR16* driver_results = nullptr;
    const EFI_STATUS status =
        access->extract_config(access, one.c_str(), &driver_progress, &driver_results);
    if (EFI_ERROR(status)) return status;
    const std::optional<std::u16string> answer = Text(driver_results);
    if (driver_results != nullptr) pool_.FreePool(driver_results);
    if (!answer) return EFI_DEVICE_ERROR;
    if (!combined.empty()) combined.push_back(u'&');
    combined += *answer;
  }
  *results = PoolString(combined);
  if (*results == nullptr) return EFI_OUT_OF_RESOURCES;
  *progress = At(request, text->size());
  return EFI_SUCCESS;
}

EFI_STATUS FakeConfigRouting::RouteConfig(const CHAR16* configuration, CHAR16** progress) {
  if (progress == nullptr) return EFI_INVALID_PARAMETER;
  const std::optional<std::u16string> text = Text(configuration);
  *progress = const_cast<CHAR16*>(configuration);
  if (!text || text->empty()) return EFI_INVALID_PARAMETER;
  for (const auto& [start, end] : Requests(*text)) {
    *progress = At(configuration, start);
    const std::u16string one = text->substr(start, end - start);
    if (HeaderEnd(one, 0) == std::u16string::npos) return EFI_INVALID_PARAMETER;
    const EFI_HII_CONFIG_ACCESS_PROTOCOL* access = AccessFor(one);
    if (access == nullptr) return EFI_NOT_FOUND;
    CHAR16* driver_progress = nullptr;
    const EFI_STATUS status = access->route_config(access, one.c_str(), &driver_progress);
    if (EFI_ERROR(status)) return status;
  }
  *progress = At(configuration, text->size());
  return EFI_SUCCESS;
}

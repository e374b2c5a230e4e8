#include "browser/engine/hii_config_strings.h"

#include <cstring>

#include "browser/engine/driver_call.h"
#include "browser/engine/hii_protocols.h"
#include "browser/lib/config_hex.h"
#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "uefi/device_path.h"
#include "uefi/hii_config_access.h"

namespace {

constexpr CHAR16 kGuidElement[] = u"GUID=";
constexpr CHAR16 kNameElement[] = u"&NAME=";
constexpr CHAR16 kPathElement[] = u"&PATH=";
constexpr CHAR16 kOffsetElement[] = u"&OFFSET=";
constexpr CHAR16 kWidthElement[] = u"&WIDTH=";
constexpr CHAR16 kValueElement[] = u"&VALUE=";
constexpr CHAR16 kOffsetWidthFormat[] = u"&OFFSET=%x&WIDTH=%x";

constexpr UINTN kDigitsPerByte = 2;
constexpr UINTN kDigitsPerCharacter = 4;
constexpr UINTN kBytesPerCharacter = sizeof(CHAR16);
constexpr UINTN kMaxNumberWidth = sizeof(uint64_t);  // wider name/value values are text hex
constexpr UINTN kFirstHeaderAttempt = 50;            // bytes
// "&OFFSET=" and "&WIDTH=" with two 64-bit numbers in hex, and the terminator.
constexpr UINTN kOffsetWidthCharacters = 8 + 7 + 2 * 16 + 1;

// The network driver's store that a save must never write back.
constexpr CHAR16 kUndiStoreName[] = u"UndiNVData";
constexpr EFI_GUID kUndiStoreGuid = {
    0xA31ABB16, 0xC627, 0x475B, {0x98, 0x8E, 0x7E, 0xE0, 0x77, 0x67, 0x40, 0xF3}};

constexpr CHAR16 kUpperDigits[] = u"0123456789ABCDEF";
constexpr CHAR16 kLowerDigits[] = u"0123456789abcdef";
constexpr uint8_t kNibbleMask = 0x0F;
constexpr unsigned kNibbleBits = 4;

int DigitValue(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

CHAR16 ToLower(CHAR16 c) { return c >= u'A' && c <= u'Z' ? static_cast<CHAR16>(c + 0x20) : c; }

bool IsNameValue(const VARIABLE_RECORD* variable) {
  return (variable->flags & kVariableNameValueStore) != 0;
}

// A terminated wide string written into a pool buffer of known capacity.
class WideWriter {
 public:
  explicit WideWriter(UINTN capacity)
      : text_(AllocateZeroedPool<CHAR16>(capacity * kBytesPerCharacter)), capacity_(capacity) {}

  bool Ok() const { return text_ != nullptr && !overflow_; }
  void Put(const CHAR16* tail) {
    while (*tail != 0) Put(*tail++);
  }
  void Put(CHAR16 c) {
    if (text_ == nullptr || used_ + 1 >= capacity_) {
      overflow_ = true;
      return;
    }
    text_.get()[used_++] = c;
  }
  void PutBytesHex(const uint8_t* bytes, UINTN length) {
    for (UINTN i = 0; i < length; ++i) {
      Put(kLowerDigits[bytes[i] >> kNibbleBits]);
      Put(kLowerDigits[bytes[i] & kNibbleMask]);
    }
  }
  void PutNameHex(const CHAR16* name) {
    for (; *name != 0; ++name) {
      for (int shift = 12; shift >= 0; shift -= kNibbleBits) {
        Put(kLowerDigits[(*name >> shift) & kNibbleMask]);
      }
    }
  }
  // The bytes as a little-endian number, most significant digit first, upper case.
  void PutNumberHex(const uint8_t* bytes, UINTN length) {
    for (UINTN i = length; i > 0; --i) {
      Put(kUpperDigits[bytes[i - 1] >> kNibbleBits]);
      Put(kUpperDigits[bytes[i - 1] & kNibbleMask]);
    }
  }
  UINTN SizeInBytes() const { return (used_ + 1) * kBytesPerCharacter; }
  CHAR16* Release() { return text_.release(); }

 private:
  PoolPtr<CHAR16> text_;
  UINTN capacity_;
  UINTN used_ = 0;
  bool overflow_ = false;
};

EFI_STATUS DriverOf(const VARIABLE_RECORD* variable, EFI_HANDLE* driver) {
  if (gHiiDatabase == nullptr) return EFI_NOT_READY;
  return gHiiDatabase->get_package_list_handle(
      gHiiDatabase, reinterpret_cast<EFI_HII_HANDLE>(variable->hii_handle), driver);
}

// The position right after the <ConfigHdr> at the start of `config`: past the digits of PATH.
const CHAR16* AfterHeader(const CHAR16* config) {
  const CHAR16* path = FindSubstring(config, kPathElement);
  if (path == nullptr) return nullptr;
  path += WideLength(kPathElement);
  return path + CountHexDigits(path);
}

// A request: the header, then `tail` (one piece or two).
EFI_STATUS Concatenate(const CHAR16* header, const CHAR16* middle, const CHAR16* tail,
                       CHAR16** result) {
  WideWriter writer(WideLength(header) + WideLength(middle) + WideLength(tail) + 1);
  writer.Put(header);
  writer.Put(middle);
  writer.Put(tail);
  if (!writer.Ok()) return EFI_OUT_OF_RESOURCES;
  *result = writer.Release();
  return EFI_SUCCESS;
}

// The last `digits` digits at `text` read as a number into `out`, least significant byte first.
// `out` has room for (digits + 1) / 2 bytes and is cleared first.
void PutNumber(const CHAR16* text, UINTN digits, uint8_t* out) {
  std::memset(out, 0, (digits + 1) / kDigitsPerByte);
  for (UINTN i = 0; i < digits; ++i) {
    const auto nibble = static_cast<uint8_t>(DigitValue(text[digits - 1 - i]));
    out[i / kDigitsPerByte] |= static_cast<uint8_t>(nibble << ((i % 2) * kNibbleBits));
  }
}

// Groups of four digits into little-endian UTF-16 units.
void PutUnits(const CHAR16* text, UINTN groups, uint8_t* out) {
  for (UINTN g = 0; g < groups; ++g) {
    uint16_t unit = 0;
    for (UINTN d = 0; d < kDigitsPerCharacter; ++d) {
      unit = static_cast<uint16_t>((unit << kNibbleBits) |
                                   DigitValue(text[g * kDigitsPerCharacter + d]));
    }
    out[g * kBytesPerCharacter] = static_cast<uint8_t>(unit);
    out[g * kBytesPerCharacter + 1] = static_cast<uint8_t>(unit >> 8);
  }
}

// The number hex at `text` as exactly `width` bytes: zero-extended, or cut to its low bytes.
void NumberHexToWidth(const CHAR16* text, UINTN width, uint8_t* out) {
  std::memset(out, 0, width);
  UINTN digits = CountHexDigits(text);
  // Only the last 2 x width digits reach the value.
  if (digits > kDigitsPerByte * width) {
    text += digits - kDigitsPerByte * width;
    digits = kDigitsPerByte * width;
  }
  PutNumber(text, digits, out);
}

// The text hex at `text` as exactly `width` bytes: the whole groups that fit, zero-extended.
void TextHexToWidth(const CHAR16* text, UINTN width, uint8_t* out) {
  std::memset(out, 0, width);
  UINTN groups = CountHexDigits(text) / kDigitsPerCharacter;
  if (groups > width / kBytesPerCharacter) groups = width / kBytesPerCharacter;
  PutUnits(text, groups, out);
}

// The owner's configuration access of a name/value store.
EFI_STATUS OwnerAccess(const VARIABLE_RECORD* variable, EFI_HII_CONFIG_ACCESS_PROTOCOL** access) {
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = DriverOf(variable, &driver);
  if (EFI_ERROR(status)) return status;
  return gBootServices->handle_protocol(driver, &kHiiConfigAccessProtocolGuid,
                                        reinterpret_cast<void**>(access));
}

EFI_STATUS ExtractByConfig(const VARIABLE_RECORD* variable, const CHAR16* request,
                           CHAR16** response) {
  DriverCallScope call(reinterpret_cast<EFI_HII_HANDLE>(variable->hii_handle));
  CHAR16* progress = nullptr;
  if (!IsNameValue(variable)) {
    if (gHiiConfigRouting == nullptr) return EFI_NOT_READY;
    return gHiiConfigRouting->extract_config(gHiiConfigRouting, request, &progress, response);
  }
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  const EFI_STATUS status = OwnerAccess(variable, &access);
  if (EFI_ERROR(status)) return status;
  return access->extract_config(access, request, &progress, response);
}

// One "&OFFSET=..&WIDTH=..&VALUE=.." block of a <ConfigResp>.
struct CONFIG_BLOCK {
  UINTN offset;
  UINTN width;
  const CHAR16* value;  // its digits
};

// Reads a block starting at "&OFFSET="; *next is where the following one may start.
bool ReadBlock(const CHAR16* at, CONFIG_BLOCK* block, const CHAR16** next) {
  at += WideLength(kOffsetElement);
  uint64_t numbers[2] = {};
  const CHAR16* const elements[] = {kWidthElement, kValueElement};
  for (UINTN i = 0; i < 2; ++i) {
    const UINTN digits = CountHexDigits(at);
    if (digits == 0 || digits > 2 * kMaxNumberWidth) return false;
    for (UINTN d = 0; d < digits; ++d) {
      numbers[i] = (numbers[i] << kNibbleBits) | static_cast<uint64_t>(DigitValue(at[d]));
    }
    at += digits;
    if (CompareStringN(at, elements[i], WideLength(elements[i])) != 0) return false;
    at += WideLength(elements[i]);
  }
  block->offset = numbers[0];
  block->width = numbers[1];
  block->value = at;
  if (CountHexDigits(at) == 0 || block->width == 0) return false;
  *next = at + CountHexDigits(at);
  return true;
}

}  // namespace

EFI_STATUS BuildConfigHeader(CHAR16* buffer, UINTN* size, const VARIABLE_RECORD* variable,
                             const CHAR16* name, EFI_HANDLE driver) {
  if (size == nullptr || variable == nullptr || name == nullptr) return EFI_INVALID_PARAMETER;
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  EFI_STATUS status = gBootServices->handle_protocol(driver, &kDevicePathProtocolGuid,
                                                     reinterpret_cast<void**>(&path));
  if (EFI_ERROR(status)) return status;
  const UINTN path_size = MeasureDevicePath(path);
  const UINTN characters = WideLength(kGuidElement) + kDigitsPerByte * sizeof(EFI_GUID) +
                           WideLength(kNameElement) + kDigitsPerCharacter * WideLength(name) +
                           WideLength(kPathElement) + kDigitsPerByte * path_size + 1;
  const UINTN needed = characters * kBytesPerCharacter;
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  WideWriter writer(characters);
  writer.Put(kGuidElement);
  writer.PutBytesHex(reinterpret_cast<const uint8_t*>(&variable->guid), sizeof(EFI_GUID));
  writer.Put(kNameElement);
  writer.PutNameHex(name);
  writer.Put(kPathElement);
  writer.PutBytesHex(reinterpret_cast<const uint8_t*>(path), path_size);
  if (!writer.Ok()) return EFI_OUT_OF_RESOURCES;
  const PoolPtr<CHAR16> text(writer.Release());
  std::memcpy(buffer, text.get(), needed);
  *size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS GetConfigHeader(const VARIABLE_RECORD* variable, CHAR16** header, UINTN* size) {
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = DriverOf(variable, &driver);
  if (EFI_ERROR(status)) return status;
  UINTN needed = kFirstHeaderAttempt;
  PoolPtr<CHAR16> buffer = AllocateZeroedPool<CHAR16>(needed);
  if (buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  // A name/value store has no name of its own: the names of its values follow the header, and
  // its <ConfigHdr> carries an empty NAME, as the standard's configuration strings have it.
  const CHAR16* name = IsNameValue(variable) ? u"" : variable->name;
  status = BuildConfigHeader(buffer.get(), &needed, variable, name, driver);
  if (status == EFI_BUFFER_TOO_SMALL) {
    buffer = AllocateZeroedPool<CHAR16>(needed);
    if (buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    status = BuildConfigHeader(buffer.get(), &needed, variable, name, driver);
  }
  if (EFI_ERROR(status)) return status;
  *header = buffer.release();
  *size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS AppendOffsetWidth(CHAR16** string, UINTN* size, UINTN offset, UINTN width) {
  CHAR16 tail[kOffsetWidthCharacters] = {};
  SPrintWide(tail, kOffsetWidthCharacters, kOffsetWidthFormat, offset, width);
  CHAR16* joined = nullptr;
  const EFI_STATUS status = Concatenate(*string, tail, u"", &joined);
  if (EFI_ERROR(status)) return status;
  FreeAndNull(string);
  *string = joined;
  if (size != nullptr) *size = (WideLength(joined) + 1) * kBytesPerCharacter;
  return EFI_SUCCESS;
}

EFI_STATUS CheckConfigResponse(const CHAR16* response, bool name_value) {
  if (response == nullptr ||
      CompareStringN(response, kGuidElement, WideLength(kGuidElement)) != 0) {
    return EFI_NOT_FOUND;
  }
  const CHAR16* const buffer_elements[] = {kNameElement, kPathElement, kOffsetElement,
                                           kWidthElement, kValueElement};
  const UINTN count = name_value ? 2 : 5;
  const CHAR16* at = response;
  for (UINTN i = 0; i < count; ++i) {
    at = FindSubstring(at, buffer_elements[i]);
    if (at == nullptr) return EFI_NOT_FOUND;
    at += WideLength(buffer_elements[i]);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ReadVariableByConfig(const VARIABLE_RECORD* variable, uint8_t** bytes, UINTN offset,
                                UINTN width) {
  if (variable == nullptr || bytes == nullptr || width == 0) return EFI_INVALID_PARAMETER;
  CHAR16* raw_header = nullptr;
  UINTN header_size = 0;
  EFI_STATUS status = GetConfigHeader(variable, &raw_header, &header_size);
  if (EFI_ERROR(status)) return status;
  PoolPtr<CHAR16> request(raw_header);
  const bool name_value = IsNameValue(variable);
  if (name_value) {
    CHAR16* joined = nullptr;
    status = Concatenate(request.get(), u"&", variable->name, &joined);
    request.reset(joined);
  } else {
    raw_header = request.release();
    status = AppendOffsetWidth(&raw_header, nullptr, offset, width);
    request.reset(raw_header);
  }
  if (EFI_ERROR(status)) return status;

  CHAR16* raw_response = nullptr;
  status = ExtractByConfig(variable, request.get(), &raw_response);
  const PoolPtr<CHAR16> response(raw_response);
  if (EFI_ERROR(status)) return status;
  if (EFI_ERROR(CheckConfigResponse(response.get(), name_value))) return EFI_NOT_FOUND;

  const CHAR16* value = nullptr;
  if (name_value) {
    // The name is looked for after the header, whose hexadecimal digits could hold it too.
    WideWriter key(WideLength(variable->name) + 3);
    key.Put(u'&');
    key.Put(variable->name);
    key.Put(u'=');
    if (!key.Ok()) return EFI_OUT_OF_RESOURCES;
    const PoolPtr<CHAR16> pattern(key.Release());
    const CHAR16* after_header = AfterHeader(response.get());
    value = after_header == nullptr ? nullptr : FindSubstring(after_header, pattern.get());
    if (value != nullptr) value += WideLength(pattern.get());
  } else {
    value = FindSubstring(response.get(), kValueElement);
    if (value != nullptr) value += WideLength(kValueElement);
  }
  if (value == nullptr) return EFI_NOT_FOUND;

  uint8_t* result = nullptr;
  UINTN result_size = 0;
  if (name_value) {
    status = ConfigHexToValue(&result, &result_size, value, width);
    if (EFI_ERROR(status)) return status;
  } else {
    // A buffer store's value is number hex whatever its width.
    result = static_cast<uint8_t*>(AllocZeroedBuffer(width));
    if (result == nullptr) return EFI_OUT_OF_RESOURCES;
    NumberHexToWidth(value, width, result);
  }
  *bytes = result;
  return EFI_SUCCESS;
}

EFI_STATUS WriteVariableByConfig(const VARIABLE_RECORD* variable, const void* data, UINTN size) {
  if (variable == nullptr || (data == nullptr && size != 0)) return EFI_INVALID_PARAMETER;
  const bool name_value = IsNameValue(variable);
  if (!name_value && variable->guid == kUndiStoreGuid &&
      CompareStringN(variable->name, kUndiStoreName, kVariableNameCharacters) == 0) {
    return EFI_SUCCESS;
  }
  if (gHiiConfigRouting == nullptr) return EFI_NOT_READY;
  CHAR16* raw_header = nullptr;
  UINTN header_size = 0;
  EFI_STATUS status = GetConfigHeader(variable, &raw_header, &header_size);
  if (EFI_ERROR(status)) return status;
  PoolPtr<CHAR16> config(raw_header);
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (name_value) {
    CHAR16* raw_value = nullptr;
    UINTN value_size = 0;
    status = ValueToNameValueHex(&raw_value, &value_size, bytes, size);
    if (EFI_ERROR(status)) return status;
    const PoolPtr<CHAR16> value(raw_value);
    WideWriter writer(WideLength(config.get()) + WideLength(variable->name) +
                      WideLength(value.get()) + 4);
    writer.Put(config.get());
    writer.Put(u'&');
    writer.Put(variable->name);
    writer.Put(u'=');
    writer.Put(value.get());
    writer.Put(u'&');
    if (!writer.Ok()) return EFI_OUT_OF_RESOURCES;
    config.reset(writer.Release());
  } else {
    raw_header = config.release();
    status = AppendOffsetWidth(&raw_header, nullptr, 0, size);
    config.reset(raw_header);
    if (EFI_ERROR(status)) return status;
    WideWriter writer(WideLength(config.get()) + WideLength(kValueElement) + kDigitsPerByte * size +
                      1);
    writer.Put(config.get());
    writer.Put(kValueElement);
    writer.PutNumberHex(bytes, size);
    if (!writer.Ok()) return EFI_OUT_OF_RESOURCES;
    config.reset(writer.Release());
  }
  DriverCallScope call(reinterpret_cast<EFI_HII_HANDLE>(variable->hii_handle));
  CHAR16* progress = nullptr;
  return gHiiConfigRouting->route_config(gHiiConfigRouting, config.get(), &progress);
}

EFI_STATUS ConfigHexToBuffer(uint8_t** buffer, UINTN* size, const CHAR16* text) {
  UINTN digits = 0;
  UINTN needed = *buffer == nullptr ? 0 : *size;
  EFI_STATUS status = HexStringToBuffer(*buffer, &needed, text, &digits);
  if (status == EFI_BUFFER_TOO_SMALL) {
    FreeAndNull(buffer);
    *buffer = static_cast<uint8_t*>(AllocZeroedBuffer(needed));
    if (*buffer == nullptr) return EFI_OUT_OF_RESOURCES;
    status = HexStringToBuffer(*buffer, &needed, text, &digits);
  }
  if (!EFI_ERROR(status)) *size = needed;
  return status;
}

EFI_STATUS ConfigHexToValue(uint8_t** buffer, UINTN* size, const CHAR16* text, UINTN width) {
  if (*buffer == nullptr || *size < width) {
    FreeAndNull(buffer);
    *buffer = static_cast<uint8_t*>(AllocZeroedBuffer(width));
    if (*buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  *size = width;
  if (width <= kMaxNumberWidth) {
    NumberHexToWidth(text, width, *buffer);
  } else {
    TextHexToWidth(text, width, *buffer);
  }
  return EFI_SUCCESS;
}

EFI_STATUS BlockToConfigString(const VARIABLE_RECORD* variable, const uint8_t* block,
                               const CHAR16* header, CHAR16** config) {
  if (IsNameValue(variable)) return EFI_UNSUPPORTED;
  if (gHiiConfigRouting == nullptr) return EFI_NOT_READY;
  CHAR16* request = DuplicateString(header);
  if (request == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_STATUS status = AppendOffsetWidth(&request, nullptr, 0, variable->size);
  const PoolPtr<CHAR16> owned(request);
  if (EFI_ERROR(status)) return status;
  CHAR16* progress = nullptr;
  return gHiiConfigRouting->block_to_config(gHiiConfigRouting, owned.get(), block, variable->size,
                                            config, &progress);
}

EFI_STATUS ParseConfigValue(uint8_t* buffer, UINTN size, const CHAR16* config) {
  if (config == nullptr) return EFI_INVALID_PARAMETER;
  const CHAR16* start = AfterHeader(config);
  if (start == nullptr) start = config;
  // Checked whole first, so that a malformed answer changes nothing.
  UINTN blocks = 0;
  for (const CHAR16* at = FindSubstring(start, kOffsetElement); at != nullptr;
       at = FindSubstring(at, kOffsetElement)) {
    CONFIG_BLOCK block = {};
    if (!ReadBlock(at, &block, &at)) return EFI_INVALID_PARAMETER;
    ++blocks;
  }
  if (blocks == 0) return EFI_NOT_FOUND;
  EFI_STATUS status = EFI_SUCCESS;
  for (const CHAR16* at = FindSubstring(start, kOffsetElement); at != nullptr;
       at = FindSubstring(at, kOffsetElement)) {
    CONFIG_BLOCK block = {};
    ReadBlock(at, &block, &at);
    if (block.offset > size || block.width > size - block.offset) {
      status = EFI_BAD_BUFFER_SIZE;
      continue;
    }
    // The value is the block's bytes in memory order, written as one number per block.
    NumberHexToWidth(block.value, block.width, buffer + block.offset);
  }
  return status;
}

EFI_STATUS HexStringToBuffer(uint8_t* bytes, UINTN* size, const CHAR16* text, UINTN* digits) {
  const UINTN count = CountHexDigits(text);
  *digits = count;
  const UINTN needed = (count + 1) / kDigitsPerByte;
  if (count == 0) {
    *size = 0;
    return EFI_SUCCESS;
  }
  if (bytes == nullptr || *size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  PutNumber(text, count, bytes);
  *size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS HexToUtf16Buffer(uint8_t* bytes, UINTN* size, const CHAR16* text, UINTN* digits) {
  const UINTN count = CountHexDigits(text);
  *digits = count;
  const UINTN groups = count / kDigitsPerCharacter;
  const UINTN needed = groups * kBytesPerCharacter;
  if (needed == 0) {
    *size = 0;
    return EFI_SUCCESS;
  }
  if (bytes == nullptr || *size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  PutUnits(text, groups, bytes);
  *size = needed;
  return EFI_SUCCESS;
}

void BufferToHexString(CHAR16* text, UINTN* count, const uint8_t* bytes, UINTN length, UINTN end) {
  text[end] = 0;
  UINTN written = 0;
  for (UINTN i = 0; i < length && written + kDigitsPerByte <= end; ++i) {
    text[end - written - 1] = kUpperDigits[bytes[i] & kNibbleMask];
    text[end - written - 2] = kUpperDigits[bytes[i] >> kNibbleBits];
    written += kDigitsPerByte;
  }
  if (count != nullptr) *count = written;
}

EFI_STATUS ValueToNameValueHex(CHAR16** text, UINTN* size, const uint8_t* bytes, UINTN length) {
  if (length <= kMaxNumberWidth) {
    WideWriter writer(kDigitsPerByte * length + 1);
    writer.PutNumberHex(bytes, length);
    if (!writer.Ok()) return EFI_OUT_OF_RESOURCES;
    *size = writer.SizeInBytes();
    *text = writer.Release();
    return EFI_SUCCESS;
  }
  // Text hex of the value taken as a string: up to its terminator or its end.
  const UINTN units = length / kBytesPerCharacter;
  WideWriter writer(kDigitsPerCharacter * units + 1);
  for (UINTN u = 0; u < units; ++u) {
    const auto unit = static_cast<uint16_t>(bytes[u * 2] | (bytes[u * 2 + 1] << 8));
    if (unit == 0) break;
    for (int shift = 12; shift >= 0; shift -= kNibbleBits) {
      writer.Put(kUpperDigits[(unit >> shift) & kNibbleMask]);
    }
  }
  if (!writer.Ok()) return EFI_OUT_OF_RESOURCES;
  *size = writer.SizeInBytes();
  *text = writer.Release();
  return EFI_SUCCESS;
}

EFI_STATUS NameToConfigHex(CHAR16* text, UINTN* size, const CHAR16* name) {
  const UINTN length = WideLength(name);
  const UINTN needed = length * kDigitsPerCharacter * kBytesPerCharacter + kBytesPerCharacter;
  if (text == nullptr || *size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  for (UINTN i = 0; i < length; ++i) {
    const uint8_t unit[] = {static_cast<uint8_t>(name[i]), static_cast<uint8_t>(name[i] >> 8)};
    BufferToHexString(text + i * kDigitsPerCharacter, nullptr, unit, sizeof(unit),
                      kDigitsPerCharacter);
  }
  text[length * kDigitsPerCharacter] = 0;
  for (UINTN i = 0; i < length * kDigitsPerCharacter; ++i) text[i] = ToLower(text[i]);
  *size = needed;
  return EFI_SUCCESS;
}

void BytesToConfigHex(CHAR16* text, const uint8_t* bytes, UINTN length) {
  for (UINTN i = 0; i < length; ++i) {
    text[2 * i] = kLowerDigits[bytes[i] >> kNibbleBits];
    text[2 * i + 1] = kLowerDigits[bytes[i] & kNibbleMask];
  }
  text[2 * length] = 0;
}

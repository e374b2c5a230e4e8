#include "browser/lib/wide_print.h"

#include <cstddef>

namespace {

constexpr size_t kMaxDigits = 20;  // 2^64 in decimal
constexpr unsigned kDecimal = 10;
constexpr unsigned kHexadecimal = 16;
constexpr CHAR16 kDirective = u'%';

constexpr const char* kErrorNames[] = {
    nullptr,
    "EFI_LOAD_ERROR",
    "EFI_INVALID_PARAMETER",
    "EFI_UNSUPPORTED",
    "EFI_BAD_BUFFER_SIZE",
    "EFI_BUFFER_TOO_SMALL",
    "EFI_NOT_READY",
    "EFI_DEVICE_ERROR",
    "EFI_WRITE_PROTECTED",
    "EFI_OUT_OF_RESOURCES",
    "EFI_VOLUME_CORRUPTED",
    "EFI_VOLUME_FULL",
    "EFI_NO_MEDIA",
    "EFI_MEDIA_CHANGED",
    "EFI_NOT_FOUND",
    "EFI_ACCESS_DENIED",
    "EFI_NO_RESPONSE",
    "EFI_NO_MAPPING",
    "EFI_TIMEOUT",
    "EFI_NOT_STARTED",
    "EFI_ALREADY_STARTED",
    "EFI_ABORTED",
    "EFI_ICMP_ERROR",
    "EFI_TFTP_ERROR",
    "EFI_PROTOCOL_ERROR",
    "EFI_INCOMPATIBLE_VERSION",
    "EFI_SECURITY_VIOLATION",
    "EFI_CRC_ERROR",
    "EFI_END_OF_MEDIA",
    "EFI_UNDEFINED_29",
    "EFI_UNDEFINED_30",
};
constexpr const char* kWarningNames[] = {
    "EFI_SUCCESS",
    "EFI_WARN_UNKNOWN_GLYPH",
    "EFI_WARN_DELETE_FAILURE",
    "EFI_WARN_WRITE_FAILURE",
    "EFI_WARN_BUFFER_TOO_SMALL",
};
// Statuses of the platform initialisation standard (bit 61) and of the database layer (bit 62).
constexpr EFI_STATUS kPlatformBit = EFI_STATUS{1} << 61;
constexpr EFI_STATUS kDatabaseBit = EFI_STATUS{1} << 62;
constexpr const char* kPlatformWarningNames[] = {
    "EFI_WARN_INTERRUPT_SOURCE_PENDING",
    "EFI_WARN_INTERRUPT_SOURCE_QUIESCED",
};
constexpr const char* kPlatformErrorNames[] = {
    "EFI_INTERRUPT_PENDING",
    "EFI_REQUEST_UNLOAD_IMAGE",
    "EFI_NOT_AVAILABLE_YET",
};
constexpr const char* kDatabaseErrorNames[] = {nullptr, "EFI_DBE_EOF", "EFI_DBE_BOF"};

template <size_t N>
const char* NameAt(const char* const (&names)[N], EFI_STATUS index) {
  return index < N ? names[index] : nullptr;
}

// Writes characters while room is left; counts what it wrote.
class Output {
 public:
  Output(CHAR16* buffer, UINTN capacity) : buffer_(buffer), capacity_(capacity) {}

  bool Full() const { return capacity_ != kNoCapacityLimit && written_ + 1 >= capacity_; }
  void Put(CHAR16 character) {
    if (!Full()) buffer_[written_++] = character;
  }
  void PutAscii(const char* text) {
    for (; *text != 0 && !Full(); ++text) {
      Put(static_cast<CHAR16>(static_cast<int16_t>(static_cast<int8_t>(*text))));
    }
  }
  UINTN Finish() {
    buffer_[written_] = 0;
    return written_;
  }

 private:
  CHAR16* buffer_;
  UINTN capacity_;
  UINTN written_ = 0;
};

// Hands out the arguments in order; past the last one every argument is 0 and null.
class ArgumentList {
 public:
  explicit ArgumentList(std::span<const PrintArgument> arguments) : arguments_(arguments) {}
  PrintArgument Next() { return next_ < arguments_.size() ? arguments_[next_++] : nullptr; }

 private:
  std::span<const PrintArgument> arguments_;
  size_t next_ = 0;
};

struct Directive {
  bool zero_pad = false;
  UINTN width = 0;
  bool wide = false;  // "l": a 64-bit argument
};

void PutNumber(Output& out, const Directive& directive, uint64_t raw, unsigned base,
               bool upper_case) {
  bool negative = false;
  uint64_t magnitude = directive.wide ? raw : raw & 0xFFFFFFFF;
  if (base == kDecimal) {
    const int64_t value = directive.wide ? static_cast<int64_t>(raw)
                                         : static_cast<int32_t>(static_cast<uint32_t>(raw));
    negative = value < 0;
    // Negated as unsigned, so the most negative value keeps its digits.
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  }
  CHAR16 digits[kMaxDigits + 1];
  size_t count = 0;
  do {
    const unsigned digit = static_cast<unsigned>(magnitude % base);
    digits[count++] = static_cast<CHAR16>(
        digit < kDecimal ? u'0' + digit : (upper_case ? u'A' : u'a') + (digit - kDecimal));
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) digits[count++] = u'-';
  // The padding goes in front of the sign too: "%04d" of -42 gives "0-42".
  for (UINTN pad = count; pad < directive.width && !out.Full(); ++pad) {
    out.Put(directive.zero_pad ? u'0' : u' ');
  }
  while (count > 0) out.Put(digits[--count]);
}

void PutGuid(Output& out, const EFI_GUID* guid, bool upper_case) {
  if (guid == nullptr) return;
  const Directive eight{.zero_pad = true, .width = 8};
  const Directive four{.zero_pad = true, .width = 4};
  const Directive two{.zero_pad = true, .width = 2};
  PutNumber(out, eight, guid->data1, kHexadecimal, upper_case);
  out.Put(u'-');
  PutNumber(out, four, guid->data2, kHexadecimal, upper_case);
  out.Put(u'-');
  PutNumber(out, four, guid->data3, kHexadecimal, upper_case);
  out.Put(u'-');
  for (size_t i = 0; i < sizeof(guid->data4); ++i) {
    if (i == 2) out.Put(u'-');
    PutNumber(out, two, guid->data4[i], kHexadecimal, upper_case);
  }
}

void PutStatus(Output& out, EFI_STATUS status) {
  if (const char* name = StatusName(status)) {
    out.PutAscii(name);
    return;
  }
  out.PutAscii("Status Code(");
  PutNumber(out, Directive{}, status & 0xFFFFFFFF, kHexadecimal, true);
  out.Put(u')');
}

}  // namespace

const char* StatusName(EFI_STATUS status) {
  const bool error = EFI_ERROR(status);
  const bool platform = (status & kPlatformBit) != 0;
  const bool database = (status & kDatabaseBit) != 0;
  const EFI_STATUS code = status & ~(kEfiErrorBit | kPlatformBit | kDatabaseBit);
  if (!error && !platform && !database) return NameAt(kWarningNames, code);
  if (!error && platform && !database) return NameAt(kPlatformWarningNames, code);
  if (error && !platform && !database) return NameAt(kErrorNames, code);
  if (error && platform && !database) return NameAt(kPlatformErrorNames, code);
  if (error && database && !platform) return NameAt(kDatabaseErrorNames, code);
  return nullptr;
}

UINTN FormatString(CHAR16* buffer, UINTN capacity, const CHAR16* format,
                   std::span<const PrintArgument> arguments) {
  if (buffer == nullptr || format == nullptr) return kFormatFailed;
  Output out(buffer, capacity);
  ArgumentList next(arguments);
  for (const CHAR16* at = format; *at != 0 && !out.Full(); ++at) {
    if (*at != kDirective) {
      out.Put(*at);
      continue;
    }
    Directive directive;
    ++at;
    if (*at == u'0') {
      directive.zero_pad = true;
      ++at;
    }
    if (*at == u'*') {
      directive.width = static_cast<uint32_t>(next.Next().Integer());
      ++at;
    } else {
      for (; *at >= u'0' && *at <= u'9'; ++at) {
        directive.width = directive.width * kDecimal + (*at - u'0');
      }
    }
    if (*at == u'l') {
      directive.wide = true;
      ++at;
    }
    switch (*at) {
      case 0:
        // The format ended inside a directive.
        return out.Finish();
      case u'%':
        out.Put(u'%');
        break;
      case u's':
        if (auto* text = static_cast<const CHAR16*>(next.Next().Pointer())) {
          for (; *text != 0 && !out.Full(); ++text) out.Put(*text);
        }
        break;
      case u'S':
      case u'a':
        if (auto* text = static_cast<const char*>(next.Next().Pointer())) out.PutAscii(text);
        break;
      case u'c':
        out.Put(static_cast<CHAR16>(next.Next().Integer()));
        break;
      case u'g':
      case u'G':
        PutGuid(out, static_cast<const EFI_GUID*>(next.Next().Pointer()), *at == u'G');
        break;
      case u'r':
        PutStatus(out, next.Next().Integer());
        break;
      case u'd':
      case u'i':
        PutNumber(out, directive, next.Next().Integer(), kDecimal, false);
        break;
      case u'x':
      case u'X':
        PutNumber(out, directive, next.Next().Integer(), kHexadecimal, *at == u'X');
        break;
      default:
        out.Put(*at);
        break;
    }
  }
  return out.Finish();
}

#include "browser/text/text_measure.h"

#include "browser/engine/string_display_width.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"

namespace {

constexpr CHAR16 kLineFeed = u'\n';
constexpr CHAR16 kCarriageReturn = u'\r';
// The textual form of ESC [ in the driver's strings: \x1b[
constexpr CHAR16 kTextualEscape[] = u"\\x1b[";
constexpr UINTN kTextualEscapeLength = 5;
constexpr uint8_t kLargestFieldValue = 254;
constexpr UINTN kEscapeFields = 3;

// Colour codes of an escape, by the three-bit colour of an attribute.
constexpr uint8_t kForegroundCodes[] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr uint8_t kBackgroundCodes[] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kForegroundNibble = 0x0F;
constexpr uint8_t kColourMask = 0x07;
constexpr unsigned kBackgroundShift = 4;

uint8_t ColourIndex(const uint8_t (&codes)[8], uint8_t code) {
  for (uint8_t i = 0; i < 8; ++i) {
    if (codes[i] == code) return i;
  }
  return 0;
}

bool StartsWith(const CHAR16* text, const CHAR16* prefix, UINTN length) {
  return CompareStringN(text, prefix, length) == 0;
}

bool IsLineEnd(CHAR16 character) { return character == kLineFeed || character == kCarriageReturn; }

// Collects the wrapped text, or only counts it when there is no buffer.
class WrapWriter {
 public:
  explicit WrapWriter(CHAR16* out) : out_(out) {}

  void Emit(const CHAR16* part, UINTN length) {
    const bool starts_with_escape = length >= 2 && part[0] == kEscapeCharacter && part[1] == u'[';
    if (escape_[0] != 0 && !starts_with_escape) {
      for (const CHAR16* carried = escape_; *carried != 0; ++carried) Put(*carried);
    }
    for (UINTN i = 0; i < length; ++i) Put(part[i]);
    Put(kLineFeed);
    ++lines_;
    // The part's last sequence carries over to the next line.
    CHAR16 line[kMaxEscapeCharacters + 1];
    for (UINTN i = 0; i < length; ++i) {
      if (part[i] != kEscapeCharacter) continue;
      UINTN copied = 0;
      for (; copied < kMaxEscapeCharacters && i + copied < length; ++copied) {
        line[copied] = part[i + copied];
      }
      line[copied] = 0;
      CarryColourEscape(line, escape_);
    }
  }

  UINTN Size() const { return size_; }
  UINTN Lines() const { return lines_; }

 private:
  void Put(CHAR16 character) {
    if (out_ != nullptr) out_[size_] = character;
    ++size_;
  }

  CHAR16* out_;
  UINTN size_ = 0;
  UINTN lines_ = 0;
  CHAR16 escape_[kEscapeBufferCharacters] = {};
};

// Wraps the lines of `copy`, whose line ends are already 0 characters, `length` in all.
void WrapLines(CHAR16* copy, UINTN length, UINTN width, WrapWriter& writer) {
  UINTN start = 0;
  while (start < length) {
    UINTN end = start;
    while (end < length && copy[end] != 0) ++end;
    CHAR16* line = &copy[start];
    UINTN line_length = end - start;
    bool cut = false;
    while (true) {
      // An empty remainder after a cut is not a line of its own.
      if (cut && line_length == 0) break;
      if (TextCells(line) <= width) {
        writer.Emit(line, line_length);
        break;
      }
      UINTN fit = CharsThatFitWidth(line, width);
      if (fit == 0) fit = 1;  // every line takes at least one character
      UINTN blank = fit - 1;
      while (blank > 0 && line[blank] != u' ') --blank;
      if (blank > 0) {
        writer.Emit(line, blank);
        line += blank + 1;
        line_length -= blank + 1;
      } else {
        writer.Emit(line, fit);
        line += fit;
        line_length -= fit;
      }
      cut = true;
    }
    start = end + 1;
  }
}

}  // namespace

UINTN CharacterCells(CHAR16 character) {
  const CHAR16 one[] = {character, 0};
  return GetStringDisplayWidth(one) / kUnitsPerNarrowCell;
}

UINTN TextCells(const CHAR16* text) { return GetStringDisplayWidth(text) / kUnitsPerNarrowCell; }

bool IsWideGlyph(CHAR16 character) { return CharacterCells(character) == 2; }

uint16_t CharsThatFitWidth(const CHAR16* text, UINTN cells) {
  if (text == nullptr) return 0;
  UINTN used = 0;
  uint16_t count = 0;
  for (; text[count] != 0 && count < UINT16_MAX; ++count) {
    used += CharacterCells(text[count]);
    if (used > cells) break;
  }
  return count;
}

UINTN ParseColourEscape(const CHAR16* text, uint8_t* intensity, uint8_t* foreground,
                        uint8_t* background) {
  if (text == nullptr || text[0] != kEscapeCharacter || text[1] != u'[') return 0;
  uint8_t fields[kEscapeFields] = {kEmptyEscapeField, kEmptyEscapeField, kEmptyEscapeField};
  UINTN field = 0;
  for (UINTN i = 2; i <= kMaxEscapeFinalIndex && text[i] != 0; ++i) {
    const CHAR16 character = text[i];
    if (character == u'm') {
      if (intensity != nullptr) *intensity = fields[0];
      if (foreground != nullptr) *foreground = fields[1];
      if (background != nullptr) *background = fields[2];
      return i;
    }
    if (character == u';') {
      ++field;
      continue;
    }
    if (character < u'0' || character > u'9') return 0;
    if (field >= kEscapeFields) continue;
    const UINTN digit = character - u'0';
    const UINTN value = fields[field] == kEmptyEscapeField ? digit : fields[field] * 10 + digit;
    fields[field] = static_cast<uint8_t>(value < kLargestFieldValue ? value : kLargestFieldValue);
  }
  return 0;
}

uint8_t ApplyColourEscape(uint8_t base, uint8_t intensity, uint8_t foreground, uint8_t background) {
  uint8_t attribute = base;
  if (background != kEmptyEscapeField) {
    attribute =
        static_cast<uint8_t>((ColourIndex(kBackgroundCodes, background) << kBackgroundShift) |
                             (base & kForegroundNibble));
  }
  if (foreground != kEmptyEscapeField) {
    attribute = static_cast<uint8_t>((attribute & ~kForegroundNibble) |
                                     (ColourIndex(kForegroundCodes, foreground) & kColourMask));
  }
  if (intensity != kEmptyEscapeField) {
    attribute = static_cast<uint8_t>((attribute & ~kBrightBit) | (intensity != 0 ? kBrightBit : 0));
  }
  return attribute;
}

CHAR16* StripEscapeSequences(const CHAR16* text) {
  if (text == nullptr) return nullptr;
  auto* copy = static_cast<CHAR16*>(AllocZeroedBuffer((WideLength(text) + 1) * sizeof(CHAR16)));
  if (copy == nullptr) return nullptr;
  UINTN out = 0;
  for (UINTN i = 0; text[i] != 0;) {
    const bool escape = text[i] == kEscapeCharacter && text[i + 1] == u'[';
    if (!escape && !StartsWith(&text[i], kTextualEscape, kTextualEscapeLength)) {
      copy[out++] = text[i++];
      continue;
    }
    while (text[i] != 0 && text[i] != u'm') ++i;
    if (text[i] == 0) break;  // a sequence that reaches the end ends the copy
    ++i;
  }
  copy[out] = 0;
  return copy;
}

void CarryColourEscape(const CHAR16* line, CHAR16* escape) {
  if (line == nullptr || escape == nullptr) return;
  for (UINTN i = 0; line[i] != 0; ++i) {
    const UINTN final_index = ParseColourEscape(&line[i], nullptr, nullptr, nullptr);
    if (final_index == 0) continue;
    for (UINTN j = 0; j < kEscapeBufferCharacters; ++j) escape[j] = 0;
    for (UINTN j = 0; j <= final_index; ++j) escape[j] = line[i + j];
    i += final_index;
  }
}

CHAR16* WrapText(const CHAR16* text, UINTN width, UINTN* line_count) {
  if (line_count != nullptr) *line_count = 0;
  if (text == nullptr) return nullptr;
  // The working copy: every line end becomes a 0, and CR LF counts as one end.
  const UINTN length = WideLength(text);
  const PoolPtr<CHAR16> copy = AllocateZeroedPool<CHAR16>((length + 1) * sizeof(CHAR16));
  if (copy == nullptr) return nullptr;
  UINTN copied = 0;
  for (UINTN i = 0; i < length; ++i) {
    if (text[i] == kCarriageReturn && text[i + 1] == kLineFeed) continue;
    copy.get()[copied++] = IsLineEnd(text[i]) ? 0 : text[i];
  }

  // One pass measures the result, so that carried colours and forced breaks always fit.
  WrapWriter measure(nullptr);
  WrapLines(copy.get(), copied, width, measure);
  auto* result = static_cast<CHAR16*>(AllocZeroedBuffer((measure.Size() + 1) * sizeof(CHAR16)));
  if (result == nullptr) return nullptr;
  WrapWriter writer(result);
  WrapLines(copy.get(), copied, width, writer);
  result[writer.Size()] = 0;
  if (line_count != nullptr) *line_count = writer.Lines();
  return result;
}

#include "gui/widgets/option_markup.h"

#include <algorithm>
#include <optional>

namespace {

// Status markup.
constexpr size_t kStatusHeader = 13;
constexpr size_t kKindAt = 2;
constexpr size_t kStatusLengthAt = 4;
constexpr size_t kColourLetterAt = 7;
constexpr size_t kStatusCloseAt = 12;
// Colour markup.
constexpr size_t kColourHeader = 25;
constexpr size_t kColourLengthAt = 4;
constexpr size_t kTextColourAt = 7;
constexpr size_t kFillColourAt = 16;
constexpr size_t kColourDigits = 8;

std::optional<uint32_t> HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return std::nullopt;
}

// Upper-case hexadecimal digits; another character counts as 0.
uint32_t HexField(std::u16string_view text, size_t at, size_t digits) {
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[at + i]).value_or(0);
  return value;
}

std::u16string_view Payload(std::u16string_view text, size_t at, size_t length) {
  std::u16string_view rest = text.substr(at);
  rest = rest.substr(0, std::min(rest.find(u'\0'), length));
  return rest;
}

}  // namespace

bool IsOptionMarkup(std::u16string_view text) {
  return text.size() >= kStatusHeader && text[0] == u'[' && text[1] == u':' &&
         text[kStatusCloseAt] == u']';
}

STATUS_MARKUP ParseOptionMarkup(std::u16string_view text) {
  STATUS_MARKUP markup = {kMarkupPlain, kMarkupWhite, {}};
  if (!IsOptionMarkup(text)) return markup;
  markup.kind = text[kKindAt] == u'N' ? kMarkupPlain : kMarkupStatus;
  // The length's high digit counts as 0 when it is no digit; a low one that is none is skipped.
  const uint32_t high = HexDigit(text[kStatusLengthAt]).value_or(0);
  const std::optional<uint32_t> low = HexDigit(text[kStatusLengthAt + 1]);
  const uint32_t length = low.has_value() ? high * 16 + *low : high;
  markup.colour = text[kColourLetterAt] == u'R' ? kMarkupRed : kMarkupWhite;
  markup.payload = Payload(text, kStatusHeader, std::min<size_t>(length, kMarkupPayloadLimit));
  return markup;
}

bool HasColourMarkup(std::u16string_view text) {
  return text.size() >= 3 && text[0] == u'[' && text[1] == u':' && text[2] == u'C';
}

bool ParseColourMarkup(std::u16string_view text, COLOUR_MARKUP* markup) {
  if (!HasColourMarkup(text) || text.size() < kColourHeader) return false;
  markup->text_colour = HexField(text, kTextColourAt, kColourDigits);
  markup->fill_colour = HexField(text, kFillColourAt, kColourDigits);
  markup->label = Payload(text, kColourHeader, HexField(text, kColourLengthAt, 2));
  return true;
}

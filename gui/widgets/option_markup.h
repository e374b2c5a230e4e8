// The two conventions by which an option text carries more than its words. Option texts come
// from other drivers, so both parsers read only what the text holds: a text shorter than a
// markup's header is plain text, and a payload ends at the text's end whatever length it states.
//
// Status markup, 13 characters: "[" ":" kind letter, a separator, two hexadecimal digits of the
// payload length, a separator, a colour letter, four characters, "]", then the payload. Kind "N"
// is plain; another letter makes a selector show the payload as a read-only status.
//
// Colour markup, 25 characters: "[" ":" "C", a separator, two hexadecimal digits of the label
// length, a separator, eight of the text colour, a separator, eight of the fill colour, a
// separator, then the label.
#pragma once

#include <cstdint>
#include <string_view>

enum OptionMarkupKind : int32_t {
  kMarkupPlain = 1,
  kMarkupStatus = 2,
};

inline constexpr uint32_t kMarkupRed = 0xFFFF0037;
inline constexpr uint32_t kMarkupWhite = 0xFFFFFFFF;
// The most payload characters the status markup gives.
inline constexpr size_t kMarkupPayloadLimit = 128;

struct STATUS_MARKUP {
  OptionMarkupKind kind;
  uint32_t colour;
  std::u16string_view payload;  // points into the parsed text
};

struct COLOUR_MARKUP {
  uint32_t text_colour;
  uint32_t fill_colour;
  std::u16string_view label;  // points into the parsed text; may be empty
};

// Whether `text` holds the status markup's frame: "[" ":" at its start and "]" at character 12.
bool IsOptionMarkup(std::u16string_view text);
// The status markup of `text`; kind plain when it has none.
STATUS_MARKUP ParseOptionMarkup(std::u16string_view text);
// Whether `text` begins with the colour markup's "[" ":" "C".
bool HasColourMarkup(std::u16string_view text);
// The colours and label of a text with colour markup; a text shorter than the header is none.
bool ParseColourMarkup(std::u16string_view text, COLOUR_MARKUP* markup);

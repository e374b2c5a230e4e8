// Measuring texts in screen cells, the colour escapes that displayed texts may carry, and word
// wrap. A colour escape is ESC [ intensity ; foreground ; background m, any field empty; the
// driver's string package writes ESC [ as the five characters \x1b[ instead.
#pragma once

#include "uefi/base.h"

inline constexpr CHAR16 kEscapeCharacter = 0x1B;
inline constexpr CHAR16 kWideMarker = 0xFFF0;    // HII strings switch to wide glyphs
inline constexpr CHAR16 kNarrowMarker = 0xFFF1;  // and back to narrow ones
// The final 'm' of a colour escape lies at most this many characters after the ESC.
inline constexpr UINTN kMaxEscapeFinalIndex = 10;
inline constexpr UINTN kMaxEscapeCharacters = kMaxEscapeFinalIndex + 1;
// A field that was left empty.
inline constexpr uint8_t kEmptyEscapeField = 255;

// The width of `count` characters of `text` (or all of them for a terminated text) in cells.
UINTN TextCells(const CHAR16* text);
UINTN CharacterCells(CHAR16 character);
// True when the character needs two cells.
bool IsWideGlyph(CHAR16 character);
// How many leading characters fit into `cells` cells.
uint16_t CharsThatFitWidth(const CHAR16* text, UINTN cells);

// 0 when `text` does not start with a colour escape; otherwise the index of its final 'm'. Fields
// beyond the third are ignored; an absent or empty field gives kEmptyEscapeField.
UINTN ParseColourEscape(const CHAR16* text, uint8_t* intensity, uint8_t* foreground,
                        uint8_t* background);
// The attribute that a colour escape at `text` selects, computed from `base`.
uint8_t ApplyColourEscape(uint8_t base, uint8_t intensity, uint8_t foreground, uint8_t background);

// A new pool copy without colour escapes of either form; null for null.
CHAR16* StripEscapeSequences(const CHAR16* text);

// The room CarryColourEscape needs: one sequence and its terminator.
inline constexpr UINTN kEscapeBufferCharacters = 12;
// Leaves the last colour escape of `line` in `escape`, which holds kEscapeBufferCharacters.
void CarryColourEscape(const CHAR16* line, CHAR16* escape);

// A new pool string of the lines of `text` wrapped at `width` cells, each ended by LF; a colour
// set on one line is repeated at the start of the next. Null when out of memory.
CHAR16* WrapText(const CHAR16* text, UINTN width, UINTN* line_count);

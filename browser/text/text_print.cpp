#include "browser/text/text_print.h"

#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_measure.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kMinFrameSize = 2;

void PutCell(UINTN column, UINTN row, CHAR16 character) {
  if (column >= gTextColumns || row >= gTextRows) return;
  gScreenBuffer->characters[CellIndex(column, row)] = character;
}

// The next line of wrapped text: its length, and where the following line starts. Two line
// breaks in a row count as one.
const CHAR16* NextLine(const CHAR16* text, UINTN* length) {
  UINTN i = 0;
  while (text[i] != 0 && text[i] != u'\n' && text[i] != u'\r') ++i;
  *length = i;
  if (text[i] == 0) return &text[i];
  ++i;
  if (text[i] == u'\n' || text[i] == u'\r') ++i;
  return &text[i];
}

}  // namespace

void PrintAt(UINTN column, UINTN row, const CHAR16* text, uint8_t attribute) {
  if (gScreenBuffer == nullptr || text == nullptr || text[0] == 0 || row >= gTextRows) return;
  const UINTN cells = TextCells(text);
  if (cells == 0) return;
  const UINTN limit = ScreenCells();
  UINTN cell = CellIndex(column, row);
  if (attribute != kKeepAttribute) {
    for (UINTN i = cell; i < cell + cells && i < limit; ++i)
      gScreenBuffer->attributes[i] = attribute;
  }
  uint8_t current = attribute;
  for (UINTN i = 0; text[i] != 0 && cell < limit; ++i) {
    const CHAR16 character = text[i];
    if (character == kWideMarker || character == kNarrowMarker) continue;
    uint8_t intensity = 0;
    uint8_t foreground = 0;
    uint8_t background = 0;
    const UINTN final_index = ParseColourEscape(&text[i], &intensity, &foreground, &background);
    if (final_index != 0) {
      current = ApplyColourEscape(attribute, intensity, foreground, background);
      i += final_index;
      continue;
    }
    gScreenBuffer->characters[cell] = character;
    if (current != kKeepAttribute) gScreenBuffer->attributes[cell] = current;
    cell += IsWideGlyph(character) ? 2 : 1;
  }
}

void PrintAligned(UINTN left, UINTN right, UINTN row, TEXT_ALIGNMENT alignment, const CHAR16* text,
                  uint8_t attribute) {
  if (text == nullptr) return;
  const UINTN width = TextCells(text);
  if (width == 0) return;
  const PoolPtr<CHAR16> copy(DuplicateString(text));
  if (copy == nullptr) return;
  UINTN start = left;
  if (alignment == TEXT_ALIGN_RIGHT) {
    if (width < right && right - width >= left) start = right - width;
  } else if (alignment == TEXT_ALIGN_CENTRE) {
    const UINTN span = right > left ? right - left : 0;
    if (width < span) {
      const UINTN centred = left + (span - width) / 2;
      if (centred > left) start = centred;
    } else {
      if (WideLength(copy.get()) > span) copy.get()[span] = 0;
    }
  }
  PrintAt(start, row, copy.get(), attribute);
}

void PrintLinesAt(UINTN column, UINTN row, UINTN width, UINTN max_lines, const CHAR16* text,
                  uint8_t attribute) {
  UINTN count = 0;
  const PoolPtr<CHAR16> wrapped(WrapText(text, width, &count));
  if (wrapped == nullptr) return;
  const UINTN lines = count < max_lines ? count : max_lines;
  const CHAR16* rest = wrapped.get();
  for (UINTN i = 0; i < lines && *rest != 0; ++i) {
    UINTN length = 0;
    const CHAR16* next = NextLine(rest, &length);
    const PoolPtr<CHAR16> line = AllocateZeroedPool<CHAR16>((length + 1) * sizeof(CHAR16));
    if (line == nullptr) return;
    for (UINTN j = 0; j < length; ++j) line.get()[j] = rest[j];
    PrintAt(column, row + i, line.get(), attribute);
    rest = next;
  }
}

void PutCharAt(CHAR16 character, UINTN cell) {
  if (gScreenBuffer == nullptr || cell >= ScreenCells()) return;
  gScreenBuffer->characters[cell] = character;
  gScreenBuffer->attributes[cell] = kHighlightAttribute;
}

void FillArea(UINTN column, UINTN row, UINTN width, UINTN height, uint8_t attribute) {
  if (gScreenBuffer == nullptr || column >= gTextColumns || gTextRows == 0) return;
  UINTN bottom = row + height;
  if (bottom > gTextRows - 1) bottom = gTextRows - 1;
  if (column + width >= gTextColumns) width = gTextColumns - column - 1;
  for (UINTN r = row; r < bottom; ++r) {
    const UINTN start = CellIndex(column, r);
    // A wide glyph just left of the area would lose its right half.
    if (column != 0 && gScreenShadow != nullptr &&
        IsWideGlyph(gScreenShadow->characters[start - 1])) {
      gScreenBuffer->characters[start - 1] = u' ';
    }
    for (UINTN c = 0; c < width; ++c) {
      gScreenBuffer->characters[start + c] = u' ';
      gScreenBuffer->attributes[start + c] = attribute;
    }
  }
}

void DrawBox(UINTN column, UINTN row, UINTN width, UINTN height) {
  if (gScreenBuffer == nullptr || width < kMinFrameSize || height == 0) return;
  const UINTN right = column + width - 1;
  const UINTN bottom = row + height - 1;
  for (UINTN r = row + 1; r < bottom; ++r) {
    PutCell(column, r, BOXDRAW_VERTICAL);
    PutCell(right, r, BOXDRAW_VERTICAL);
  }
  for (const UINTN r : {row, bottom}) {
    for (UINTN c = column + 1; c < right; ++c) PutCell(c, r, BOXDRAW_HORIZONTAL);
  }
  PutCell(column, row, BOXDRAW_DOWN_RIGHT);
  PutCell(right, row, BOXDRAW_DOWN_LEFT);
  PutCell(column, bottom, BOXDRAW_UP_RIGHT);
  PutCell(right, bottom, BOXDRAW_UP_LEFT);
}

void DrawFilledBox(UINTN column, UINTN row, UINTN width, UINTN height, uint8_t attribute,
                   bool frame, bool shadow) {
  if (shadow) FillArea(column + 2, row + 1, width, height, kShadowAttribute);
  FillArea(column, row, width, height, attribute);
  if (frame && width != 0) DrawBox(column, row, width, height);
}

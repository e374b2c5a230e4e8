#include "browser/text/screen_buffer.h"

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/text/text_measure.h"
#include "uefi/graphics_output.h"
#include "uefi/simple_text.h"

SCREEN_BUFFER* gScreenBuffer = nullptr;
SCREEN_BUFFER* gScreenShadow = nullptr;
UINTN gTextRows = kMaxScreenRows;
UINTN gTextColumns = kMaxScreenColumns;
UINTN gDirtyFirstRow = kNoDirtyRow;
UINTN gDirtyLastRow = kNoDirtyRow;

namespace {

// Long runs whose head or tail is unchanged are trimmed only beyond this many cells: sending a
// few extra characters costs less than moving the cursor.
constexpr UINTN kShortRunCells = 10;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console() {
  return gSystemTable != nullptr ? gSystemTable->con_out : nullptr;
}

bool CellChanged(UINTN cell) {
  return gScreenBuffer->attributes[cell] != gScreenShadow->attributes[cell] ||
         gScreenBuffer->characters[cell] != gScreenShadow->characters[cell];
}

// The cells one character of the image takes: two for a wide glyph, else one.
UINTN GlyphCells(UINTN cell) { return IsWideGlyph(gScreenBuffer->characters[cell]) ? 2 : 1; }

// Writes the runs of one row, tracking where the console's cursor stands so that it is moved
// only when a write would not continue where the last one stopped.
class RowWriter {
 public:
  RowWriter(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console, CHAR16* line)
      : console_(console), line_(line) {}

  void WriteRow(UINTN row) {
    const UINTN start = CellIndex(0, row);
    // The bottom-right cell is never written: the console would scroll.
    UINTN end = start + gTextColumns;
    if (end > ScreenCells() - 1) end = ScreenCells() - 1;
    if (std::memcmp(&gScreenBuffer->attributes[start], &gScreenShadow->attributes[start],
                    gTextColumns) == 0 &&
        std::memcmp(&gScreenBuffer->characters[start], &gScreenShadow->characters[start],
                    gTextColumns * sizeof(CHAR16)) == 0) {
      return;
    }
    console_->enable_cursor(console_, false);
    console_->set_cursor_position(console_, 0, row);
    cursor_ = start;
    UINTN cell = start;
    while (cell < end) cell = WriteRun(cell, end, row);
  }

 private:
  // Writes the run of equal attribute from `first`; returns the cell after the run.
  UINTN WriteRun(UINTN first, UINTN end, UINTN row) {
    const uint8_t attribute = gScreenBuffer->attributes[first];
    UINTN after = first;
    while (after < end && gScreenBuffer->attributes[after] == attribute) after += GlyphCells(after);
    if (after > end) after = end;
    UINTN from = first;
    UINTN to = after;
    if (to - from > kShortRunCells && !AttributesChanged(from, to)) {
      UINTN first_change = from;
      while (first_change < to && !GlyphChanged(first_change)) {
        first_change += GlyphCells(first_change);
      }
      if (first_change >= to) return after;                           // nothing of it changed
      if (first_change - from > kShortRunCells) return first_change;  // a new run from there
      UINTN last_change_end = first_change;
      for (UINTN cell = first_change; cell < to; cell += GlyphCells(cell)) {
        if (GlyphChanged(cell)) last_change_end = cell + GlyphCells(cell);
      }
      if (to - last_change_end > kShortRunCells) {
        // A narrow change followed by a wide glyph takes the wide glyph along.
        if (last_change_end < to && GlyphCells(last_change_end) == 2 &&
            GlyphCells(last_change_end - 1) == 1) {
          last_change_end += 2;
        }
        to = last_change_end < to ? last_change_end : to;
      }
    }
    Write(from, to, row, attribute);
    return after;
  }

  bool AttributesChanged(UINTN from, UINTN to) const {
    return std::memcmp(&gScreenBuffer->attributes[from], &gScreenShadow->attributes[from],
                       to - from) != 0;
  }
  static bool GlyphChanged(UINTN cell) {
    return CellChanged(cell) || (GlyphCells(cell) == 2 && CellChanged(cell + 1));
  }

  void Write(UINTN from, UINTN to, UINTN row, uint8_t attribute) {
    UINTN length = 0;
    for (UINTN cell = from; cell < to; cell += GlyphCells(cell)) {
      line_[length++] = gScreenBuffer->characters[cell];
    }
    line_[length] = 0;
    if (length == 0) return;
    if (attribute != attribute_set_) {
      console_->set_attribute(console_, attribute);
      attribute_set_ = attribute;
    }
    if (from != cursor_ || from == 0) {
      console_->set_cursor_position(console_, from - CellIndex(0, row), row);
    }
    console_->output_string(console_, line_);
    cursor_ = to;
  }

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console_;
  CHAR16* line_;
  UINTN cursor_ = ~UINTN{0};
  UINTN attribute_set_ = ~UINTN{0};
};

}  // namespace

EFI_STATUS InitScreenBuffers() {
  FreeScreenBuffers();
  gScreenShadow = static_cast<SCREEN_BUFFER*>(AllocZeroedBuffer(sizeof(SCREEN_BUFFER)));
  if (gScreenShadow == nullptr) return EFI_OUT_OF_RESOURCES;
  gScreenBuffer = static_cast<SCREEN_BUFFER*>(AllocatePoolBuffer(sizeof(SCREEN_BUFFER)));
  if (gScreenBuffer == nullptr) {
    FreeAndNull(&gScreenShadow);
    return EFI_OUT_OF_RESOURCES;
  }
  ClearScreenBuffer();
  return EFI_SUCCESS;
}

void FreeScreenBuffers() {
  FreeAndNull(&gScreenBuffer);
  FreeAndNull(&gScreenShadow);
  gDirtyFirstRow = kNoDirtyRow;
  gDirtyLastRow = kNoDirtyRow;
}

void ClearScreenBuffer() {
  if (gScreenBuffer == nullptr) return;
  gScreenBuffer->signature = kActiveScreenSignature;
  std::memset(gScreenBuffer->attributes, kDefaultTextAttribute, kMaxScreenCells);
  for (CHAR16& character : gScreenBuffer->characters) character = u' ';
}

void ClearTextScreen() {
  ClearScreenBuffer();
  if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = Console()) {
    console->enable_cursor(console, false);
    console->set_attribute(console, kDefaultTextAttribute);
    console->clear_screen(console);
  }
  MarkDirtyRows(0, gTextRows - 1);
}

SCREEN_BUFFER* SaveScreenBuffer() {
  if (gScreenBuffer == nullptr) return nullptr;
  auto* saved = static_cast<SCREEN_BUFFER*>(AllocatePoolBuffer(sizeof(SCREEN_BUFFER)));
  if (saved == nullptr) return nullptr;
  std::memcpy(saved, gScreenBuffer, sizeof(SCREEN_BUFFER));
  saved->signature = kSavedScreenSignature;
  return saved;
}

void RestoreScreenBuffer(SCREEN_BUFFER* saved) {
  if (saved == nullptr || saved->signature != kSavedScreenSignature) return;
  if (gScreenBuffer != nullptr && gScreenShadow != nullptr) {
    std::memset(gScreenShadow, 0, sizeof(SCREEN_BUFFER));
    std::memcpy(gScreenBuffer, saved, sizeof(SCREEN_BUFFER));
    gScreenBuffer->signature = kActiveScreenSignature;
    MarkDirtyRows(0, gTextRows - 1);
    FlushScreenBuffer();
  }
  FreePoolBuffer(saved);
}

void MarkDirtyRows(UINTN first, UINTN last) {
  if (gDirtyFirstRow == kNoDirtyRow || first < gDirtyFirstRow) gDirtyFirstRow = first;
  if (gDirtyLastRow == kNoDirtyRow || last > gDirtyLastRow) gDirtyLastRow = last;
}

void FlushScreenBuffer() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = Console();
  if (gDirtyFirstRow == kNoDirtyRow || gDirtyLastRow == kNoDirtyRow || console == nullptr ||
      gScreenBuffer == nullptr || gScreenShadow == nullptr) {
    return;
  }
  UINTN first = gDirtyFirstRow < gDirtyLastRow ? gDirtyFirstRow : gDirtyLastRow;
  UINTN last = gDirtyFirstRow < gDirtyLastRow ? gDirtyLastRow : gDirtyFirstRow;
  if (first >= gTextRows || ScreenCells() == 0) return;
  if (last > gTextRows - 1) last = gTextRows - 1;

  const PoolPtr<CHAR16> line = AllocatePool<CHAR16>((gTextColumns + 1) * sizeof(CHAR16));
  if (line == nullptr) {
    // The range stays marked and the shadow as it was, so the next flush tries again.
    FlushRowsCellByCell(first, last);
    return;
  }
  RowWriter writer(console, line.get());
  for (UINTN row = first; row <= last; ++row) writer.WriteRow(row);

  const UINTN start = CellIndex(0, first);
  const UINTN cells = (last - first + 1) * gTextColumns;
  std::memcpy(&gScreenShadow->attributes[start], &gScreenBuffer->attributes[start], cells);
  std::memcpy(&gScreenShadow->characters[start], &gScreenBuffer->characters[start],
              cells * sizeof(CHAR16));
  gDirtyFirstRow = kNoDirtyRow;
  gDirtyLastRow = kNoDirtyRow;
}

void FlushRowsCellByCell(UINTN first, UINTN last) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = Console();
  if (console == nullptr || gScreenBuffer == nullptr || first > last || first >= gTextRows) return;
  if (last > gTextRows - 1) last = gTextRows - 1;
  console->set_cursor_position(console, 0, first);
  UINTN end = CellIndex(0, last + 1);
  if (end > ScreenCells() - 1) end = ScreenCells() - 1;  // never the bottom-right cell
  UINTN attribute_set = ~UINTN{0};
  for (UINTN cell = CellIndex(0, first); cell < end; cell += GlyphCells(cell)) {
    if (gScreenBuffer->attributes[cell] != attribute_set) {
      attribute_set = gScreenBuffer->attributes[cell];
      console->set_attribute(console, attribute_set);
    }
    const CHAR16 one[] = {gScreenBuffer->characters[cell], 0};
    console->output_string(console, one);
  }
}

EFI_STATUS SelectConsoleMode() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = Console();
  if (console == nullptr) return EFI_SUCCESS;
  console->reset(console, false);
  const UINTN max_mode = console->mode != nullptr ? static_cast<UINTN>(console->mode->max_mode) : 0;
  UINTN chosen = max_mode;
  for (UINTN mode = 0; mode < max_mode; ++mode) {
    UINTN columns = 0;
    UINTN rows = 0;
    if (!EFI_ERROR(console->query_mode(console, mode, &columns, &rows)) &&
        columns == gTextColumns && rows == gTextRows) {
      chosen = mode;
      break;
    }
  }
  if (!EFI_ERROR(console->set_mode(console, chosen))) return EFI_SUCCESS;
  gTextRows = kFallbackScreenRows;
  gTextColumns = kFallbackScreenColumns;
  return console->set_mode(console, 0);
}

void ClearGraphicsScreen() {
  if (gBootServices == nullptr) return;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&graphics))) ||
      graphics == nullptr || graphics->mode == nullptr || graphics->mode->info == nullptr) {
    return;
  }
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black = {};
  graphics->blt(graphics, &black, EfiBltVideoFill, 0, 0, 0, 0,
                graphics->mode->info->horizontal_resolution,
                graphics->mode->info->vertical_resolution, 0);
}

void SetTextGeometry(UINTN rows, UINTN columns) {
  gTextRows = rows;
  gTextColumns = columns;
}

#include "post/flow/post_message_window.h"

#include <algorithm>

#include "browser/lib/pool.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_print.h"

POST_MESSAGE_WINDOW gPostMessageWindow = {
    .top_row = 0,
    .bottom_row = kMaxScreenRows,
    .right_limit = kMaxScreenColumns,
    .cursor_row = 0,
    .cursor_column = 0,
    .placed = false,
};
uint8_t gPostTextAttribute = kKeepAttribute;

namespace {

constexpr CHAR16 kBlank = u' ';

POST_MESSAGE_WINDOW& Window() { return gPostMessageWindow; }

UINTN LastScreenRow() { return gTextRows == 0 ? 0 : gTextRows - 1; }

// The window's rows and width never reach past the screen.
void ClampWindowToScreen() {
  POST_MESSAGE_WINDOW& window = Window();
  window.bottom_row = std::min(window.bottom_row, LastScreenRow());
  window.right_limit = std::min(window.right_limit, gTextColumns);
  window.top_row = std::min(window.top_row, window.bottom_row);
}

void CopyRow(UINTN to_row, UINTN from_row, UINTN columns) {
  std::copy_n(&gScreenBuffer->attributes[CellIndex(0, from_row)], columns,
              &gScreenBuffer->attributes[CellIndex(0, to_row)]);
  std::copy_n(&gScreenBuffer->characters[CellIndex(0, from_row)], columns,
              &gScreenBuffer->characters[CellIndex(0, to_row)]);
}

void BlankRow(UINTN row, UINTN columns, const uint8_t* attribute) {
  for (UINTN column = 0; column < columns; ++column) {
    gScreenBuffer->characters[CellIndex(column, row)] = kBlank;
    if (attribute != nullptr) gScreenBuffer->attributes[CellIndex(column, row)] = *attribute;
  }
}

void FlushRows(UINTN first, UINTN last) {
  MarkDirtyRows(first, std::min(last, LastScreenRow()));
  FlushScreenBuffer();
}

// Prints `length` characters of `text` at (column, row) in the message attribute.
void PrintSegment(const CHAR16* text, UINTN length, UINTN column, UINTN row) {
  PoolPtr<CHAR16> segment = AllocatePool<CHAR16>((length + 1) * sizeof(CHAR16));
  if (segment == nullptr) return;
  std::copy_n(text, length, segment.get());
  segment.get()[length] = 0;
  PrintAt(column, row, segment.get(), gPostTextAttribute);
}

}  // namespace

void SetPostMessageLimits(UINTN rows, UINTN columns) {
  Window().bottom_row = rows;
  Window().right_limit = columns;
  if (Window().placed) ClampWindowToScreen();
}

void ScrollPostMessageWindow() {
  if (gScreenBuffer == nullptr) return;
  ClampWindowToScreen();
  const POST_MESSAGE_WINDOW& window = Window();
  if (window.top_row >= window.bottom_row) return;
  // Each row takes the one below it, from the top down, so no row is read after it was written.
  for (UINTN row = window.top_row; row < window.bottom_row; ++row) {
    CopyRow(row, row + 1, window.right_limit);
  }
  BlankRow(window.bottom_row, window.right_limit, nullptr);
}

EFI_STATUS WritePostMessage(const CHAR16* text, bool new_line) {
  if (text == nullptr || gScreenBuffer == nullptr || gTextRows == 0) return EFI_SUCCESS;
  POST_MESSAGE_WINDOW& window = Window();
  if (window.placed) ClampWindowToScreen();
  if (new_line && window.cursor_row > window.bottom_row) {
    ScrollPostMessageWindow();
    window.cursor_row = window.bottom_row;
    window.cursor_column = 0;
  }
  const UINTN width = new_line ? window.right_limit : gTextColumns;
  UINTN start_column = std::min(window.cursor_column, width);
  UINTN line_offset = 0;
  const CHAR16* segment = text;
  while (*segment != 0) {
    UINTN length = 0;
    while (segment[length] != 0 && segment[length] != u'\r' && segment[length] != u'\n') ++length;
    const UINTN fits = CharsThatFitWidth(segment, width - start_column);
    const bool cut = length > fits;
    // A line that holds nothing at all still takes one character, so the text always advances.
    if (cut) length = fits == 0 && start_column == 0 ? 1 : fits;
    if (new_line && window.cursor_row + line_offset >= gTextRows) {
      ScrollPostMessageWindow();
      window.cursor_row = gTextRows > line_offset ? gTextRows - line_offset - 1 : 0;
    }
    const UINTN row = std::min(window.cursor_row + line_offset, LastScreenRow());
    if (length > 0) PrintSegment(segment, length, start_column, row);
    window.cursor_column = start_column + length;
    segment += length;
    if (cut) {
      window.cursor_column = start_column = 0;
      ++line_offset;
    } else if (*segment == u'\r' || *segment == u'\n') {
      window.cursor_column = start_column = 0;
      if (segment[0] == u'\r' && segment[1] == u'\n') {
        segment += 2;
        ++line_offset;
      } else {
        if (*segment == u'\n') ++line_offset;
        ++segment;
      }
    }
  }
  if (window.placed) FlushRows(window.top_row, window.cursor_row + line_offset);
  if (new_line) {
    window.cursor_column = 0;
    window.cursor_row = std::min(window.cursor_row + line_offset + 1, gTextRows);
  } else {
    if (gTextColumns != 0 && window.cursor_column > gTextColumns) {
      window.cursor_column %= gTextColumns;
    }
    window.cursor_row += line_offset;
    if (window.cursor_row > window.bottom_row) {
      ScrollPostMessageWindow();
      window.cursor_row = window.bottom_row;
    }
  }
  return EFI_SUCCESS;
}

void PlacePostMessageWindow(UINTN first_row) {
  if (gScreenBuffer == nullptr) return;
  POST_MESSAGE_WINDOW& window = Window();
  first_row = std::min(first_row, LastScreenRow());
  if (!window.placed) {
    window.cursor_row = std::min(window.cursor_row, gTextRows);
    window.top_row = std::min(window.top_row, window.cursor_row);
    // The oldest lines give way when the written ones do not fit below the first row.
    const UINTN room = gTextRows - first_row;
    if (window.cursor_row - window.top_row > room) window.top_row = window.cursor_row - room;
    const UINTN lines = window.cursor_row - window.top_row;
    if (first_row != window.top_row && lines > 0) {
      const uint8_t blank_attribute = kDefaultTextAttribute;
      const UINTN columns = gTextColumns;
      if (first_row > window.top_row) {
        // Moving down: from the last line backwards, so that no line is overwritten unread.
        for (UINTN line = lines; line-- > 0;) {
          CopyRow(first_row + line, window.top_row + line, columns);
        }
        for (UINTN row = window.top_row; row < std::min(first_row, window.top_row + lines); ++row) {
          BlankRow(row, columns, &blank_attribute);
        }
      } else {
        // Moving up: from the first line forwards, for the same reason.
        for (UINTN line = 0; line < lines; ++line) {
          CopyRow(first_row + line, window.top_row + line, columns);
        }
        for (UINTN row = std::max(first_row + lines, window.top_row); row < window.top_row + lines;
             ++row) {
          BlankRow(row, columns, &blank_attribute);
        }
      }
    }
    window.cursor_row = first_row + lines;
    window.top_row = first_row;
    ClampWindowToScreen();
  }
  window.placed = true;
  if (window.cursor_row > window.top_row) FlushRows(window.top_row, window.cursor_row - 1);
}

void ShrinkPostMessageColumns(UINTN new_columns) {
  if (gScreenBuffer == nullptr || new_columns >= gTextColumns) return;
  const UINTN old_columns = gTextColumns;
  const UINTN rows = std::min(Window().cursor_row, gTextRows);
  // The new rows are shorter, so every row moves towards the start: forwards is the safe order.
  for (UINTN row = 0; row < rows; ++row) {
    std::copy_n(&gScreenBuffer->attributes[row * old_columns], new_columns,
                &gScreenBuffer->attributes[row * new_columns]);
    std::copy_n(&gScreenBuffer->characters[row * old_columns], new_columns,
                &gScreenBuffer->characters[row * new_columns]);
  }
  const UINTN first = rows * new_columns;
  const UINTN count = std::min(rows * (old_columns - new_columns), kMaxScreenCells - first);
  std::fill_n(&gScreenBuffer->characters[first], count, kBlank);
}

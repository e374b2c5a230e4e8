#include "browser/text/box_control.h"

#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_measure.h"
#include "browser/text/text_opcodes.h"
#include "browser/text/text_print.h"

namespace {

// Narrower screens lose this many columns around an oversized box.
constexpr UINTN kOversizeMargin = 10;
// Rows kept free under the box for its shadow and over it for a boxed title.
constexpr UINTN kVerticalMargin = 2;
constexpr UINTN kTitleBoxRows = 2;
constexpr CHAR16 kEllipsis[] = u"...";
constexpr UINTN kEllipsisLength = 3;
constexpr UINTN kBoxedLegendInset = 2;

BOX_CONTROL* AsBox(OBJECT_BASE* object) { return reinterpret_cast<BOX_CONTROL*>(object); }

uint8_t BoxAttribute(const BOX_CONTROL* box) {
  return static_cast<uint8_t>(box->control.foreground | box->control.background);
}

// Keeps the box on the screen and centres it.
void PlaceBox(BOX_CONTROL* box) {
  CONTROL_BASE& control = box->control;
  if (control.width > gTextColumns)
    control.width = static_cast<uint16_t>(gTextColumns - kOversizeMargin);
  if (control.height + kVerticalMargin > gTextRows) {
    control.height = static_cast<uint16_t>(gTextRows - kVerticalMargin);
  }
  control.row = static_cast<uint16_t>((gTextRows - control.height) / 2);
  control.column = static_cast<uint16_t>((gTextColumns - control.width) / 2);
}

// The next line of `text`: its length and the start of the following one.
const CHAR16* NextLine(const CHAR16* text, UINTN* length) {
  UINTN i = 0;
  while (text[i] != 0 && text[i] != u'\n' && text[i] != u'\r') ++i;
  *length = i;
  if (text[i] == u'\r' && text[i + 1] == u'\n') return &text[i + 2];
  return text[i] == 0 ? &text[i] : &text[i + 1];
}

CHAR16* CopyLine(const CHAR16* text, UINTN length) {
  auto* line = static_cast<CHAR16*>(AllocZeroedBuffer((length + 1) * sizeof(CHAR16)));
  if (line == nullptr) return nullptr;
  for (UINTN i = 0; i < length; ++i) line[i] = text[i];
  return line;
}

void DrawBoxedTitleStyle(BOX_CONTROL* box) {
  CONTROL_BASE& control = box->control;
  UINTN legend_lines = 0;
  if (box->legend != nullptr) WidestLine(box->legend, &legend_lines);
  const UINTN title_rows = box->title != nullptr ? kTitleBoxRows : 0;
  const UINTN legend_rows = box->legend != nullptr ? legend_lines + 1 : 0;
  if (control.row < title_rows) control.row = static_cast<uint16_t>(title_rows);
  const UINTN top = control.row - title_rows;
  FillArea(control.column, top, control.width, title_rows + control.height + legend_rows,
           BoxAttribute(box));
  if (box->title != nullptr) DrawBox(control.column, top, control.width, 3);
  if (box->legend != nullptr) {
    DrawBox(control.column, control.row + control.height - 1, control.width, legend_rows + 1);
  }
  DrawBox(control.column, top, control.width, title_rows + control.height + legend_rows);
  if (box->title != nullptr) PrintBoxTitle(box, box->title, control.row - 1);
  if (box->legend == nullptr) return;
  const CHAR16* rest = box->legend;
  for (UINTN i = 0; i < legend_lines && *rest != 0; ++i) {
    UINTN length = 0;
    const CHAR16* next = NextLine(rest, &length);
    const PoolPtr<CHAR16> line(CopyLine(rest, length));
    const PoolPtr<CHAR16> shown(
        ClipWithEllipsis(line.get(), control.width - kBoxedLegendInset, control.width - 5));
    PrintAt(control.column + kBoxedLegendInset, control.row + control.height + i, shown.get(),
            kKeepAttribute);
    rest = next;
  }
}

}  // namespace

const CONTROL_METHODS gBoxControlMethods = {
    {BoxCreate, BoxDestroy, BoxInitialize, BoxDraw, ObjectRefuseAction, ObjectSetCallback},
    [](OBJECT_BASE*, bool) -> EFI_STATUS { return EFI_SUCCESS; },
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    ControlNoHeight,
};

EFI_STATUS BoxCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(BOX_CONTROL), ControlCreate, &gBoxControlMethods);
}

EFI_STATUS BoxDestroy(OBJECT_BASE* object, bool free) {
  ControlDestroy(object, false);
  if (!free) return EFI_SUCCESS;
  BOX_CONTROL* box = AsBox(object);
  FreeAndNull(&box->title);
  FreeAndNull(&box->legend);
  FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS BoxInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  const EFI_STATUS status = ControlInitialize(object, record);
  if (EFI_ERROR(status)) return status;
  AsBox(object)->initialised = 1;
  return EFI_SUCCESS;
}

EFI_STATUS BoxDraw(OBJECT_BASE* object) {
  BOX_CONTROL* box = AsBox(object);
  PlaceBox(box);
  const CONTROL_BASE& control = box->control;
  if (box->boxed_title != 0) {
    DrawBoxedTitleStyle(box);
  } else {
    DrawFilledBox(control.column, control.row, control.width, control.height, BoxAttribute(box),
                  box->frame != 0, true);
    if (box->title != nullptr) PrintBoxTitle(box, box->title, control.row);
  }
  return ObjectSucceed(object);
}

void PrintBoxTitle(BOX_CONTROL* box, const CHAR16* text, UINTN row) {
  if (text == nullptr) return;
  const CONTROL_BASE& control = box->control;
  const uint8_t kind = OpcodeKind(RecordOpcode(&control));
  PoolPtr<CHAR16> stripped;
  if ((control.record.control_type & kControlTypeMask) == kControlOneOf ||
      kind == kIfrStringOpcode || kind == kIfrReferenceOpcode) {
    stripped.reset(StripEscapeSequences(text));
    if (stripped == nullptr) return;
    text = stripped.get();
  }
  if (kind == kIfrPasswordOpcode || kind == kIfrStringOpcode) {
    const UINTN width = control.width != 0 ? control.width : 1;
    const UINTN lines = (WideLength(text) + width - 1) / width;
    PrintLinesAt(control.column + 2, row, control.width > 3 ? control.width - 3 : 1, lines, text,
                 kKeepAttribute);
    return;
  }
  PoolPtr<CHAR16> cut;
  if (TextCells(text) > control.width) {
    cut.reset(DuplicateString(text));
    if (cut == nullptr) return;
    UINTN keep = CharsThatFitWidth(text, control.width);
    keep = keep > 4 ? keep - 4 : 0;
    cut.get()[keep] = 0;
    for (UINTN i = keep > kEllipsisLength ? keep - kEllipsisLength : 0; i < keep; ++i) {
      cut.get()[i] = u'.';
    }
    text = cut.get();
  }
  const UINTN capacity = WideLength(text) + 3;
  const PoolPtr<CHAR16> framed = AllocateZeroedPool<CHAR16>(capacity * sizeof(CHAR16));
  if (framed == nullptr) return;
  SPrintWide(framed.get(), capacity, u" %s ", text);
  PrintAligned(0, gTextColumns, row, TEXT_ALIGN_CENTRE, framed.get(), kKeepAttribute);
}

CHAR16* ClipWithEllipsis(const CHAR16* text, UINTN limit, UINTN cells) {
  if (text == nullptr) return nullptr;
  if (TextCells(text) <= limit) return DuplicateString(text);
  const UINTN keep = CharsThatFitWidth(text, cells);
  const UINTN capacity = keep + kEllipsisLength + 1;
  auto* clipped = static_cast<CHAR16*>(AllocZeroedBuffer(capacity * sizeof(CHAR16)));
  if (clipped == nullptr) return nullptr;
  for (UINTN i = 0; i < keep; ++i) clipped[i] = text[i];
  AppendString(clipped, capacity, kEllipsis);
  return clipped;
}

UINTN WidestLine(const CHAR16* text, UINTN* lines) {
  UINTN widest = 0;
  UINTN count = 0;
  for (const CHAR16* rest = text; rest != nullptr && *rest != 0; ++count) {
    UINTN length = 0;
    const CHAR16* next = NextLine(rest, &length);
    const PoolPtr<CHAR16> line(CopyLine(rest, length));
    const UINTN cells = TextCells(line.get());
    if (cells > widest) widest = cells;
    rest = next;
  }
  if (lines != nullptr) *lines = count;
  return widest;
}

/*
 * Text passes through three stages: escapes are stripped and each remaining character gets a
 * colour and an advance, those advances are summed to break lines, and the lines are painted with
 * shadow, glow and caret. SetText runs the first two stages and may resize the view, and Draw
 * breaks the lines again before painting. The shown characters, colours and advances are parallel
 * arrays sharing one index, which the line table and the caret use too. Style setters only store a
 * value and request a repaint, so the advances and lines can lag behind the style until the next
 * Draw.
 */
#include "gui/framework/text_element.h"

#include <algorithm>

#include "gui/framework/font_table.h"
#include "gui/framework/view.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFontMetrics.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/private/SkFixed.h"

const char16_t CTextElement::kClassInfo[] = u"CTextElement";

namespace {

constexpr char16_t kEscape = 0x1B;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kLastWhiteSpace = 32;
// A space is both white space and printable: it allows a line break, yet it is measured and drawn.
// The characters below it take no width and are skipped when drawing.
constexpr char16_t kFirstPrintable = 32;
// The package spells ESC "[" out as these five characters.
constexpr char16_t kSpelledEscape[] = u"\\x1b[";
constexpr size_t kSpelledEscapeLength = 5;
// An escape longer than this is taken as text.
constexpr size_t kMaxEscapeLength = 16;
// Fields count from 0, so in ESC "[1;31m" the 1 is field 0 and the 31 is the colour code.
constexpr int kForegroundField = 1;

constexpr uint32_t kFirstColourCode = 30;
// ARGB values indexed by code minus 30: code 31 picks 0xFFFF0037 and code 45 the last entry.
constexpr uint32_t kEscapeColours[] = {
    0xFF000000, 0xFFFF0037, 0xFF178918, 0xFFFFF100, 0xFF5BEBE5, 0xFFF421CC, 0xFF08E0E0, 0xFF9E9E9E,
    0xFF101010, 0xFF1010FF, 0xFF10FF10, 0xFF10FFFF, 0xFFFF1010, 0xFFFF10F0, 0xFFFFFF10, 0xFFFFFFFF};
constexpr uint32_t kEscapeColourCount = sizeof(kEscapeColours) / sizeof(kEscapeColours[0]);
// Colour "none": the element's own.
constexpr uint32_t kElementColour = 0;

// Skia turns a blur radius into a sigma this way.
constexpr float kSigmaPerRadius = 0.57735f;
constexpr float kSigmaBias = 0.5f;
constexpr int32_t kShadowInset = 2;
constexpr int kFixedShift = 16;

// NUL is left out, while the line feed counts as white space, which the line breaker has to allow
// for.
bool IsWhiteSpace(char16_t c) { return c >= 1 && c <= kLastWhiteSpace; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A radius of 2 gives 0.57735 * 2 + 0.5, about 1.65. A zero or negative radius gives 0 without the
// bias, for which Skia makes no blur filter.
float BlurSigma(float radius) { return radius > 0 ? kSigmaPerRadius * radius + kSigmaBias : 0; }

// The length of an escape at `text` (0 when there is none) and the colour it selects.
size_t ParseEscape(const char16_t* text, uint32_t length, uint32_t* colour, bool* changes) {
  size_t start = 0;
  if (length >= 2 && text[0] == kEscape && text[1] == u'[') {
    start = 2;
  } else if (length >= kSpelledEscapeLength &&
             std::equal(kSpelledEscape, kSpelledEscape + kSpelledEscapeLength, text)) {
    start = kSpelledEscapeLength;
  } else {
    return 0;
  }
  int field = 0;
  uint32_t value = 0;
  bool has_value = false;
  *changes = false;
  // The closing "m" has to come within kMaxEscapeLength characters after the "[", otherwise the
  // sequence is refused as a whole.
  for (size_t i = start; i < length && i < start + kMaxEscapeLength; ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      value = value * 10 + static_cast<uint32_t>(c - u'0');
      has_value = true;
      continue;
    }
    // One foreign character refuses the sequence. The caller then ignores the outputs, even a
    // colour already written, and shows the characters as text.
    if (c != u';' && c != u'm') return 0;
    // An empty second field, or an escape with a single field such as ESC "[31m", changes no
    // colour but is still consumed. Code 29 becomes index 0xFFFFFFFF, fails the range test and
    // falls back to entry 0.
    if (field == kForegroundField && has_value) {
      const uint32_t index = value - kFirstColourCode;  // wraps for codes below the table
      *colour = kEscapeColours[index < kEscapeColourCount ? index : 0];
      *changes = true;
    }
    if (c == u'm') return i + 1;
    ++field;
    value = 0;
    has_value = false;
  }
  return 0;
}

}  // namespace

CTextElement::CTextElement(CView* parent) : CElement(parent) {
  SetClassInfo(kClassInfo);
  GetView()->SetHasDrawing(true);  // a text view draws even without a background
}

// A size of zero or less falls back to the default, as in GetLineHeight; the two must agree or the
// glyphs would not match the height of their lines.
SkFont CTextElement::MakeFont() const {
  SkFont font(GetTypefaceForFont(typeface_), text_size_ > 0 ? text_size_ : kDefaultTextSize);
  font.setEdging(SkFont::Edging::kAntiAlias);
  return font;
}

// Rebuilds shown_, colours_ and advances_ together but leaves lines_ alone. The old line table may
// index past the new text, so a caller has to clear it or run BreakLines before the lines are
// used.
void CTextElement::ParseShownText(const char16_t* text, uint32_t length) {
  shown_.clear();
  colours_.clear();
  uint32_t colour = kElementColour;
  for (uint32_t i = 0; i < length;) {
    bool changes = false;
    // A scratch copy, so that a refused escape cannot alter the current colour.
    uint32_t selected = colour;
    const size_t escape = ParseEscape(text + i, length - i, &selected, &changes);
    if (escape != 0) {
      if (changes) colour = selected;
      i += static_cast<uint32_t>(escape);
      continue;
    }
    shown_.push_back(text[i]);
    colours_.push_back(colour);
    ++i;
  }
  // Advances in 16.16, measured once per text: a surrogate pair's width sits on its first half.
  advances_.assign(shown_.size(), 0);
  if (shown_.empty()) return;
  const SkFont font = MakeFont();
  // 0 marks a position without a width of its own: a control character or a low surrogate. Keeping
  // these places makes the glyph and width arrays line up with shown_.
  std::vector<SkUnichar> code_points(shown_.size(), 0);
  for (size_t i = 0; i < shown_.size(); ++i) {
    const char16_t c = shown_[i];
    if (IsHighSurrogate(c) && i + 1 < shown_.size() && IsLowSurrogate(shown_[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code_points[i] = 0x10000 + ((c - 0xD800) << 10) + (shown_[i + 1] - 0xDC00);
    } else if (!IsLowSurrogate(c) && c >= kFirstPrintable) {
      code_points[i] = c;
    }
  }
  std::vector<SkGlyphID> glyphs(shown_.size());
  font.unicharsToGlyphs(code_points.data(), static_cast<int>(code_points.size()), glyphs.data());
  std::vector<SkScalar> widths(shown_.size());
  font.getWidths(glyphs.data(), static_cast<int>(glyphs.size()), widths.data());
  for (size_t i = 0; i < shown_.size(); ++i) {
    // A code point of 0 still maps to some glyph, whose width must not be counted, so the advance
    // stays 0.
    if (code_points[i] != 0) advances_[i] = SkScalarToFixed(widths[i]);
  }
}

// Null counts as an empty text. The fit flags are tried in the order content or height, then
// width, and the order of breaking and resizing differs between them because BoxWidth reads the
// view's current width.
void CTextElement::SetText(const char16_t* text, uint32_t /*flags*/) {
  uint32_t length = 0;
  if (text != nullptr) {
    while (text[length] != 0) ++length;
  }
  const bool unchanged_empty = length == 0 && text_length_ == 0;
  // Stored before the early return, so GetText gives the new pointer even when an empty text
  // replaces another.
  text_ = text;
  if (unchanged_empty) return;
  text_length_ = length;
  // Records the font that the advances are about to be measured with; Draw compares against it to
  // decide whether to measure again.
  measured_size_ = text_size_;
  measured_typeface_ = typeface_;
  ParseShownText(text, length);
  CView* view = GetView();
  if (view == nullptr) return;
  // Room for the shadow, one margin on each side.
  const int32_t shadow = view->GetDrawShadow() ? 2 * margin_ : 0;
  if (shown_.empty()) {
    // Nothing to measure: the view keeps its size and only the old text goes.
    lines_.clear();
  } else if (view->GetFitContent() || view->GetFitHeight()) {
    // The height needs the number of lines, so the text is broken at the present width first. With
    // the default size and spacing a line takes 18 * 1 + 4 = 22 pixels, so three lines ask for 66
    // plus paddings and shadow. Only then may the width be fitted to the widest line.
    BreakLines(BoxWidth());
    view->SetHeight(GetTextHeight() + 2 * padding_y_ + shadow);
    if (view->GetFitContent()) {
      view->SetWidth(WidestLineWidth() + 2 * padding_x_ - right_padding_ + shadow);
    }
  } else if (view->GetFitWidth()) {
    view->SetWidth(MeasureRun(0, static_cast<uint32_t>(shown_.size())) + 2 * padding_x_ -
                   right_padding_ + shadow);
    // Broken after SetWidth, since the box width comes from the view's new width.
    BreakLines(BoxWidth());
  } else {
    BreakLines(BoxWidth());
  }
  view->Invalidate();
}

// Leaves text_ and the view's size untouched and requests no repaint. If the font has changed,
// Draw parses the text given to SetText again, which replaces this layout.
void CTextElement::LayOutText(const char16_t* text, uint32_t length) {
  ParseShownText(text, length);
  BreakLines(BoxWidth());
}

// May be zero or negative when the paddings exceed the view; BreakLines then produces no lines.
int32_t CTextElement::BoxWidth() const {
  const CView* view = GetView();
  if (view == nullptr) return 0;
  return view->GetWidth() - 2 * padding_x_ - right_padding_ - x_offset_;
}

float CTextElement::GetLineHeight() const {
  const float size = text_size_ > 0 ? text_size_ : kDefaultTextSize;
  return size * spacing_multiplier_ + spacing_extra_;
}

// Three lines of 22.5 pixels take 67, not 66, because the product is truncated once.
int32_t CTextElement::HeightOfLines(size_t count) const {
  return static_cast<int32_t>(GetLineHeight() * static_cast<float>(count));
}

TextLineMode CTextElement::GetLineMode() const {
  if (wrap_ && break_at_words_) return kLineModeWords;
  if (wrap_) return kLineModeCharacters;
  if (break_at_words_) return kLineModeWordsNoWrap;
  return kLineModeSingle;
}

// An end past the text is clamped. Three advances of 5.5 pixels sum to 16.5 and give 16, where
// truncating each would give 15.
int32_t CTextElement::MeasureRun(uint32_t from, uint32_t to) const {
  to = std::min<uint32_t>(to, static_cast<uint32_t>(advances_.size()));
  int64_t sum = 0;
  for (uint32_t i = from; i < to; ++i) sum += advances_[i];
  return static_cast<int32_t>(sum >> kFixedShift);
}

// Returns the end of the line that begins at `start`, one past its last character. For a `start`
// inside the text the result is greater than `start`, even if a single character is wider than the
// box; BreakLines relies on this to finish.
uint32_t CTextElement::BreakOneLine(uint32_t start, int32_t width) const {
  const uint32_t length = static_cast<uint32_t>(shown_.size());
  uint32_t feed_limit = start;
  while (feed_limit < length && shown_[feed_limit] != kLineFeed) ++feed_limit;
  if (feed_limit < length) ++feed_limit;  // the line feed ends its line
  const TextLineMode mode = GetLineMode();
  // Without wrapping only a line feed ends a line, so both no-wrap modes break alike.
  if (mode != kLineModeWords && mode != kLineModeCharacters) return feed_limit;

  int64_t measured = 0;
  uint32_t word_start = start;
  bool previous_white = false;
  for (uint32_t i = start; i < feed_limit; ++i) {
    const bool white = IsWhiteSpace(shown_[i]);
    // Remembers the latest word that begins after white space, the place to go back to when a
    // later character overflows.
    if (!white && previous_white && i > start) word_start = i;
    previous_white = white;
    measured += advances_[i];
    const int32_t whole = static_cast<int32_t>(measured >> kFixedShift);
    if (mode == kLineModeCharacters) {
      // The character that reaches the width stays on this line: with 8-pixel characters and a
      // width of 20, the third one brings the sum to 24 and is the last.
      if (whole >= width) return i + 1;
      continue;
    }
    if (whole <= width) continue;
    // Take 10-pixel characters, a width of 50 and "abc defgh": the sum reaches 60 at "e", index 5,
    // and the line ends at word_start, 4. If white space overflows, its whole run stays on this
    // line so that the next begins with a word. A word that fills the line alone is cut before the
    // overflowing character.
    uint32_t end = i;
    if (white) {
      while (end < length && IsWhiteSpace(shown_[end])) ++end;
    } else if (word_start > start) {
      end = word_start;
    } else {
      end = std::max(i, start + 1);
    }
    // The run of white space may have crossed a line feed; the limit keeps the characters after it
    // for the next line.
    return std::min(end, feed_limit);
  }
  return feed_limit;
}

uint32_t CTextElement::OutsidePair(uint32_t index) const {
  if (index == 0 || index >= shown_.size()) return index;
  const bool inside = IsHighSurrogate(shown_[index - 1]) && IsLowSurrogate(shown_[index]);
  return inside ? index + 1 : index;
}

// Lines cover the shown text without gaps, and a closing line feed belongs to the line it ends.
// "a" and a line feed therefore make one line, [0, 2), with no empty line after it; DrawCaret
// handles that case itself.
void CTextElement::BreakLines(int32_t width) {
  lines_.clear();
  if (width <= 0 || shown_.empty()) return;
  const uint32_t length = static_cast<uint32_t>(shown_.size());
  for (uint32_t start = 0; start < length;) {
    const uint32_t end = OutsidePair(BreakOneLine(start, width));
    lines_.push_back({start, end, HeightOfLines(lines_.size() + 1)});
    start = end;
  }
}

// White space kept at the end of a wrapped line counts towards its width.
int32_t CTextElement::WidestLineWidth() const {
  int32_t widest = 0;
  for (const TEXT_LINE& line : lines_) widest = std::max(widest, MeasureRun(line.start, line.end));
  return widest;
}

// A line past the table is taken as the last one. For a character spanning x 10 to 20, an x of 15
// gives its own index and 16 the next, as a tie goes left.
uint16_t CTextElement::PositionFromPoint(uint32_t line, int32_t x) const {
  if (shown_.empty() || lines_.empty()) return 0;
  const TEXT_LINE& row = lines_[std::min<size_t>(line, lines_.size() - 1)];
  int64_t width = 0;
  for (uint32_t i = row.start; i < row.end; ++i) {
    const int64_t next = width + advances_[i];
    const int32_t left = static_cast<int32_t>(width >> kFixedShift);
    const int32_t right = static_cast<int32_t>(next >> kFixedShift);
    if (right > x) return static_cast<uint16_t>(x - left <= right - x ? i : OutsidePair(i + 1));
    width = next;
  }
  // Past the end: before a closing line feed, which belongs to the next line's start.
  const uint32_t end =
      row.end > row.start && shown_[row.end - 1] == kLineFeed ? row.end - 1 : row.end;
  return static_cast<uint16_t>(end);
}

// Any other action, or a move beyond the first or last line, searches `line` itself.
uint16_t CTextElement::PositionOnLine(uint32_t action, uint32_t line, int32_t x) const {
  uint32_t target = line;
  if (action == kCaretLineUp && line > 0) target = line - 1;
  if (action == kCaretLineDown && line + 1 < lines_.size()) target = line + 1;
  return PositionFromPoint(target, x);
}

// `left` and `top` are the origin of the text box. `single_colour` makes the shadow ignore the
// escape colours and keep the base paint's.
void CTextElement::DrawLines(SkCanvas* canvas, const SkFont& font, SkScalar left, SkScalar top,
                             SkScalar box_width, const SkPaint& base, bool single_colour) const {
  SkFontMetrics metrics;
  font.getMetrics(&metrics);
  const SkScalar line_height = GetLineHeight();
  // Each line's glyphs sit centred in its height.
  const SkScalar baseline_offset =
      (line_height - (metrics.fDescent - metrics.fAscent)) / 2 - metrics.fAscent;
  for (size_t index = 0; index < lines_.size(); ++index) {
    const TEXT_LINE& line = lines_[index];
    SkScalar x = left;
    // Horizontal alignment applies to a text of one line only; several lines all start at `left`.
    if (lines_.size() == 1) {
      const int32_t width = MeasureRun(line.start, line.end);
      if (horizontal_alignment_ == kTextAlignCentre) x += box_width / 2 - width / 2.0f;
      if (horizontal_alignment_ == kTextAlignEnd) x += box_width - width;
    }
    const SkScalar baseline = top + line_height * static_cast<SkScalar>(index) + baseline_offset;
    // Runs of one colour, without control characters.
    for (uint32_t run = line.start; run < line.end;) {
      // Control characters split runs but have no advance, so skipping them does not shift what
      // follows.
      if (shown_[run] < kFirstPrintable) {
        ++run;
        continue;
      }
      uint32_t end = run + 1;
      while (end < line.end && shown_[end] >= kFirstPrintable && colours_[end] == colours_[run]) {
        ++end;
      }
      SkPaint paint = base;
      if (!single_colour && colours_[run] != kElementColour) paint.setColor(colours_[run]);
      // Skia takes the length in bytes. Each run starts at the whole-pixel width of what precedes
      // it on the line, the same measure that places the caret.
      canvas->drawSimpleText(shown_.data() + run, (end - run) * sizeof(char16_t),
                             SkTextEncoding::kUTF16, x + MeasureRun(line.start, run), baseline,
                             font, paint);
      run = end;
    }
  }
}

void CTextElement::DrawCaret(SkCanvas* canvas, SkScalar left, SkScalar top) const {
  // An index equal to a line's end belongs to the next line: with lines [0, 4) and [4, 9), caret 4
  // stands at the start of the second. At the end of the text it stays on the last line.
  uint32_t line = 0;
  while (line + 1 < lines_.size() && caret_index_ >= lines_[line].end) ++line;
  SkScalar x = left;
  SkScalar y = top;
  if (!lines_.empty()) {
    const TEXT_LINE& row = lines_[line];
    // Past a closing line feed the caret stands at the start of the line it opened, which holds
    // nothing yet.
    if (caret_index_ >= row.end && row.end > row.start && shown_[row.end - 1] == kLineFeed) {
      ++line;
    } else {
      // An index past the text is held at the line's end.
      x += static_cast<SkScalar>(MeasureRun(row.start, std::min(caret_index_, row.end)));
    }
    y += GetLineHeight() * static_cast<SkScalar>(line);
  }
  // Centred in the line, as its glyphs are.
  y += (GetLineHeight() - static_cast<SkScalar>(kCaretHeight)) * 0.5f;
  SkPaint paint;
  paint.setColor(colour_);
  canvas->drawLine(x, y, x, y + kCaretHeight, paint);
}

// The order matters: advances first, then lines, then the text height that vertical alignment
// needs. The shadow goes down before the text so that the text covers it.
void CTextElement::Draw(SkCanvas* canvas) {
  CView* view = GetView();
  if (view == nullptr) return;
  // The font changed since the text was set: measure again.
  if (measured_size_ != text_size_ || measured_typeface_ != typeface_) {
    measured_size_ = text_size_;
    measured_typeface_ = typeface_;
    // Reads the borrowed text again, so the owner's buffer must still be alive here, not only
    // during SetText.
    ParseShownText(text_, text_length_);
  }
  const SkScalar left = static_cast<SkScalar>(padding_x_ + x_offset_);
  const SkScalar box_width = static_cast<SkScalar>(BoxWidth());
  const SkScalar box_height = static_cast<SkScalar>(view->GetHeight() - 2 * padding_y_);
  BreakLines(BoxWidth());  // the box or the line mode may have changed since
  SkScalar top = static_cast<SkScalar>(padding_y_);
  const SkScalar text_height = static_cast<SkScalar>(GetTextHeight());
  if (vertical_alignment_ == kTextAlignCentre) top += (box_height - text_height) * 0.5f;
  if (vertical_alignment_ == kTextAlignEnd) top += box_height - text_height;
  // Comes before the test for empty text, so an empty field still shows its caret.
  if (caret_shown_) DrawCaret(canvas, left, top);
  if (shown_.empty()) return;

  const SkFont font = MakeFont();
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(colour_);
  if (view->GetDrawShadow()) {
    SkPaint shadow = paint;
    // The default margin of 4 puts the shadow 2 pixels right and down, with a blur radius of 2.
    const int32_t offset = margin_ - kShadowInset;
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, BlurSigma(offset)));
    DrawLines(canvas, font, left + offset, top + offset, box_width, shadow, true);
  }
  if (glow_) {
    // The view's style is a plain integer, so it is clamped to Skia's range before the cast. The
    // blur goes on the text's own paint, and escape colours still apply to it.
    const SkBlurStyle style = static_cast<SkBlurStyle>(
        std::clamp<int32_t>(view->GetBlurStyle(), 0, kLastEnum_SkBlurStyle));
    paint.setMaskFilter(SkMaskFilter::MakeBlur(style, BlurSigma(glow_radius_)));
  }
  DrawLines(canvas, font, left, top, box_width, paint, false);
}

// Measures nothing: Draw notices the new size and renews advances and lines. A view fitted to its
// text keeps its old size until SetText runs again.
void CTextElement::SetTextSize(float size) {
  if (size == text_size_) return;
  text_size_ = size;
  if (GetView() != nullptr) GetView()->Invalidate();
}

// Setting an equal value requests no repaint. For the typeface the pointers are compared, not the
// GUIDs they point to.
#define TEXT_SETTER(Name, Type, field)                 \
  void CTextElement::Name(Type value) {                \
    if ((field) == value) return;                      \
    (field) = value;                                   \
    if (GetView() != nullptr) GetView()->Invalidate(); \
  }
TEXT_SETTER(SetColor, uint32_t, colour_)
TEXT_SETTER(SetVerticalAlignment, int32_t, vertical_alignment_)
TEXT_SETTER(SetHorizontalAlignment, int32_t, horizontal_alignment_)
TEXT_SETTER(SetTypeface, const EFI_GUID*, typeface_)
TEXT_SETTER(SetRightPadding, int32_t, right_padding_)
TEXT_SETTER(SetXOffset, int32_t, x_offset_)
TEXT_SETTER(SetWrap, bool, wrap_)
TEXT_SETTER(SetBreakAtWords, bool, break_at_words_)
TEXT_SETTER(SetMargin, int32_t, margin_)
#undef TEXT_SETTER

void CTextElement::SetPadding(int32_t x, int32_t y) {
  padding_x_ = x;
  padding_y_ = y;
  if (GetView() != nullptr) GetView()->Invalidate();
}

void CTextElement::SetLineSpacing(float multiplier, float extra) {
  spacing_multiplier_ = multiplier;
  spacing_extra_ = extra;
  if (GetView() != nullptr) GetView()->Invalidate();
}

void CTextElement::SetGlow(bool glow, float radius) {
  glow_ = glow;
  glow_radius_ = radius;
  if (GetView() != nullptr) GetView()->Invalidate();
}

// The index is stored unchecked; DrawCaret limits it to the text when it paints.
void CTextElement::SetCaret(bool shown, uint32_t index) {
  caret_shown_ = shown;
  caret_index_ = index;
  if (GetView() != nullptr) GetView()->Invalidate();
}

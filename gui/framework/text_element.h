// The element through which every control shows text: a UTF-16 string in one of the front end's
// TrueType typefaces, broken into lines that fit its view, aligned in the view, optionally with a
// shadow, a glow and a caret. It can size its view to the text (the view's fit flags).
//
// The text is borrowed: the owner keeps it alive while it is shown and calls SetText again after
// changing it. A colour escape in the text, ESC "[" fields ";" ... "m" (the package's spelled-out
// form "\x1b[" also), changes the colour of what follows: the second field, a code from 30 to 45,
// picks a colour of the escape table, any other code its first colour. Escapes are neither drawn
// nor measured; character positions (caret, hit testing, the line table) count the shown
// characters only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/framework/element.h"
#include "include/core/SkColor.h"
#include "include/core/SkFont.h"
#include "uefi/base.h"

class SkCanvas;
class SkPaint;

// Vertical and horizontal placement of the text in its box.
enum TextAlignment : int32_t {
  kTextAlignStart = 0,  // top or left
  kTextAlignCentre = 1,
  kTextAlignEnd = 2,  // bottom or right
};

// How lines break, from the wrap and break-at-words options.
enum TextLineMode : int32_t {
  kLineModeWordsNoWrap = 0,  // break at words only
  kLineModeWords = 1,        // wrap and break at words
  kLineModeSingle = 2,       // neither
  kLineModeCharacters = 3,   // wrap at the character that reaches the width
};

// The key actions that move a caret to the line above or below.
inline constexpr uint32_t kCaretLineUp = 3;
inline constexpr uint32_t kCaretLineDown = 4;

// One laid-out line: shown characters [start, end) and the y of its bottom edge in the text box.
struct TEXT_LINE {
  uint32_t start;
  uint32_t end;
  int32_t bottom;
};

class CTextElement : public CElement {
 public:
  static constexpr float kDefaultTextSize = 18.0f;
  static constexpr float kDefaultSpacingMultiplier = 1.0f;
  static constexpr float kDefaultSpacingExtra = 4.0f;
  static constexpr int32_t kDefaultMargin = 4;
  static constexpr uint32_t kDefaultColour = 0xFF000000;
  static constexpr int32_t kCaretHeight = 16;

  // Identity for IsKindOf.
  static const char16_t kClassInfo[];

  // A new view under `parent` (added to the parent's layout), with this element as delegate. The
  // creator drops one of the two references.
  explicit CTextElement(CView* parent);

  // Keeps `text` (NUL-terminated; may be null) and lays it out by the view's fit flags: fit
  // content wraps to the width and sizes both axes, fit height sizes the height, fit width sizes
  // the width to one line. Nothing happens when the old and the new text are both empty; a text
  // with nothing to show leaves the view its size.
  void SetText(const char16_t* text, uint32_t flags = 0);
  const char16_t* GetText() const { return text_; }
  uint32_t GetTextLength() const { return text_length_; }
  // The characters that are shown (escapes removed), as last laid out.
  const std::u16string& GetShownText() const { return shown_; }

  void Draw(SkCanvas* canvas) override;

  // Layout. LayOutText fills the line table for `text` in the view's width less the paddings.
  void LayOutText(const char16_t* text, uint32_t length);
  // Lines of the last layout; 0 when the box width is not positive.
  uint32_t CountLines() const { return static_cast<uint32_t>(lines_.size()); }
  const std::vector<TEXT_LINE>& GetLines() const { return lines_; }
  // Width in whole pixels of shown characters [from, to): their advances summed in 16.16 and
  // truncated once. No kerning is added: the library's glyphs carry no side deltas to kern by,
  // and the face keeps its pair adjustments where only a shaper reads them.
  int32_t MeasureRun(uint32_t from, uint32_t to) const;
  // The character of the line above (kCaretLineUp) or below (kCaretLineDown) `line` nearest to
  // x; `line` itself when there is no such line.
  uint16_t PositionOnLine(uint32_t action, uint32_t line, int32_t x) const;
  // The character on `line` whose left edge is nearest to x; 0 without text.
  uint16_t PositionFromPoint(uint32_t line, int32_t x) const;
  // Text size x spacing multiplier + spacing extra, unrounded: the height of the lines is taken
  // whole only once they are counted, so a fractional line height does not lose a pixel a line.
  float GetLineHeight() const;
  int32_t GetTextHeight() const { return HeightOfLines(lines_.size()); }

  // Style. Every setter that changes the look repaints.
  float GetTextSize() const { return text_size_; }
  void SetTextSize(float size);
  uint32_t GetColor() const { return colour_; }
  void SetColor(uint32_t argb);
  int32_t GetVerticalAlignment() const { return vertical_alignment_; }
  void SetVerticalAlignment(int32_t alignment);
  int32_t GetHorizontalAlignment() const { return horizontal_alignment_; }
  void SetHorizontalAlignment(int32_t alignment);
  // The 16-byte GUID of a font file of the font table, not copied; null: the table's first font.
  const EFI_GUID* GetTypeface() const { return typeface_; }
  void SetTypeface(const EFI_GUID* font_file);
  void SetPadding(int32_t x, int32_t y);
  int32_t GetPaddingX() const { return padding_x_; }
  int32_t GetPaddingY() const { return padding_y_; }
  void SetRightPadding(int32_t padding);
  void SetXOffset(int32_t offset);
  void SetLineSpacing(float multiplier, float extra);
  void SetWrap(bool wrap);
  void SetBreakAtWords(bool break_at_words);
  TextLineMode GetLineMode() const;
  void SetGlow(bool glow, float radius);
  int32_t GetMargin() const { return margin_; }
  void SetMargin(int32_t margin);
  void SetCaret(bool shown, uint32_t index);
  bool IsCaretShown() const { return caret_shown_; }
  uint32_t GetCaretIndex() const { return caret_index_; }
  const std::u16string& GetFontName() const { return font_name_; }
  void SetFontName(const char16_t* name) { font_name_ = name != nullptr ? name : u""; }

 protected:
  ~CTextElement() override = default;

 private:
  // The paint-side font: typeface from the font table, size from the element.
  SkFont MakeFont() const;
  // Strips escapes into shown_ and colours_.
  void ParseShownText(const char16_t* text, uint32_t length);
  void BreakLines(int32_t width);
  uint32_t BreakOneLine(uint32_t start, int32_t width) const;
  // `index`, or the index after it when it falls between the halves of a surrogate pair: a line
  // or a caret never splits a character.
  uint32_t OutsidePair(uint32_t index) const;
  int32_t BoxWidth() const;
  // The whole pixels that `count` lines take.
  int32_t HeightOfLines(size_t count) const;
  // Fitting a view to wrapped text takes the width of its widest line: a narrower box would break
  // the lines again when they are drawn, into more than the view was made high for.
  int32_t WidestLineWidth() const;
  void DrawLines(SkCanvas* canvas, const SkFont& font, SkScalar left, SkScalar top,
                 SkScalar box_width, const SkPaint& base, bool single_colour) const;
  void DrawCaret(SkCanvas* canvas, SkScalar left, SkScalar top) const;

  std::u16string font_name_ = u"Helvetica";
  float text_size_ = kDefaultTextSize;
  int32_t padding_x_ = 0;
  int32_t padding_y_ = 0;
  bool glow_ = false;
  float glow_radius_ = 0;
  int32_t vertical_alignment_ = kTextAlignCentre;
  int32_t horizontal_alignment_ = kTextAlignStart;
  const char16_t* text_ = nullptr;
  uint32_t text_length_ = 0;
  bool wrap_ = true;
  bool break_at_words_ = true;
  float spacing_multiplier_ = kDefaultSpacingMultiplier;
  float spacing_extra_ = kDefaultSpacingExtra;
  int32_t margin_ = kDefaultMargin;
  int32_t right_padding_ = 0;
  int32_t x_offset_ = 0;
  uint32_t colour_ = kDefaultColour;
  const EFI_GUID* typeface_ = nullptr;
  bool caret_shown_ = false;
  uint32_t caret_index_ = 0;

  // The text box: the shown characters, the colour of each (0 for the element's colour), and the
  // line table of the last layout, which grows with the text.
  std::u16string shown_;
  std::vector<uint32_t> colours_;
  std::vector<TEXT_LINE> lines_;
  std::vector<int32_t> advances_;  // per shown character, 16.16 pixels
  float measured_size_ = 0;        // the font the advances were measured with
  const EFI_GUID* measured_typeface_ = nullptr;
};

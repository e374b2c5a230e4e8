// The look that every dialog of the front end shares, as layout rows: a shade over the screen, a
// panel band with hairline edges, an accent title, white text, buttons that light up in the
// accent when focused, and lists in the panel's colours. Each function gives the rows of one
// view, ended; a window's table joins them and ends with DialogTableEnd.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/theme.h"
#include "gui/framework/attribute_list.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/text_control_keys.h"

namespace dialog_look {

inline constexpr int32_t kButtonWidth = 130;
inline constexpr int32_t kButtonHeight = 35;
inline constexpr int32_t kBandX = 0;
inline constexpr int32_t kBandY = 229;
inline constexpr int32_t kScreenWidth = 1024;
// The dialogs' roots reach below the 768-pixel screen, as the backdrop does.
inline constexpr int32_t kRootHeight = 786;
inline constexpr int32_t kLineHeight = 4 * theme::kRhythm;
inline constexpr uint32_t kCentred = 1;

// The key of a role's colour in a block of keys by role.
constexpr uint32_t ByRole(uint32_t first, WidgetRole role) {
  return first + static_cast<uint32_t>(role);
}

template <size_t... N>
constexpr std::array<LAYOUT_ROW, (N + ...)> Join(const std::array<LAYOUT_ROW, N>&... parts) {
  std::array<LAYOUT_ROW, (N + ...)> rows{};
  size_t at = 0;
  (([&] {
     for (const LAYOUT_ROW& row : parts) rows[at++] = row;
   }()),
   ...);
  return rows;
}

// A view's rows without their end, so that rows of the window's own can follow them.
template <size_t N>
constexpr std::array<LAYOUT_ROW, N - 1> Open(const std::array<LAYOUT_ROW, N>& rows) {
  std::array<LAYOUT_ROW, N - 1> open{};
  for (size_t i = 0; i + 1 < N; ++i) open[i] = rows[i];
  return open;
}

constexpr std::array<LAYOUT_ROW, 5> Frame(uint32_t view, int32_t x, int32_t y, int32_t width,
                                          int32_t height) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)), LayoutViewEnd(view)};
}

// A view's box without colour: a dialog's root or a container.
// A picture of the front end's image set in its frame.
constexpr std::array<LAYOUT_ROW, 6> Picture(uint32_t view, int32_t x, int32_t y, int32_t width,
                                            int32_t height, uint32_t image) {
  return Join(
      Open(Frame(view, x, y, width, height)),
      std::array<LAYOUT_ROW, 2>{LayoutRow(view, kAttrImageIdNormal, image), LayoutViewEnd(view)});
}

constexpr std::array<LAYOUT_ROW, 5> Root(uint32_t view) {
  return Frame(view, 0, 0, kScreenWidth, kRootHeight);
}

// The dimmed screen behind a dialog.
constexpr std::array<LAYOUT_ROW, 6> Shade(uint32_t view) {
  return {LayoutRow(view, kAttrX, 0),
          LayoutRow(view, kAttrY, 0),
          LayoutRow(view, kAttrWidth, kScreenWidth),
          LayoutRow(view, kAttrHeight, kRootHeight),
          LayoutRow(view, kAttrBackgroundColor, theme::kDimmer),
          LayoutViewEnd(view)};
}

// The dialog's panel: a band across the screen with hairline edges.
constexpr std::array<LAYOUT_ROW, 10> Band(uint32_t view, int32_t height) {
  return {LayoutRow(view, kAttrX, kBandX),
          LayoutRow(view, kAttrY, kBandY),
          LayoutRow(view, kAttrWidth, kScreenWidth),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrBackgroundColor, theme::kPanel),
          LayoutRow(view, kAttrBorderColorFirst, theme::kHairline),
          LayoutRow(view, kAttrFillColorFirst, theme::kPanel),
          LayoutRow(view, kAttrDrawFrame, 1),
          LayoutRow(view, kAttrDrawFill, 1),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 8> Text(uint32_t view, int32_t x, int32_t y, int32_t width,
                                         int32_t height, uint32_t colour, uint32_t size) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrForegroundColor, colour),
          LayoutRow(view, kAttrTextColorDisabled, theme::kDisabledText),
          LayoutRow(view, kAttrTextSize, size),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 8> Title(uint32_t view, int32_t x, int32_t y, int32_t width) {
  return Text(view, x, y, width, kLineHeight, theme::kAccent, theme::kTextHeading);
}

// A text of several lines.
constexpr std::array<LAYOUT_ROW, 8> Message(uint32_t view, int32_t x, int32_t y, int32_t width,
                                            int32_t height) {
  return Text(view, x, y, width, height, theme::kValue, theme::kTextTitle);
}

constexpr std::array<LAYOUT_ROW, 8> Prompt(uint32_t view, int32_t x, int32_t y, int32_t width) {
  return Text(view, x, y, width, kLineHeight, theme::kHint, theme::kTextBody);
}

// The prompt beside a field, as high as the field and centred on it.
constexpr std::array<LAYOUT_ROW, 9> FieldPrompt(uint32_t view, int32_t width, int32_t height) {
  const std::array<LAYOUT_ROW, 8> text =
      Text(view, 0, 0, width, height, theme::kHint, theme::kTextBody);
  std::array<LAYOUT_ROW, 9> rows{};
  for (size_t at = 0; at + 1 < text.size(); ++at) rows[at] = text[at];
  rows[7] = LayoutRow(view, kAttrVerticalAlignment, kCentred);
  rows[8] = LayoutViewEnd(view);
  return rows;
}

constexpr std::array<LAYOUT_ROW, 22> Button(uint32_t view, int32_t x, int32_t y,
                                            int32_t width = kButtonWidth,
                                            int32_t height = kButtonHeight) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrForegroundColor, theme::kValue),
          LayoutRow(view, kAttrTextColorFocused, theme::kBackdrop),
          LayoutRow(view, kAttrTextColorHover, theme::kValue),
          LayoutRow(view, kAttrTextColorHoverFocused, theme::kBackdrop),
          LayoutRow(view, kAttrTextSize, theme::kTextBody),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleNormal), theme::kHairline),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleFocused), theme::kAccent),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleHover), theme::kAccentDim),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleHoverFocused), theme::kAccent),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleNormal), theme::kPanelRaised),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleFocused), theme::kAccent),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleHover), theme::kHoverRow),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleHoverFocused), theme::kAccent),
          LayoutRow(view, kAttrDrawFrame, 1), LayoutRow(view, kAttrDrawFill, 1),
          // The text in the middle of the button.
          LayoutRow(view, kAttrAlignment, kCentred),
          LayoutRow(view, kAttrVerticalAlignment, kCentred), LayoutViewEnd(view)};
}

// A list of lines in the panel's colours, the highlighted line in the focus row's. The box is
// filled in the lines' colour, so that the margins beside the lines read as part of them.
constexpr std::array<LAYOUT_ROW, 16> List(uint32_t view, int32_t x, int32_t y, int32_t width,
                                          int32_t height) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrForegroundColor, theme::kValue),
          LayoutRow(view, kAttrTextColorFocused, theme::kBackdrop),
          LayoutRow(view, kAttrBackgroundFocused, theme::kAccent),
          LayoutRow(view, kAttrTextSize, theme::kTextBody),
          LayoutRow(view, kAttrBackgroundColor, theme::kPanelRaised),
          LayoutRow(view, kAttrBorderColorFirst, theme::kHairline),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleFocused), theme::kAccentDim),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleNormal), theme::kPanelRaised),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleFocused), theme::kPanelRaised),
          LayoutRow(view, kAttrDrawFrame, 1),
          LayoutRow(view, kAttrLayoutSpacing, static_cast<uint32_t>(theme::kGap)),
          LayoutViewEnd(view)};
}

// A list that keeps the height it is given however few its lines, as a file browser's does.
constexpr std::array<LAYOUT_ROW, 19> BrowserList(uint32_t view, int32_t x, int32_t y, int32_t width,
                                                 int32_t height) {
  const std::array<LAYOUT_ROW, 16> list = List(view, x, y, width, height);
  std::array<LAYOUT_ROW, 19> rows{};
  size_t at = 0;
  for (; at + 1 < list.size(); ++at) rows[at] = list[at];
  // Below its last line the box shows the panel, not the list's own black.
  rows[at++] = LayoutRow(view, kAttrListFitHeight, 0);
  rows[at++] = LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleNormal), theme::kPanel);
  rows[at++] = LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleFocused), theme::kPanel);
  rows[at] = LayoutViewEnd(view);
  return rows;
}

// A text entry field; its text stands a rhythm inside the frame.
constexpr std::array<LAYOUT_ROW, 14> Field(uint32_t view, int32_t x, int32_t y, int32_t width,
                                           int32_t height) {
  return {LayoutRow(view, kAttrX, static_cast<uint32_t>(x)),
          LayoutRow(view, kAttrTextInset, static_cast<uint32_t>(theme::kRhythm)),
          LayoutRow(view, kAttrY, static_cast<uint32_t>(y)),
          LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrForegroundColor, theme::kValue),
          LayoutRow(view, kAttrTextSize, theme::kTextBody),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleNormal), theme::kHairline),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleFocused), theme::kAccent),
          LayoutRow(view, ByRole(kAttrBorderColorFirst, kRoleHover), theme::kAccentDim),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleNormal), theme::kBackdrop),
          LayoutRow(view, ByRole(kAttrFillColorFirst, kRoleFocused), theme::kBackdrop),
          LayoutRow(view, kAttrDrawFrame, 1),
          LayoutViewEnd(view)};
}

// A 2-pixel rule across a list's head.
constexpr std::array<LAYOUT_ROW, 6> Rule(uint32_t view, int32_t width, int32_t height) {
  return {LayoutRow(view, kAttrWidth, static_cast<uint32_t>(width)),
          LayoutRow(view, kAttrHeight, static_cast<uint32_t>(height)),
          LayoutRow(view, kAttrForegroundColor, theme::kHairline),
          LayoutRow(view, kAttrBackgroundColor, theme::kTransparent),
          LayoutRow(view, kAttrDrawFill, 0),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 1> End() { return {LayoutTableEnd()}; }

}  // namespace dialog_look

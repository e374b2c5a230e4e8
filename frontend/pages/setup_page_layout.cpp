#include "frontend/pages/setup_page_layout.h"

#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/theme.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/flow_container.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/text_control_keys.h"

namespace {

using namespace theme;
using namespace theme::setup_page;

constexpr LAYOUT_ROW R(uint32_t view, uint32_t key, uint32_t value) {
  return LayoutRow(view, key, value);
}

// The rows of one view, as many as the caller gives; the block ends with its view's end row.
#define VIEW_BLOCK(view, ...) __VA_ARGS__, LayoutViewEnd(view)

// A row: the flow container that holds a control's title and value, lit while focused. Its
// flow places the title a rhythm in from the edge and the value after a gap.
#define ROW_BLOCK(view, height)                                                                    \
  VIEW_BLOCK(view, R(view, kAttrWidth, kRowWidth), R(view, kAttrHeight, height),                   \
             R(view, kAttrLeftMargin, kTitleX), R(view, kAttrTopMargin, kFieldY),                  \
             R(view, kAttrHorizontalSpacing, kValueX - kTitleX - kTitleWidth),                     \
             R(view, kAttrBackgroundColor, kTransparent),                                          \
             R(view, kAttrBackgroundFocused, kFocusRow), R(view, kAttrBackgroundHover, kRowHover), \
             R(view, kAttrBackgroundHoverFocused, kFocusRow))

// A title on the left of its row.
#define TITLE_BLOCK(view, colour)                                                                \
  VIEW_BLOCK(view, R(view, kAttrX, kTitleX), R(view, kAttrY, kFieldY),                           \
             R(view, kAttrWidth, kTitleWidth), R(view, kAttrHeight, kFieldHeight),               \
             R(view, kAttrTextSize, kTextBody), R(view, kAttrForegroundColor, colour),           \
             R(view, kAttrTextColorFocused, kAccent), R(view, kAttrTextColorHover, kValue),      \
             R(view, kAttrTextColorHoverFocused, kAccent),                                       \
             R(view, kAttrTextColorDisabled, kDisabledText), R(view, kAttrVerticalAlignment, 1), \
             R(view, kAttrPaneFitContent, 1), R(view, kAttrMaximumTextWidth, kTitleWidth))

// The title of a control with `readings` live readings beside it.
#define STATUS_TITLE_BLOCK(view, readings)                                                        \
  VIEW_BLOCK(view, R(view, kAttrX, kTitleX), R(view, kAttrY, kFieldY),                            \
             R(view, kAttrWidth, TitleWidthBeside(readings)), R(view, kAttrHeight, kFieldHeight), \
             R(view, kAttrTextSize, kTextBody), R(view, kAttrForegroundColor, kLabel),            \
             R(view, kAttrTextColorFocused, kAccent), R(view, kAttrTextColorHover, kValue),       \
             R(view, kAttrTextColorHoverFocused, kAccent),                                        \
             R(view, kAttrTextColorDisabled, kDisabledText), R(view, kAttrVerticalAlignment, 1),  \
             R(view, kAttrPaneFitContent, 1),                                                     \
             R(view, kAttrMaximumTextWidth, TitleWidthBeside(readings)))

// A live reading: grey, like the hints, so it does not pass for a value the user set.
#define READING_BLOCK(view)                                                         \
  VIEW_BLOCK(view, R(view, kAttrY, kFieldY), R(view, kAttrWidth, kReadingWidth),    \
             R(view, kAttrHeight, kFieldHeight), R(view, kAttrTextSize, kTextBody), \
             R(view, kAttrForegroundColor, kHint), R(view, kAttrVerticalAlignment, 1))

// A value on the right of its row, in a hairline box that lights up with the focus; the keys
// reach every kind of value, so Up and Down stop at each. A one-of's open list draws its lines
// in the disabled colour, so its value takes a grey that stays readable there.
#define VALUE_BLOCK(view, disabled_text, ...)                                                      \
  VIEW_BLOCK(view, R(view, kAttrX, kValueX), R(view, kAttrY, kFieldY), R(view, kAttrFocusable, 1), \
             R(view, kAttrTextInset, kRhythm), R(view, kAttrWidth, kValueWidth),                   \
             R(view, kAttrHeight, kFieldHeight), R(view, kAttrTextSize, kTextBody),                \
             R(view, kAttrForegroundColor, kValue), R(view, kAttrTextColorFocused, kValue),        \
             R(view, kAttrTextColorHover, kValue), R(view, kAttrTextColorHoverFocused, kValue),    \
             R(view, kAttrTextColorDisabled, disabled_text),                                       \
             R(view, uint32_t{kAttrBorderColorFirst} + kRoleNormal, kHairline),                    \
             R(view, uint32_t{kAttrBorderColorFirst} + kRoleFocused, kAccent),                     \
             R(view, uint32_t{kAttrBorderColorFirst} + kRoleHover, kAccentDim),                    \
             R(view, uint32_t{kAttrBorderColorFirst} + kRoleHoverFocused, kAccent),                \
             R(view, uint32_t{kAttrBorderColorFirst} + kRoleDisabled, kHairline),                  \
             R(view, uint32_t{kAttrFillColorFirst} + kRoleNormal, kPanelRaised),                   \
             R(view, uint32_t{kAttrFillColorFirst} + kRoleFocused, kPanelRaised),                  \
             R(view, uint32_t{kAttrFillColorFirst} + kRoleHover, kPanelRaised),                    \
             R(view, uint32_t{kAttrFillColorFirst} + kRoleHoverFocused, kPanelRaised),             \
             R(view, uint32_t{kAttrFillColorFirst} + kRoleDisabled, kPanel) __VA_OPT__(, )         \
                 __VA_ARGS__)

// A value that is only read: plain text where the boxed values stand, centred on the row's
// line as the titles are.
#define READ_ONLY_VALUE_BLOCK(view)                                                   \
  VIEW_BLOCK(view, R(view, kAttrX, kValueX), R(view, kAttrY, kFieldY),                \
             R(view, kAttrWidth, kValueWidth), R(view, kAttrHeight, kFieldHeight),    \
             R(view, kAttrTextSize, kTextBody), R(view, kAttrForegroundColor, kHint), \
             R(view, kAttrTextColorDisabled, kDisabledText), R(view, kAttrVerticalAlignment, 1))

// A heading across the row.
#define HEADING_BLOCK(view, colour, size)                                                      \
  VIEW_BLOCK(view, R(view, kAttrX, kTitleX), R(view, kAttrY, kFieldY),                         \
             R(view, kAttrWidth, kRowWidth - 2 * kTitleX), R(view, kAttrHeight, kFieldHeight), \
             R(view, kAttrTextSize, size), R(view, kAttrForegroundColor, colour),              \
             R(view, kAttrTextColorDisabled, kDisabledText))

}  // namespace

const LAYOUT_ROW kSetupPageLayout[] = {
    // The page, its path and the body that holds its rows.
    VIEW_BLOCK(kViewPage, R(kViewPage, kAttrX, 0), R(kViewPage, kAttrY, 0),
               R(kViewPage, kAttrWidth, kAreaWidth), R(kViewPage, kAttrHeight, kAreaHeight),
               R(kViewPage, kAttrBackgroundColor, kTransparent)),
    VIEW_BLOCK(kViewPageTitle, R(kViewPageTitle, kAttrX, kRowInset + kTitleX),
               R(kViewPageTitle, kAttrY, 0), R(kViewPageTitle, kAttrWidth, kRowWidth),
               R(kViewPageTitle, kAttrHeight, kPathHeight),
               R(kViewPageTitle, kAttrTextSize, kTextTitle),
               R(kViewPageTitle, kAttrForegroundColor, kAccent)),
    VIEW_BLOCK(kViewPageBody, R(kViewPageBody, kAttrX, kRowInset),
               R(kViewPageBody, kAttrY, kBodyTop),
               R(kViewPageBody, kAttrWidth, kRowWidth + kRhythm),
               R(kViewPageBody, kAttrHeight, kBodyHeight), R(kViewPageBody, kAttrLayoutSpacing, 0),
               R(kViewPageBody, kAttrBackgroundColor, kTransparent)),
    // A sub-page's header: its title and the way back.
    ROW_BLOCK(kViewPageHeaderRow, kHeadingHeight),
    HEADING_BLOCK(kViewPageHeaderLabel, kAccent, kTextTitle),
    VIEW_BLOCK(
        kViewBackButton, R(kViewBackButton, kAttrX, kRowWidth - kBackButtonWidth - kRhythm),
        R(kViewBackButton, kAttrY, kFieldY), R(kViewBackButton, kAttrWidth, kBackButtonWidth),
        R(kViewBackButton, kAttrHeight, kFieldHeight), R(kViewBackButton, kAttrPaneFitContent, 1),
        R(kViewBackButton, kAttrMaximumTextWidth, kRowWidth - 2 * kRhythm),
        R(kViewBackButton, kAttrTextSize, kTextBody), R(kViewBackButton, kAttrVerticalAlignment, 1),
        R(kViewBackButton, kAttrForegroundColor, kHint),
        R(kViewBackButton, kAttrTextColorFocused, kAccent),
        R(kViewBackButton, kAttrTextColorHover, kValue),
        R(kViewBackButton, uint32_t{kAttrBorderColorFirst} + kRoleNormal, kHairline),
        R(kViewBackButton, uint32_t{kAttrBorderColorFirst} + kRoleFocused, kAccent),
        R(kViewBackButton, uint32_t{kAttrFillColorFirst} + kRoleNormal, kPanelRaised),
        R(kViewBackButton, uint32_t{kAttrFillColorFirst} + kRoleFocused, kPanelRaised)),

    // Rows.
    ROW_BLOCK(kStyleRow, kRowHeight),
    ROW_BLOCK(kStyleHeadingRow, kHeadingHeight),
    ROW_BLOCK(kStyleDateTimeRow, kRowHeight),
    ROW_BLOCK(kStyleSubmenuRow, kRowHeight),

    // Titles.
    TITLE_BLOCK(kStylePlainTitle, kLabel),
    TITLE_BLOCK(kStyleButtonTitle, kLabel),
    TITLE_BLOCK(kStyleCheckBoxTitle, kLabel),
    TITLE_BLOCK(kStyleOneOfTitle, kLabel),
    // The titles of controls with live readings, narrowed by the readings that follow them.
    STATUS_TITLE_BLOCK(kStyleStatusTitle, 1),
    STATUS_TITLE_BLOCK(kStyleStatusTitle + 1, 2),
    STATUS_TITLE_BLOCK(kStyleStatusTitle + 2, 3),
    STATUS_TITLE_BLOCK(kStyleStatusTitle + 3, 4),
    STATUS_TITLE_BLOCK(kStyleStatusTitle + 4, 1),
    STATUS_TITLE_BLOCK(kStyleStatusOneOfTitle, 1),
    STATUS_TITLE_BLOCK(kStyleStatusOneOfTitle + 1, 2),
    STATUS_TITLE_BLOCK(kStyleStatusOneOfTitle + 2, 3),
    STATUS_TITLE_BLOCK(kStyleStatusOneOfTitle + 3, 4),
    STATUS_TITLE_BLOCK(kStyleStatusOneOfTitle + 4, 1),
    READING_BLOCK(kViewLiveReadingFirst),
    READING_BLOCK(kViewLiveReadingFirst + 1),
    READING_BLOCK(kViewLiveReadingFirst + 2),
    READING_BLOCK(kViewLiveReadingFirst + 3),
    READING_BLOCK(kViewOtherReading),
    READING_BLOCK(kViewRailReading),
    HEADING_BLOCK(kStyleSubtitleOpcode, kAccent, kTextBody),
    HEADING_BLOCK(kStyleSubtitle, kAccent, kTextBody),
    HEADING_BLOCK(kStyleWideSubtitle, kAccent, kTextBody),
    TITLE_BLOCK(kStyleTextTitle, kLabel),
    TITLE_BLOCK(kStyleWideTextTitle, kLabel),

    // Values.
    // The open list of a one-of: white choices on the raised panel, the hovered one lit.
    VALUE_BLOCK(kStyleOneOfValue, kHint, R(kStyleOneOfValue, kAttrListColorFirst, kValue),
                R(kStyleOneOfValue, kAttrListColorFirst + 1, kPanelRaised),
                R(kStyleOneOfValue, kAttrListColorFirst + 2, kBackdrop),
                R(kStyleOneOfValue, kAttrListColorFirst + 3, kAccent),
                R(kStyleOneOfValue, kAttrListColorFirst + 4, kValue),
                R(kStyleOneOfValue, kAttrListColorFirst + 5, kHoverRow)),
    VALUE_BLOCK(kStyleCheckBoxValue, kDisabledText),
    // A button in the box of the other values; its text stands where theirs does.
    VALUE_BLOCK(kStyleOrderValue, kDisabledText, R(kStyleOrderValue, kAttrDrawFrame, 1),
                R(kStyleOrderValue, kAttrDrawFill, 1),
                R(kStyleOrderValue, kAttrVerticalAlignment, 1)),
    VALUE_BLOCK(kStylePasswordValue, kDisabledText),
    // Dates and times draw no box: their fields start where the read-only values do.
    VALUE_BLOCK(kStyleDateValue, kDisabledText, R(kStyleDateValue, kAttrTextInset, 0)),
    VALUE_BLOCK(kStyleTimeValue, kDisabledText, R(kStyleTimeValue, kAttrTextInset, 0)),
    // A typed number or text is kept as soon as the focus leaves its box, and the first key of
    // an edit replaces the old value: what the box shows is what is stored.
    VALUE_BLOCK(kStyleEditValue, kDisabledText, R(kStyleEditValue, kAttrCommitOnLeave, 1)),
    READ_ONLY_VALUE_BLOCK(kStyleTextValue),
    READ_ONLY_VALUE_BLOCK(kStyleWideTextValue),

    // A text that reads ":--:" is a rule across the row.
    VIEW_BLOCK(kViewSeparatorTitle, R(kViewSeparatorTitle, kAttrX, kTitleX),
               R(kViewSeparatorTitle, kAttrY, kRowHeight / 2 - 1),
               R(kViewSeparatorTitle, kAttrWidth, kRowWidth - 2 * kTitleX),
               R(kViewSeparatorTitle, kAttrHeight, 2),
               R(kViewSeparatorTitle, kAttrForegroundColor, kHairline)),
    LayoutTableEnd(),
};

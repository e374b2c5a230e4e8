// The attribute keys that the widget bases read beyond those of the attribute lists' own header:
// state colours and images by role, fit flags, subclass settings, and the keys that several
// widgets read with one meaning.
#pragma once

#include <cstdint>

enum WidgetAttributeKey : uint32_t {
  kAttrAlignment = 312,
  kAttrImageNormal = 313,
  kAttrTextColorFocused = 314,
  kAttrTextColorDisabled = 315,
  kAttrTextColorHover = 316,
  kAttrTextColorHoverFocused = 317,
  kAttrImageFocused = 324,
  kAttrImageHover = 326,
  kAttrImageHoverFocused = 327,
  kAttrVerticalAlignment = 328,  // of the widget's text
  kAttrFitHeight = 330,
  kAttrFitWidth = 331,
  kAttrFitContent = 332,
  kAttrTextInset = 333,  // the x of the widget's text inside it
  kAttrBackgroundFocused = 336,
  kAttrBackgroundHover = 337,
  kAttrBackgroundHoverFocused = 338,
  kAttrBackgroundDisabled = 339,
  kAttrSettingFirst = 340,  // 340 to 347: the subclass settings
  kAttrOrientation = 340,
  kAttrExtraLength = 341,
  kAttrLeftMargin = 342,
  kAttrTopMargin = 343,
  kAttrHorizontalSpacing = 344,
  kAttrVerticalSpacing = 345,
  kAttrLayoutStart = 346,
  kAttrLayoutSpacing = 347,  // also the margin a list keeps when it scrolls a child into view
  kAttrSettingLast = 347,
  // A graph's curves: the address of a FAN_TABLE that the front end keeps, and the plot's origin.
  kAttrCurveTable = 361,
  kAttrPlotX = 364,
  kAttrPlotY = 365,
  kAttrShowMark = 366,
  kAttrImageFileNormal = 367,
  kAttrImageFileFocused = 368,
  kAttrImageFileHover = 370,
  kAttrImageFileHoverFocused = 371,
  kAttrImageIdNormal = 372,
  kAttrImageIdFocused = 373,
  kAttrImageIdHover = 375,
  kAttrImageIdHoverFocused = 376,
  kAttrIconFileFirst = 377,  // 377 to 381: icon image files by icon role
  kAttrIconFileLast = 381,
  kAttrIconIdFirst = 382,  // 382 to 386: icon image ids by icon role
  kAttrIconIdLast = 386,
  kAttrBorderColorFirst = 1000,  // 1000 to 1004: box frame colours by role
  kAttrBorderColorLast = 1004,
  kAttrFillColorFirst = 1005,  // 1005 to 1009: box fill colours by role
  kAttrFillColorLast = 1009,
  kAttrFocusPathTextColor = 1024,
};

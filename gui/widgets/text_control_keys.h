// The attribute keys that the text controls (label, button, option selector, check box) read
// beyond those of the widget base.
#pragma once

#include <cstdint>

enum TextControlKey : uint32_t {
  kAttrVerticalAlignment = 328,
  kAttrArrowImage = 313,
  kAttrDisplayX = 333,
  kAttrRightInset = 334,
  kAttrPaneFitContent = 349,
  kAttrIconSize = 350,
  kAttrMaximumTextWidth = 351,
  kAttrIconLayout = 352,
  kAttrDropUp = 391,
  kAttrActivateOnFocus = 392,
  kAttrFocusedTextBackground = 397,
  kAttrLabelStyle = 398,
  kAttrActWhenNotFocusable = 399,
  kAttrReportHover = 401,
  kAttrMinimumHeight = 402,
  kAttrTextFitHeightOnly = 406,
  // A button whose Left and Right choose among values of its own rather than move the focus.
  kAttrStepsSideways = 410,
};

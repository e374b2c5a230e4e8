// The attribute keys that the text controls (label, button, option selector, check box, item
// button) read beyond those of the widget base.
#pragma once

#include <cstdint>

#include "gui/framework/widget_attribute_keys.h"

enum TextControlKey : uint32_t {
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

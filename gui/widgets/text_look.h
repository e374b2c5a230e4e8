// Small helpers with which the text controls colour and size the text elements they own.
#pragma once

#include <cstdint>

#include "gui/framework/text_element.h"

// Sets the colour `element` draws in, and its view's foreground with it, when `argb` is not 0
// and differs from the one shown. With `also_zero` a 0 is applied too.
void SetTextColor(CTextElement* element, uint32_t argb, bool also_zero = false);
// A text size of the 1024 x 768 layout, scaled to the screen's height and truncated.
float ScaledTextSize(int32_t size);
// The text element that is the delegate of `view`, or null.
CTextElement* TextElementOf(CView* view);

// The look of a setup page: one block of layout rows per style id, so that every control of a
// kind looks the same on every page, and the rows of the page node, its path and its body.
#pragma once

#include "gui/framework/attribute_list.h"

extern const LAYOUT_ROW kSetupPageLayout[];

// Bilinear resizing of a decoded picture, such as a logo before it is drawn on another screen.
// Both pictures are rows of graphics-output pixels, each row directly after the previous one.
#pragma once

#include "uefi/base.h"
#include "uefi/graphics_output.h"

// Resizes `source` into `target`. The reserved byte of every target pixel keeps its value.
// Nothing happens when either picture has no pixels.
void ScaleImageBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source, UINTN source_width,
                        UINTN source_height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* target,
                        UINTN target_width, UINTN target_height);

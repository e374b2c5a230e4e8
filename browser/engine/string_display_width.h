// The width of a string on the text screens, in the engine's units: 19 per narrow (8-pixel)
// cell. Glyph widths come from the HII font and are kept in a cache of one byte per character.
#pragma once

#include "uefi/base.h"

inline constexpr UINTN kUnitsPerNarrowCell = 19;
inline constexpr UINTN kNarrowCellPixels = 8;

// 0 for null. A character without a glyph is measured as a space; one that cannot be measured
// at all counts as one narrow cell.
UINTN GetStringDisplayWidth(const CHAR16* text);

// Frees the glyph-width cache; the next measurement builds it again.
void FreeGlyphWidthCache();

// The engine's message for a limit that it passes: shown in the POST information box, or written
// to the console when no box can be shown. The engine goes on after it.
#pragma once

#include "uefi/base.h"

inline constexpr UINTN kEngineErrorSeconds = 20;

void ShowEngineError(const CHAR16* message);

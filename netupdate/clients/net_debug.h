// The one trace of the network clients: each step formats a line and reports it to the
// status-code protocol as a debug code, where a board's debug console or log picks it up. Lines
// never carry an account name or a password.
#pragma once

#include <span>

#include "browser/lib/wide_print.h"
#include "uefi/base.h"

// The levels the clients name; the trace accepts and ignores them.
inline constexpr UINTN kNetDebugInfo = 0x00000040;
inline constexpr UINTN kNetDebugError = 0x80000000;

// The line buffer: 2006 characters, then room for the terminator.
inline constexpr UINTN kNetDebugLineBytes = 2008;
inline constexpr UINTN kNetDebugLongestLine = kNetDebugLineBytes - 2;
inline constexpr char kNetDebugOverflowText[] = "... DEBUG BUFFER OVERFLOW!!!\n";

void NetDebugPrintArguments(UINTN level, const CHAR16* format,
                            std::span<const PrintArgument> arguments);

// Formats with the wide print's directives (%a ASCII, %s UTF-16, %r status, %d, %x ...) and
// reports the line as ASCII.
template <typename... Arguments>
void NetDebugPrint(UINTN level, const CHAR16* format, const Arguments&... arguments) {
  const PrintArgument packed[] = {PrintArgument(arguments)..., PrintArgument(nullptr)};
  NetDebugPrintArguments(level, format, std::span(packed, sizeof...(Arguments)));
}

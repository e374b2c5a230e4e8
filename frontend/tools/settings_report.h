// The plain-text report of the current settings that the profile tool writes beside a profile:
// one "prompt [value]" line per setting of the board's own pages that the user can see.
#pragma once

#include <string>
#include <vector>

#include "uefi/base.h"

// The report's lines, made by BuildSettingsReport and emptied after each save.
extern std::vector<std::u16string> gReportLines;

// Appends a line for each shown or grayed-out one-of, checkbox, numeric and string control of
// the board's own pages, in page-list and page order. EFI_NOT_READY before the setup tables
// exist.
EFI_STATUS BuildSettingsReport();

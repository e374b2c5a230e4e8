// The version and title lines of the text screens: the driver's package holds them with
// placeholders for the firmware version and the build year, which are filled in every language
// before any screen is shown.
#pragma once

#include "browser/engine/setup_browser_entry.h"

// The title line (kScreenTitleToken) has a placeholder for the year; the version line
// (kVersionLineToken) for the major, minor and build numbers and the year.

// The build year's decimal digits read as hexadecimal digits ("2018" gives 0x2018), so that a
// %04x placeholder prints the year.
uint64_t BuildYearAsHex();

// Formats both lines in every language of the platform's list; stops at the first language
// whose version line cannot be read.
void FixVersionStrings();

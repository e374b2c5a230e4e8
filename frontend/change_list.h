// The list of settings changed since setup was entered: one line "prompt [before]->[after]" per
// changed control of the board's own pages, and the log that a save stores of it
// ("BiosEventLog": a time stamp, then the lines, each a terminated UTF-16 string).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/front_end_state.h"
#include "platform/byte_reader.h"
#include "uefi/base.h"

// A line keeps at most this many characters.
inline constexpr size_t kChangeLineMaxChars = 99;

inline constexpr const CHAR16* kBiosEventLogName = u"BiosEventLog";

// The text without its leading blanks.
std::u16string_view TrimLeadingSpaces(std::u16string_view text);
// The index of the first option whose value is `value`; 0 when none is.
UINTN FindOptionIndex(uint64_t value, const uint64_t* option_values, UINTN count);
// Whether an equal line is already in `lines`.
bool IsChangeListed(const std::vector<std::u16string>& lines, std::u16string_view line);
// "prompt [before]->[after]", with the prompt's outer blanks removed, cut at the line limit.
std::u16string FormatChangeLine(std::u16string_view prompt, std::u16string_view before,
                                std::u16string_view after);
// A numeric value as a change line shows it: hexadecimal without prefix, or unsigned decimal.
std::u16string FormatNumericValue(bool hexadecimal, uint64_t value);
// "[yyyy/mm/dd hh:mm:ss]"
std::u16string FormatLogTimeStamp(const EFI_TIME& time);

struct CONTROL_RECORD;
// A one-of, checkbox, numeric or string control that is shown or grayed out and stands behind no
// equal-to-value condition: the controls whose values the lists of settings show.
bool IsReportedValueControl(const CONTROL_RECORD& control);
// The control's value now as those lists show it, without colour escapes.
bool CurrentValueText(const CONTROL_RECORD& control, std::u16string* text);
// The control's prompt as its package gives it.
std::u16string ControlPromptText(const CONTROL_RECORD& control);

// The changed settings now, in page-list and page order, each line once.
std::vector<std::u16string> BuildChangeList();

// The stored form of a log: every string with its terminator.
std::vector<uint8_t> EncodeEventLog(const std::vector<std::u16string>& strings);
// The strings of a stored log; a last string without terminator ends at the data's end, and an
// odd last byte is ignored.
std::vector<std::u16string> DecodeEventLog(ByteSpan data);

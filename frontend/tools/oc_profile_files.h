// The files of the overclocking-profile tool: a profile (*.CMO) made and applied by the calling
// driver's callback, and the plain-text report of the current settings (UTF-16 with a byte-order
// mark). The tool's window calls these and words the outcome.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/tools/volume_list.h"
#include "uefi/base.h"
#include "uefi/setup_service.h"

enum class PROFILE_OUTCOME {
  kDone,
  kNotCreated,   // the file could not be made: "USB flash drive with NTFS format is not supported."
  kSaveFailed,   // the callback, the name or the write failed: text 637
  kReadFailed,   // text 634
  kLoadRefused,  // the callback refused the file's bytes: text 633
  kNotOpened,    // the chosen file could not be opened
};

// Longest typed name, and the path buffer's length, in characters with the terminator.
inline constexpr size_t kProfileNameCharacters = 21;
inline constexpr size_t kProfilePathCharacters = 350;
// One report line, "prompt [value]", in characters with the terminator.
inline constexpr size_t kReportLineCharacters = 100;

// False for a name that could reach outside the folder or is empty.
bool IsPlainFileName(const CHAR16* name);
// folder + name + suffix into `path`; false when it does not fit.
bool JoinProfilePath(CHAR16* path, size_t capacity, const CHAR16* folder, const CHAR16* name,
                     const CHAR16* suffix);

// Asks the callback for the profile first and only then creates `path` and writes it whole.
PROFILE_OUTCOME SaveProfileFile(const VOLUME_LIST* list, const CHAR16* path,
                                SETUP_PROFILE_CALLBACK callback);
// Reads `path` whole and hands its bytes to the callback.
PROFILE_OUTCOME LoadProfileFile(const VOLUME_LIST* list, const CHAR16* path,
                                SETUP_PROFILE_CALLBACK callback);

// "prompt [value]", cut to a report line.
std::u16string ReportLine(std::u16string_view prompt, std::u16string_view value);
// The report: byte-order mark, "[YYYY/MM/DD hh:mm:ss]", then each line, each ended by CR LF.
std::u16string ReportText(const std::vector<std::u16string>& lines, const EFI_TIME& time);
// Creates `path` and writes the report whole.
PROFILE_OUTCOME SaveReportFile(const VOLUME_LIST* list, const CHAR16* path,
                               const std::u16string& report);

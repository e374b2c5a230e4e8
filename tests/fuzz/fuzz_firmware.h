// The little firmware a fuzz target or a benchmark runs on: pool memory from the C library, events
// that are only tokens, an HII database that holds one package list, one variable value or a small
// store of named variables, the standard CRC-32, and no other protocols, handles or device paths
// (so strings of a package are never found); installed protocols and package notifications are
// taken and dropped. Also the time limit of one step of a target.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "uefi/hii_package.h"
#include "uefi/system_table.h"

// Points the setup code's boot services at this firmware; safe to call for every input.
void UseFuzzFirmware();
// Makes `package_list` the one package list of the HII database, under the handle returned; the
// bytes must outlive its use.
EFI_HII_HANDLE UseFuzzPackageList(ByteSpan package_list);
void ForgetFuzzPackageList();
// `forms` as the only forms package of a package list, its length set to the bytes' own (the
// registration checks the rest), then the end package.
std::vector<uint8_t> PackageListOfForms(ByteSpan forms);
// Makes `value` the value of every variable that is read; the bytes must outlive its use. Writes
// are dropped.
void UseFuzzVariable(ByteSpan value);
// Makes `variables` the NVRAM: each is read by its name and GUID and listed, in order, by
// GetNextVariableName; a write replaces or adds one, and an empty write deletes it.
struct FUZZ_VARIABLE {
  std::u16string name;
  EFI_GUID guid;
  uint32_t attributes;
  std::vector<uint8_t> value;
};
void UseFuzzVariables(std::vector<FUZZ_VARIABLE> variables);
// The stored variable, or null.
const FUZZ_VARIABLE* FindFuzzVariable(const CHAR16* name, const EFI_GUID& guid);
// Forgets the value or the store: no variable exists.
void ForgetFuzzVariable();

// Loads a fresh copy of the setup data the build made for the board (the file at `path`, read
// once), as the driver's file carries it, into `image` and points the engine's tables at it; false
// (and an empty image) when it is missing or not sound. Free it with UnloadSetupData before
// `image` goes.
bool UseBuiltSetupData(const char* path, std::vector<uint8_t>* image);

// One step of a target that takes longer than this on the host is a fault: a form, a variable or a
// packet that costs so much would freeze the setup or the boot. Declare one at the top of the
// step; its end aborts (a crash that libFuzzer keeps) when the step ran over. The time is the
// thread's own processor time, so a machine busy with other work does not fail a quick step.
class CStepTimeLimit {
 public:
  static constexpr auto kLimit = std::chrono::milliseconds(100);
  CStepTimeLimit() : start_(ThreadTime()) {}
  CStepTimeLimit(const CStepTimeLimit&) = delete;
  CStepTimeLimit& operator=(const CStepTimeLimit&) = delete;
  ~CStepTimeLimit() {
    const auto took = ThreadTime() - start_;
    if (took <= kLimit) return;
    std::fprintf(
        stderr, "one step took %lld ms, more than the %lld ms a step may take\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
        static_cast<long long>(kLimit.count()));
    std::abort();
  }

 private:
  static std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

  std::chrono::nanoseconds start_;
};

// Feeds arbitrary bytes as the stored favourites ("QPick"): the list is taken as the setup entry
// takes it, whole entries with a partial one at the end cut, and every entry is matched against
// the setup pages as the favourites tab and the tree-map window match them before they show a
// favourite's row. The pages are the board's built setup data with one forms package registered
// (a first input of the forms target, as a form set of the setup's own, where favourites live), so
// that entries meet real controls. A match must be a control of the page the entry names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "browser/engine/form_tables.h"
#include "browser/engine/setup_data.h"
#include "frontend/tools/quick_picks.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/board_contract.h"

namespace {

// The form set's GUID, after the package header and the form set opcode's own header.
constexpr size_t kFormSetGuidOffset = 6;

const std::vector<uint8_t>& SetupPackageList() {
  static const std::vector<uint8_t> list = [] {
    std::ifstream file(FOYER_DRIVER_FORMS, std::ios::binary);
    std::vector<uint8_t> forms((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (forms.size() < kFormSetGuidOffset + sizeof(EFI_GUID)) {
      std::fprintf(stderr, "the forms package (%s) is missing\n", FOYER_DRIVER_FORMS);
      std::abort();
    }
    std::memcpy(forms.data() + kFormSetGuidOffset, &kSetupFormSetGuid, sizeof(EFI_GUID));
    return PackageListOfForms(ByteSpan(forms));
  }();
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  UseFuzzPackageList(ByteSpan(SetupPackageList()));
  std::vector<uint8_t> setup_data;
  if (!UseBuiltSetupData(FOYER_SETUP_DATA, &setup_data)) {
    std::fprintf(stderr, "the built setup data (%s) is missing or not sound\n", FOYER_SETUP_DATA);
    std::abort();
  }
  if (RegisterFormsPackages() == EFI_SUCCESS) {
    std::vector<QPICK_ENTRY> entries(size / sizeof(QPICK_ENTRY));
    if (!entries.empty()) std::memcpy(entries.data(), data, entries.size() * sizeof(QPICK_ENTRY));
    for (const QPICK_ENTRY& entry : entries) {
      PAGE_RECORD* page = nullptr;
      CONTROL_RECORD* control = nullptr;
      if (!FindQuickPickControl(entry, &page, &control)) continue;
      if (page == nullptr || control == nullptr || page->form_id != entry.form_id) {
        __builtin_trap();
      }
    }
  }
  ReleaseFormTables();
  UnloadSetupData();
  ForgetFuzzPackageList();
  return 0;
}

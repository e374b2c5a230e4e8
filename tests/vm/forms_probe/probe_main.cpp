// A UEFI application that runs the engine's form-set registration over the forms that the
// platform's own drivers register, and reads their values as setup entry does. It connects every
// controller (network and TPM forms appear only then), loads the built setup data from its own
// copy, registers every HII handle's forms into the engine's tables and builds the variable
// cache, whose buffer and name/value stores are read through each driver's configuration access.
// It reports on the debug port (0xE9) what run_probe.py checks: one line for each form set with
// its GUID, title, pages and controls, one for each of its stores with the size read, and a
// summary.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "browser/engine/form_tables.h"
#include "browser/engine/hii_config_strings.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/setup_data_validation.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/variables/variable_cache.h"
#include "platform/runtime.h"
#include "uefi/ifr.h"
#include "uefi/system_table.h"

extern const uint8_t kProbeSetupData[];
extern const size_t kProbeSetupDataSize;

namespace {

constexpr uint16_t kDebugPort = 0xE9;
constexpr size_t kReportLineBytes = 192;
constexpr size_t kTitleBytes = 80;
constexpr UINTN kWaitStepMicroseconds = 100'000;
constexpr int kWaitSteps = 600;  // the launcher ends the machine once the summary is out

void DebugWrite(std::string_view text) {
  for (const char c : text) {
    __asm__ volatile("outb %0, %1" : : "a"(static_cast<uint8_t>(c)), "Nd"(kDebugPort));
  }
}

__attribute__((format(printf, 1, 2))) void Report(const char* format, ...) {
  char line[kReportLineBytes];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  DebugWrite("forms-probe: ");
  DebugWrite(line);
  DebugWrite("\n");
}

// A printable ASCII form of a UTF-16 text; other characters become '?'.
void ToAscii(const CHAR16* text, char (&out)[kTitleBytes]) {
  size_t length = 0;
  for (; text != nullptr && text[length] != 0 && length + 1 < sizeof(out); ++length) {
    const CHAR16 c = text[length];
    out[length] = (c >= 0x20 && c < 0x7F && c != '"') ? static_cast<char>(c) : '?';
  }
  out[length] = 0;
}

// Connects every handle's drivers, as a boot phase does, so that the network stack and its
// forms come up on the card.
void ConnectEveryController() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(
          gBootServices->locate_handle_buffer(AllHandles, nullptr, nullptr, &count, &handles))) {
    return;
  }
  for (UINTN i = 0; i < count; ++i) {
    gBootServices->connect_controller(handles[i], nullptr, nullptr, true);
  }
  gBootServices->free_pool(handles);
}

// The engine's tables start from the setup data that the driver's file carries.
EFI_STATUS LoadProbeSetupData() {
  const ByteSpan image(kProbeSetupData, kProbeSetupDataSize);
  EFI_STATUS status = ValidateSetupData(image);
  if (EFI_ERROR(status)) return status;
  auto* copy = static_cast<uint8_t*>(AllocZeroedBuffer(kProbeSetupDataSize));
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(copy, kProbeSetupData, kProbeSetupDataSize);
  gSetupTables.base = copy;
  gSetupTables.size = kProbeSetupDataSize;
  return SetSetupDataPointers();
}

const char* StoreKind(const VARIABLE_RECORD& record) {
  if (record.flags & kVariableNameValueStore) return "name/value";
  if (record.flags & kVariablePlainNvram) return "variable";
  return "buffer";
}

struct FORMSET_TOTALS {
  UINTN pages = 0;
  UINTN controls = 0;
};

FORMSET_TOTALS CountPages(EFI_HII_HANDLE handle) {
  FORMSET_TOTALS totals;
  for (UINTN i = 0; i < gSetupTables.page_list->count; ++i) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(i, &page))) continue;
    if (page->hii_handle != reinterpret_cast<uint64_t>(handle)) continue;
    ++totals.pages;
    totals.controls += page->control_count;
  }
  return totals;
}

// One line for the form set of `entry`, then one for each store it owns.
void ReportFormSet(const FORMSET_ENTRY& entry, UINTN* stores, UINTN* stores_read) {
  if (entry.package == nullptr) return;
  EFI_IFR_FORM_SET opcode;
  std::memcpy(&opcode, entry.package + sizeof(EFI_HII_PACKAGE_HEADER), sizeof(opcode));
  const EFI_GUID& g = opcode.guid;
  CHAR16* title_text = GetHiiString(entry.handle, opcode.form_set_title, nullptr);
  char title[kTitleBytes];
  ToAscii(title_text, title);
  FreePoolBuffer(title_text);
  const FORMSET_TOTALS totals = CountPages(entry.handle);
  Report(
      "form set %08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X \"%s\" class %u %s, "
      "%u pages, %u controls",
      g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
      g.data4[5], g.data4[6], g.data4[7], title, entry.form_class,
      entry.parsed ? "parsed" : "not parsed", static_cast<unsigned>(totals.pages),
      static_cast<unsigned>(totals.controls));
  for (UINTN slot = 0; slot < VariableCount(); ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    if (record == nullptr || record->hii_handle != reinterpret_cast<uint64_t>(entry.handle)) {
      continue;
    }
    char name[kTitleBytes];
    ToAscii(record->name, name);
    const uint64_t read = slot < gVariableCacheCount ? gVariableCache[slot].size : 0;
    ++*stores;
    if (read != 0) ++*stores_read;
    Report("  store \"%s\" %s of %u bytes: %u bytes read", name, StoreKind(*record),
           static_cast<unsigned>(record->size), static_cast<unsigned>(read));
    if (read == 0 && record->size != 0) {
      // Why the driver gave nothing: the status of a read through its configuration access.
      uint8_t* bytes = nullptr;
      const EFI_STATUS status = ReadVariableByConfig(record, &bytes, 0, record->size);
      FreePoolBuffer(bytes);
      Report("    read through the driver: status 0x%llx", static_cast<unsigned long long>(status));
    }
  }
}

EFI_STATUS Run() {
  ConnectEveryController();
  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;
  LoadPlatformLanguages();
  status = LoadProbeSetupData();
  Report("setup data: %s", EFI_ERROR(status) ? "refused" : "loaded");
  if (EFI_ERROR(status)) return status;
  status = BuildVariableCache(nullptr);
  if (EFI_ERROR(status)) return status;
  status = RegisterFormsPackages();
  Report("registration: %s", EFI_ERROR(status) ? "failed" : "done");
  if (EFI_ERROR(status)) return status;
  // The parse added the form sets' stores: their values come from the drivers now.
  FreeVariableCache();
  status = BuildVariableCache(nullptr);
  if (EFI_ERROR(status)) return status;

  UINTN stores = 0;
  UINTN stores_read = 0;
  UINTN parsed = 0;
  for (UINTN i = 0; i < gFormRegistration.entry_count; ++i) {
    const FORMSET_ENTRY& entry = gFormRegistration.entries[i];
    if (entry.parsed) ++parsed;
    ReportFormSet(entry, &stores, &stores_read);
  }
  Report("summary: %u form sets, %u parsed, %u stores, %u read",
         static_cast<unsigned>(gFormRegistration.entry_count), static_cast<unsigned>(parsed),
         static_cast<unsigned>(stores), static_cast<unsigned>(stores_read));
  return EFI_SUCCESS;
}

}  // namespace

extern "C" EFIAPI EFI_STATUS efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  SetRuntimeBootServices(system_table->boot_services);
  RunLibraryConstructors();
  system_table->boot_services->set_watchdog_timer(0, 0, 0, nullptr);
  KeepFirmwareServices(image, system_table);
  const EFI_STATUS status = Run();
  if (EFI_ERROR(status)) Report("stopped: status 0x%llx", static_cast<unsigned long long>(status));
  for (int step = 0; step < kWaitSteps; ++step) gBootServices->stall(kWaitStepMicroseconds);
  RunLibraryDestructors();
  return status;
}

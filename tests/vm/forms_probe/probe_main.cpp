// A UEFI application that runs the engine's form-set registration over the forms that the
// platform's own drivers register, and reads their values as setup entry does. It connects every
// controller (network and TPM forms appear only then), loads the built setup data from its own
// copy, registers every HII handle's forms into the engine's tables and builds the variable
// cache, whose buffer and name/value stores are read through each driver's configuration access.
// It reports on the debug port (0xE9) what run_probe.py checks: one line for each form set with
// its GUID, title, pages and controls, one for each of its stores with the size read, and a
// summary. For a form set whose stores gave nothing, it also reports what the driver answers to
// each of the other request forms that the standard allows.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "browser/engine/form_tables.h"
#include "browser/engine/hii_config_strings.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/setup_data_validation.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/variable_cache.h"
#include "tests/vm/probe_support/probe_harness.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_config_routing.h"
#include "uefi/hii_database.h"
#include "uefi/ifr.h"
#include "uefi/system_table.h"

extern const uint8_t kProbeSetupData[];
extern const size_t kProbeSetupDataSize;

const char kProbeName[] = "forms-probe";

namespace {

constexpr size_t kTitleBytes = 80;
constexpr int kWaitSteps = 600;  // the launcher ends the machine once the summary is out

// A printable ASCII form of a UTF-16 text; other characters become '?'.
void ToAscii(const CHAR16* text, char (&out)[kTitleBytes]) {
  size_t length = 0;
  for (; text != nullptr && text[length] != 0 && length + 1 < sizeof(out); ++length) {
    const CHAR16 c = text[length];
    out[length] = (c >= 0x20 && c < 0x7F && c != '"') ? static_cast<char>(c) : '?';
  }
  out[length] = 0;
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

constexpr UINTN kAnswerChunk = 150;
constexpr UINTN kAnswerShown = 900;
constexpr UINTN kExportShown = 300;
constexpr UINTN kRequestCharacters = 4096;
// "GUID=" and the GUID's 32 digits: how a <ConfigHdr> begins.
constexpr UINTN kGuidPartCharacters = 5 + 32;

// An answer's status, length and its first characters, in chunks that fit a report line.
void ReportAnswer(const char* form, EFI_STATUS status, const CHAR16* answer, const CHAR16* request,
                  const CHAR16* progress, UINTN shown = kAnswerShown) {
  const UINTN length = answer == nullptr ? 0 : WideLength(answer);
  long consumed = -1;
  if (request != nullptr && progress != nullptr) consumed = static_cast<long>(progress - request);
  Report("    %s: status 0x%llx, progress at %ld, %u characters", form,
         static_cast<unsigned long long>(status), consumed, static_cast<unsigned>(length));
  for (UINTN at = 0; at < length && at < shown; at += kAnswerChunk) {
    char chunk[kAnswerChunk + 1];
    UINTN n = 0;
    for (; n < kAnswerChunk && answer[at + n] != 0; ++n) {
      const CHAR16 c = answer[at + n];
      chunk[n] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    chunk[n] = 0;
    Report("      %s", chunk);
  }
}

// `parts` joined into `out` (kRequestCharacters long).
void Join(CHAR16* out, std::initializer_list<const CHAR16*> parts) {
  UINTN n = 0;
  for (const CHAR16* part : parts) {
    for (UINTN i = 0; part[i] != 0 && n + 1 < kRequestCharacters; ++i) out[n++] = part[i];
  }
  out[n] = 0;
}

// The request forms that the standard allows, for a store the driver gave nothing for: asked of
// the driver's own configuration access and of configuration routing.
void TryRequestForms(const VARIABLE_RECORD& record) {
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = gHiiDatabase->get_package_list_handle(
      gHiiDatabase, reinterpret_cast<EFI_HII_HANDLE>(record.hii_handle), &driver);
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  if (!EFI_ERROR(status)) {
    status = gBootServices->handle_protocol(driver, &kHiiConfigAccessProtocolGuid,
                                            reinterpret_cast<void**>(&access));
  }
  Report("    driver's configuration access: status 0x%llx",
         static_cast<unsigned long long>(status));
  CHAR16* raw_header = nullptr;
  UINTN header_size = 0;
  if (EFI_ERROR(GetConfigHeader(&record, &raw_header, &header_size))) return;
  const PoolPtr<CHAR16> header(raw_header);
  // The header without the name's digits: "GUID=..&NAME=&PATH=..".
  static CHAR16 no_name[kRequestCharacters];
  const CHAR16* name_at = FindSubstring(header.get(), u"&NAME=");
  const CHAR16* path_at = FindSubstring(header.get(), u"&PATH=");
  if (name_at == nullptr || path_at == nullptr) return;
  UINTN n = 0;
  for (const CHAR16* c = header.get(); c < name_at + WideLength(u"&NAME="); ++c) {
    no_name[n++] = *c;
  }
  for (const CHAR16* c = path_at; *c != 0 && n + 1 < kRequestCharacters; ++c) no_name[n++] = *c;
  no_name[n] = 0;
  static CHAR16 request[kRequestCharacters];

  struct FORM {
    const char* label;
    const CHAR16* request;  // nullptr: everything the driver has
    bool through_routing;
  };
  static CHAR16 one_element[kRequestCharacters];
  static CHAR16 all_names[kRequestCharacters];
  static CHAR16 block[kRequestCharacters];
  Join(one_element, {header.get(), u"&", record.name});
  // Every name of the same store in one request.
  Join(all_names, {header.get()});
  for (UINTN slot = 0; slot < VariableCount(); ++slot) {
    const VARIABLE_RECORD* other = GetVariableRecord(slot);
    if (other == nullptr || other->hii_handle != record.hii_handle ||
        std::memcmp(&other->guid, &record.guid, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    Join(request, {all_names, u"&", other->name});
    Join(all_names, {request});
  }
  Join(block, {header.get(), u"&OFFSET=0&WIDTH=1"});
  const FORM forms[] = {
      {"access, no request", nullptr, false},
      {"access, header alone", header.get(), false},
      {"access, header with NAME empty", no_name, false},
      {"access, one element", one_element, false},
      {"access, every name of the store", all_names, false},
      {"access, OFFSET 0 WIDTH 1", block, false},
      {"routing, header alone", header.get(), true},
      {"routing, header with NAME empty", no_name, true},
      {"routing, one element", one_element, true},
      {"routing, OFFSET 0 WIDTH 1", block, true},
  };
  for (const FORM& form : forms) {
    CHAR16* answer = nullptr;
    CHAR16* progress = nullptr;
    if (form.through_routing) {
      status =
          gHiiConfigRouting->extract_config(gHiiConfigRouting, form.request, &progress, &answer);
    } else if (access != nullptr) {
      status = access->extract_config(access, form.request, &progress, &answer);
    } else {
      continue;
    }
    ReportAnswer(form.label, status, answer, form.request, progress);
    // Some drivers hand back what they built before refusing.
    if (answer != nullptr) gBootServices->free_pool(answer);
  }
}

// Every configuration that routing can export whose header carries the store's GUID.
void ReportExported(const VARIABLE_RECORD& record) {
  CHAR16* raw_header = nullptr;
  UINTN header_size = 0;
  if (EFI_ERROR(GetConfigHeader(&record, &raw_header, &header_size))) return;
  const PoolPtr<CHAR16> header(raw_header);
  CHAR16 guid_part[kGuidPartCharacters + 1];
  for (UINTN i = 0; i < kGuidPartCharacters; ++i) guid_part[i] = header.get()[i];
  guid_part[kGuidPartCharacters] = 0;
  CHAR16* all = nullptr;
  const EFI_STATUS status = gHiiConfigRouting->export_config(gHiiConfigRouting, &all);
  Report("    routing, export: status 0x%llx, %u characters",
         static_cast<unsigned long long>(status),
         static_cast<unsigned>(all == nullptr ? 0 : WideLength(all)));
  if (EFI_ERROR(status) || all == nullptr) return;
  for (const CHAR16* at = FindSubstring(all, guid_part); at != nullptr;
       at = FindSubstring(at + 1, guid_part)) {
    ReportAnswer("exported with its GUID", EFI_SUCCESS, at, nullptr, nullptr, kExportShown);
  }
  gBootServices->free_pool(all);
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
  bool tried = false;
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
      // The other request forms, once for each form set's stores.
      if (!tried) {
        tried = true;
        TryRequestForms(*record);
        ReportExported(*record);
      }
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
  StartProbe(system_table);
  KeepFirmwareServices(image, system_table);
  const EFI_STATUS status = Run();
  if (EFI_ERROR(status)) Report("stopped: status 0x%llx", static_cast<unsigned long long>(status));
  EndProbe(kWaitSteps);
  return status;
}

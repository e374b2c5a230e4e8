// The boot-flow table: what POST does with a "BootFlow" value that another component, the
// operating system or a POST hot key left, when POST applies it and when the boot list is
// exhausted; and the small handlers that feed the table (the OS indications at driver entry, the
// boot-menu request, external key actions).
#pragma once

#include "post/flow/boot_flow.h"
#include "uefi/base.h"
#include "uefi/board_contract.h"
#include "uefi/hii_package.h"

// The boot-flow values that the table knows.
enum BOOT_FLOW_VALUE : uint32_t {
  kBootFlowNormal = 0,
  kBootFlowForcedSetup = 1,
  kBootFlowSetupPage2 = 2,
  kBootFlowFirmwareUi = 4,  // the operating system asked for the firmware's user interface
  kBootFlowRetryBootList = 5,
  kBootFlowBootMenu = 6,
  // 7 is FIRST_OPTION_BOOT_FLOW, which the boot code shares.
  kBootFlowSetupPage9 = 9,
  kBootFlowHotKey = 0xA,
  kBootFlowProtocolLogo = 0xB,
  kBootFlowExternalKey = 0x1005,
  kBootFlowFlashUpdate = 0xA001,
  kBootFlowFlashUpdate2 = 0xA002,
  kBootFlowTableEnd = 0xFFFFFFFF,
};

struct BOOT_FLOW_ENTRY;
using BOOT_FLOW_FUNCTION = EFI_STATUS (*)(const BOOT_FLOW_ENTRY& row);

struct BOOT_FLOW_ENTRY {
  uint32_t value;
  uint16_t form_set_key1;  // 0: the row opens no page
  uint16_t form_set_key2;
  uint16_t form_id;
  uint16_t message_token;  // 0: no message
  uint16_t message_seconds;
  bool open_page;
  bool keep_result;  // false: the flow forces setup
  bool fallback_not_started;
  bool try_default_files;
  bool stop;  // no wait, no setup
  BOOT_FLOW_FUNCTION function;
};

inline constexpr EFI_GUID kTpmBootFlowVariableGuid = {
    0xB6460A49, 0x0AC1, 0x484F, {0xAE, 0x58, 0xF1, 0x6E, 0xB2, 0x39, 0xDB, 0x3D}};
inline constexpr EFI_GUID BOOT_FALLBACK_EVENT = {
    0x06449BC5, 0x4494, 0x4F8C, {0x87, 0x73, 0x1D, 0x24, 0x64, 0xC0, 0xE7, 0xEC}};

// The page index that the front end opens first when a row opened a page.
extern uint32_t gBootFlowPageIndex;

// The stored flow: "BootFlow", replaced by a non-zero "TPMBootFlow". Missing reads as 0.
uint32_t ReadStoredBootFlow();
void WriteStoredBootFlow(uint32_t value);

EFI_STATUS ApplyBootFlow();
EFI_STATUS RunBootFlowFallback();
EFI_STATUS RequestBootMenu(const BOOT_FLOW_ENTRY& row);
// The board's key-action providers; none in this configuration.
bool FindExternalKeyAction(uint16_t scan_code, CHAR16 unicode_char, uint32_t shift_state);
// At driver entry: "OsIndicationsSupported", and a request for the firmware's user interface
// turned into boot flow 4.
EFI_STATUS ApplyOsIndications();
// The first handler of the page fix-up at setup entry: the platform's root pages lose their
// parents, and pages reached from elsewhere are no longer listed among the top-level pages.
void FixUpSetupPageFlags();
// For the front end: the class and subclass of the form set that `handle` registered, the two
// values by which a boot-flow row names a page. EFI_INVALID_PARAMETER for an unknown handle.
EFI_STATUS GetPageIdsForHandle(EFI_HII_HANDLE handle, uint16_t* form_class,
                               uint16_t* form_subclass);

// The POST flow: the one call of the platform's boot phase that ends POST (hot keys and the
// time-out), applies the pending boot flow, enters setup when it was requested and then boots
// "BootNext" and the "BootOrder" options. In the ordinary flow it never returns.
#pragma once

#include <cstdint>

#include "browser/engine/post_services.h"
#include "uefi/base.h"

inline constexpr EFI_GUID kFlashUpdateRequestGuid = {
    0x96569704, 0xFCF8, 0x4D11, {0x99, 0x72, 0x95, 0xC0, 0xE1, 0xFF, 0x65, 0xB7}};
inline constexpr const CHAR16* kFlashUpdateRequestVariable = u"DudezIdUzored";

inline constexpr EFI_GUID POST_WAIT_START_EVENT = {
    0x1CBFC9B6, 0x7F1E, 0x4E9E, {0x80, 0x1F, 0xFB, 0xCE, 0x4D, 0x92, 0xA7, 0x6D}};
inline constexpr EFI_GUID POST_WAIT_END_EVENT = {
    0xCAD40D6E, 0xC871, 0x4398, {0x91, 0x0D, 0x2D, 0x74, 0xEE, 0x94, 0x71, 0x1A}};
inline constexpr EFI_GUID SETUP_RETURNED_EVENT = {
    0x03CCB061, 0xCDA8, 0x4C45, {0x96, 0x09, 0xEC, 0xDB, 0xCF, 0xD9, 0xE2, 0x39}};
inline constexpr EFI_GUID FIRST_BOOT_ATTEMPT_EVENT = {
    0xC48D651C, 0x9D0E, 0x4CE7, {0xAD, 0x39, 0xED, 0xD1, 0xAB, 0x83, 0x6B, 0x30}};

// The POST time-out when none is stored, in seconds; it is written back.
inline constexpr uint16_t kDefaultPostTimeoutSeconds = 10;
// A stored time-out of this value waits until a hot key ends the wait.
inline constexpr uint16_t kEndlessPostTimeout = 0xFFFF;

// The boot flow forced setup: setup is entered again each time it returns. It is one of the POST
// flag bytes that an override is told about.
extern uint8_t& gSetupForced;
// The same byte as the setup pages see it: while it is set, their boot entries boot nothing, as
// setup would only be entered again.
extern uint8_t& gPostNoBootFlag;
extern uint64_t gPostFlowDepth;
extern uint8_t gPostPrintEnabled;

// Slot 0 of the POST-manager interface.
EFI_STATUS EFIAPI RunPostBootFlow();
// The time-out timer's notify function: sets the byte that `context` points to.
void EFIAPI OnPostTimeout(EFI_EVENT event, void* context);
// Clears the boot flow in memory and in "BootFlow", and ends this call of the flow.
void ResetBootFlow();
// True when POST enters setup again each time it returns, so nothing may be booted from it.
bool SetupIsEnteredAgain();

struct VARIABLE_CACHE_ENTRY;
struct CONFIRMATION;
// The default handler of the defaults load that the text-mode defaults key and the front end's
// confirm dialog run: passes the defaults cache and the confirmation to the engine's load.
void ForwardFrameKeyHook(const VARIABLE_CACHE_ENTRY* defaults, const CONFIRMATION* question);

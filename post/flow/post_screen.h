// The POST screen: the consoles arriving, the screen set up once they are there (quiet-boot logo
// or text POST screen), POST input prepared once console input exists (hot keys, the boot
// password, the key poll), and the text screen's re-initialisation and whole-screen capture
// around prompts.
#pragma once

#include <cstdint>

#include "uefi/console_control.h"
#include "uefi/graphics_output.h"

// Bits of gConsoleMask: the console protocols that have arrived.
enum CONSOLE_BIT : uint32_t {
  kConsoleGraphicsOutput = 0x01,
  kConsoleControl = 0x02,
  kConsoleTextInput = 0x04,
  kConsoleTextOutput = 0x08,
  kConsolePointer = 0x10,
};
inline constexpr uint32_t kPostScreenConsoles =
    kConsoleGraphicsOutput | kConsoleControl | kConsoleTextOutput;

extern uint32_t gConsoleMask;
// Null until the POST screen was set up, and null when the platform has no console control.
extern EFI_CONSOLE_CONTROL_PROTOCOL* gConsoleControl;
extern EFI_GRAPHICS_OUTPUT_PROTOCOL* gGraphicsOutput;
// 0 off; 1 quiet boot; 2 quiet boot in the panel's native mode.
extern uint8_t gQuietBoot;
extern bool gPostScreenReady;
extern uint8_t gPostInputReady;
extern EFI_EVENT gPostKeyTimer;

// The file of the small image above the POST messages, and the sign-on section.
inline constexpr EFI_GUID kPostTextImageFileGuid = {
    0x63819805, 0x67BB, 0x46EF, {0xAA, 0x8D, 0x15, 0x24, 0xA1, 0x9A, 0x01, 0xE4}};
inline constexpr EFI_GUID kSignOnFileGuid = {
    0xA59A0056, 0x3341, 0x44B5, {0x9C, 0x9C, 0x6D, 0x76, 0xF7, 0x67, 0x38, 0x17}};
inline constexpr EFI_GUID kSignOnSectionGuid = {
    0x2EBE0275, 0x6458, 0x4AF9, {0x91, 0xED, 0xD3, 0xF4, 0xED, 0xB1, 0x00, 0xAA}};

// Refreshes gGraphicsOutput: the graphics output of the last handle that also has a device path.
void LocateGraphicsOutput();
void SetUpPostScreen();
void PreparePostInput();
void StartPostKeyTimer();
void StopPostKeyTimer();
void ReinitPostScreen();
// Switches the console to text or graphics when the platform has console control.
void SetConsoleScreenMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode);
// The whole graphics screen in quiet boot, or null; the caller hands it to RestoreScreenImage.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL* CaptureScreenImage(UINTN* width, UINTN* height);
void RestoreScreenImage(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* image, UINTN width, UINTN height);
// The text of the sign-on section, formatted and bounded by the section; null without one.
CHAR16* BuildSignOnText();

// Pictures on the POST screen: decoding a logo file, choosing a graphics mode for it (the mode
// closest to the picture, or the panel's native mode from its EDID), scaling it in native mode,
// placing it by a placement code and clipping it to the screen. While a logo is being collected
// for the boot-logo table, every drawn picture widens the logo's extent.
#pragma once

#include <cstdint>

#include "platform/byte_reader.h"
#include "post/flow/logo_decoders.h"
#include "uefi/base.h"
#include "uefi/graphics_output.h"

// Placement codes: where a picture goes. For the right and bottom codes, x and y are margins
// from the right and bottom edges; any code above kPlaceCentre puts the picture at (x, y).
enum LOGO_PLACEMENT : UINTN {
  kPlaceLeftTop = 0,
  kPlaceCentreTop = 1,
  kPlaceRightTop = 2,
  kPlaceRightCentre = 3,
  kPlaceRightBottom = 4,
  kPlaceCentreBottom = 5,
  kPlaceLeftBottom = 6,
  kPlaceLeftCentre = 7,
  kPlaceCentre = 8,
  kPlaceCustom = 9,
};

// The rectangle covered by the pictures drawn while collecting. `collecting` is 0 when not
// collecting, 1 when the next picture starts the extent, and counts up from there.
struct LOGO_EXTENT {
  uint8_t collecting;
  uint64_t left;
  uint64_t top;
  uint64_t right;
  uint64_t bottom;
};
extern LOGO_EXTENT gLogoExtent;

// 1 while logos larger than the screen are scaled to it rather than the mode changed.
extern uint8_t gLogoNativeMode;
// The screen size in effect when the logo was drawn; the boot sets that mode again.
extern uint64_t gLogoScreenWidth;
extern uint64_t gLogoScreenHeight;

// The screen: graphics output on the console-output handle, else the first one found.
EFI_GRAPHICS_OUTPUT_PROTOCOL* FindPostGraphicsOutput();
// The current mode's resolution; 0 x 0 without graphics output.
void GetGopResolution(UINTN* width, UINTN* height);
// Sets the mode nearest to width x height (smallest sum of differences; the later mode on a tie).
void SetClosestGopMode(UINTN width, UINTN height);
// The panel's native mode when the quiet-boot byte asks for it, else 1024 x 768.
void SelectPanelNativeMode();

// Draws `pixels` (w x h, rows `stride` pixels apart) by placement, clipped to the screen. A
// picture that lies wholly off the screen draws nothing.
void DrawImageAt(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, UINTN placement, UINTN width,
                 UINTN height, INTN x, INTN y, UINTN stride);

// Merges a drawn rectangle into the extent (`add`), or reads the extent back.
void UpdateLogoExtent(UINTN* x, UINTN* y, UINTN* width, UINTN* height, bool add);

// Decodes a BMP or JPEG logo and draws it. The decoded size goes to *width and *height.
// EFI_UNSUPPORTED without graphics output, for another format or an empty image; a decoding
// failure is returned. A picture larger than the screen (after any mode change) is left out, with
// success. *refusal, when given, says why a file was not drawn, or is kNone.
EFI_STATUS DrawLogoImage(ByteSpan image, UINTN placement, INTN x, INTN y, bool allow_mode_change,
                         UINTN* width, UINTN* height, LogoRefusal* refusal = nullptr);

// The raw section of a firmware-volume file, from the first volume that has it.
EFI_STATUS ReadFirmwareVolumeRawSection(const EFI_GUID& file, void** buffer, UINTN* size);

// Renders `text` in one line through the HII font: a new pool bitmap of *width x *height pixels
// (rows *stride pixels apart) that the caller frees.
EFI_STATUS RenderTextImage(const CHAR16* text, EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground,
                           EFI_GRAPHICS_OUTPUT_BLT_PIXEL background, UINTN* width, UINTN* height,
                           EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, UINTN* stride);

// The boot-flow row of the platform's logo protocol.
EFI_STATUS DrawProtocolLogo(const void* row);

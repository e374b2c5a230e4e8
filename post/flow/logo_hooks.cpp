/*
 * Runs the picture steps of POST. DrawPostLogoHook draws the default logo and then the badges into
 * one shared extent, and only if neither failed goes on to the boot-logo table and the setup
 * prompt. A large screen gets the prompt as an image from DrawSecondLogoHook instead of as text.
 * The hooks steer the drawing code through gLogoNativeMode and gLogoExtent.collecting, which must
 * be set before a draw. ApplyPendingReset stands apart and carries out a reset asked for through a
 * protocol.
 */
#include "post/flow/logo_hooks.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/password_record.h"
#include "browser/engine/post_services.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_value.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/logo_table.h"
#include "post/string_tokens.h"
#include "uefi/board_contract.h"
#include "uefi/logo_protocols.h"

bool gBootLogoRefused = false;

namespace {

constexpr EFI_GUID kSetupPromptImageFile = {
    0x88eab212, 0xc64f, 0x4de0, {0xb8, 0x3c, 0x0d, 0xbe, 0x61, 0x4e, 0xea, 0xcc}};

constexpr UINTN kSetupVariableSlot = 0;  // "Setup"
constexpr UINTN kShowSetupPromptOffset = 447;
constexpr uint8_t kQuietBootNativeMode = 2;
constexpr UINTN kLargeScreenWidth = 3840;
constexpr UINTN kLargeScreenHeight = 2160;
constexpr UINTN kSetupPromptMargin = 60;
constexpr uint32_t kSetupPromptForeground = 0x00989898;
constexpr uint32_t kSetupPromptBackground = 0x00000000;
constexpr const CHAR16* kSetupPrompt = u"Please press DEL or F2 to enter UEFI BIOS setting";

// An unreadable value counts as 0, which keeps the prompt away in both hooks.
uint8_t SetupByte(UINTN offset) {
  uint8_t value = 0;
  if (EFI_ERROR(GetSetupValue(kSetupVariableSlot, offset, sizeof(value), &value, false))) return 0;
  return value;
}

bool QuietBootSelectsNativeMode() {
  const SecretBuffer record = ReadPasswordRecord();
  return record.Size() >= sizeof(SETUP_PASSWORD_RECORD) &&
         record.Data()[offsetof(SETUP_PASSWORD_RECORD, quiet_boot)] == kQuietBootNativeMode;
}

// One side is enough: 3840 x 1600 counts as large, 3440 x 1440 does not.
bool IsLargeScreen() {
  UINTN width = 0, height = 0;
  GetGopResolution(&width, &height);
  return width >= kLargeScreenWidth || height >= kLargeScreenHeight;
}

// A logo file that was there but not drawn says why on the text POST screen, where the messages
// wait below the sign-on line.
void TellWhyTheLogoIsMissing(LogoRefusal refusal) {
  EFI_STRING_ID reason = 0;
  // There is no default case: a new refusal value needs its own string here, or reason stays 0.
  switch (refusal) {
    case LogoRefusal::kNone:
      return;
    case LogoRefusal::kNotAPicture:
      reason = kStrLogoNotAPicture;
      break;
    case LogoRefusal::kBmpKind:
      reason = kStrLogoBmpKind;
      break;
    case LogoRefusal::kJpegProgressive:
      reason = kStrLogoJpegProgressive;
      break;
    case LogoRefusal::kJpegKind:
      reason = kStrLogoJpegKind;
      break;
    case LogoRefusal::kDamaged:
      reason = kStrLogoDamaged;
      break;
    case LogoRefusal::kTooLarge:
      reason = kStrLogoTooLarge;
      break;
  }
  const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, reason, nullptr));
  if (text != nullptr) gPostManagerInterface.print_post_message(text.get());
}

// The default logo of the firmware volumes; false when it failed to draw.
bool DrawDefaultLogo(bool* attempted) {
  void* file = nullptr;
  UINTN size = 0;
  // A missing file is not a failure: the badges can still be published, and *attempted stays
  // false, so the first badge may change the graphics mode.
  if (EFI_ERROR(ReadFirmwareVolumeRawSection(kDefaultLogoFileGuid, &file, &size))) return true;
  PoolPtr<uint8_t> owned(static_cast<uint8_t*>(file));
  UINTN placement = kPlaceCentre;
  if (QuietBootSelectsNativeMode()) {
    gLogoNativeMode = 1;
    // Must come before DrawLogoImage, which scales to the resolution in force.
    SelectPanelNativeMode();
    placement = kPlaceCentreTop;
  } else {
    gLogoNativeMode = 0;
  }
  gLogoExtent.collecting = 1;
  *attempted = true;
  UINTN width = 0, height = 0;
  LogoRefusal refusal = LogoRefusal::kNone;
  const EFI_STATUS status =
      DrawLogoImage(ByteSpan(owned.get(), size), placement, 0, 0, true, &width, &height, &refusal);
  // A picture larger than the screen sets this too, though DrawLogoImage returns success for it.
  gBootLogoRefused = refusal != LogoRefusal::kNone;
  TellWhyTheLogoIsMissing(refusal);
  return !EFI_ERROR(status);
}

// The images of every OEM badging protocol, instance after instance.
bool DrawBadges(bool* attempted) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kOemBadgingProtocolGuid, nullptr,
                                                    &count, &handles))) {
    return true;
  }
  bool all_drew = true;
  for (UINTN i = 0; i < count; ++i) {
    EFI_OEM_BADGING_PROTOCOL* badging = nullptr;
    if (EFI_ERROR(gBootServices->handle_protocol(handles[i], &kOemBadgingProtocolGuid,
                                                 reinterpret_cast<void**>(&badging)))) {
      continue;
    }
    // If the default logo already started the extent, its count is kept; setting it back to 1
    // would make the first badge discard the logo's rectangle.
    if (gLogoExtent.collecting == 0) gLogoExtent.collecting = 1;
    uint32_t instance = 0;
    for (;;) {
      EFI_BADGING_FORMAT format = EfiBadgingFormatUnknown;
      uint8_t* image = nullptr;
      UINTN size = 0, x = 0, y = 0;
      uint32_t attribute = 0;
      if (EFI_ERROR(
              badging->get_image(badging, &instance, &format, &image, &size, &attribute, &x, &y))) {
        break;
      }
      PoolPtr<uint8_t> owned(image);
      UINTN width = 0, height = 0;
      // Only the first picture attempted may change the mode, since a mode switch clears the
      // screen and earlier pictures would be lost.
      const bool allow_mode_change = !*attempted;
      *attempted = true;
      // The badge's attribute serves as the placement code. A failed badge does not stop the loop,
      // but it keeps the table and the text prompt from following.
      if (image == nullptr ||
          EFI_ERROR(DrawLogoImage(ByteSpan(image, size), attribute, static_cast<INTN>(x),
                                  static_cast<INTN>(y), allow_mode_change, &width, &height))) {
        all_drew = false;
      }
    }
  }
  gBootServices->free_pool(handles);
  return all_drew;
}

}  // namespace

void DrawPostLogoHook() {
  bool attempted = false;
  const bool logo_drew = DrawDefaultLogo(&attempted);
  const bool badges_drew = DrawBadges(&attempted);
  // Ends the collection here, so that nothing drawn below can widen the extent through
  // DrawImageAt.
  gLogoExtent.collecting = 0;

  if (logo_drew && badges_drew) {
    UINTN x = 0, y = 0, width = 0, height = 0;
    UpdateLogoExtent(&x, &y, &width, &height, false);
    // Only a logo that really reached the screen is published.
    if (gLogoNativeMode != 0 && width != 0 && height != 0) {
      uint8_t* image = CaptureLogoAsBmp();
      if (image != nullptr) {
        InstallBgrtTable(image, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      }
    }
    if (!IsLargeScreen() && SetupByte(kShowSetupPromptOffset) == 1) {
      gPostManagerInterface.draw_post_text_image(kSetupPrompt, 0, kSetupPromptMargin,
                                                 kPlaceCentreBottom, kSetupPromptForeground,
                                                 kSetupPromptBackground);
    }
  }
  // Reached with or without a logo; the size that DrawLogoImage stored gives way to that of the
  // mode now in force.
  UINTN width = 0, height = 0;
  GetGopResolution(&width, &height);
  gLogoScreenWidth = width;
  gLogoScreenHeight = height;
}

void ApplyPendingReset() {
  PENDING_RESET_PROTOCOL* pending = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPendingResetProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&pending))) ||
      pending == nullptr || pending->pending == 0) {
    return;
  }
  // Cleared before the call, because a successful reset does not return.
  pending->pending = 0;
  gRuntimeServices->reset_system(static_cast<EFI_RESET_TYPE>(pending->reset_type), EFI_SUCCESS, 0,
                                 nullptr);
}

void DrawSecondLogoHook() {
  if (!IsLargeScreen() || SetupByte(kShowSetupPromptOffset) == 0) return;
  void* file = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadFirmwareVolumeRawSection(kSetupPromptImageFile, &file, &size))) return;
  PoolPtr<uint8_t> owned(static_cast<uint8_t*>(file));
  // With native mode off, the image keeps its own size even though a collection is running. As a
  // mode change is not allowed either, an image larger than the screen is left out.
  gLogoNativeMode = 0;
  gLogoExtent.collecting = 1;
  UINTN width = 0, height = 0;
  DrawLogoImage(ByteSpan(owned.get(), size), kPlaceCentreBottom, 0, 0, false, &width, &height);
  gLogoExtent.collecting = 0;
}

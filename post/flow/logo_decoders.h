// The decoders of the POST logos: a BMP or baseline JPEG file held in memory becomes rows of
// graphics-output pixels (blue, green, red, reserved), top row first, ready for a Blt. Every
// size, offset and count in a file is checked against the file's size before it is used; a file
// outside the decoders' subset, cut short or of zero size is EFI_UNSUPPORTED.
//
// Both take the caller's buffer when *pixels is not null: EFI_BUFFER_TOO_SMALL, with the needed
// size in *buffer_size, when it is too small. Otherwise they allocate one (the caller frees it
// with FreePoolBuffer) and store its size; EFI_OUT_OF_RESOURCES when that fails. A caller's
// buffer is never freed or replaced.
#pragma once

#include <cstdint>

#include "platform/byte_reader.h"
#include "uefi/base.h"
#include "uefi/graphics_output.h"

// Pictures of this many pixels or more are refused.
inline constexpr uint64_t kMaxLogoPixels = 0x40000000;

// Why a logo file was not drawn: each names a line that POST shows in the logo's place. A
// decoder that runs out of memory gives no reason: the file is not at fault.
enum class LogoRefusal : uint8_t {
  kNone,
  kNotAPicture,      // neither a BMP nor a JPEG file
  kBmpKind,          // a BMP kind outside the subset
  kJpegProgressive,  // a progressive JPEG
  kJpegKind,         // another JPEG kind: 12-bit, CMYK, arithmetic or lossless coding
  kDamaged,          // a file cut short, or whose headers do not fit together
  kTooLarge,         // a picture larger than the screen
};

// BMPs with a header of 40 to 124 bytes: uncompressed at 1, 4, 8, 16 (5 bits a colour), 24 and
// 32 bits per pixel, 16 and 32 bits with colour masks, and run-length coded at 4 and 8 bits; rows
// bottom-up or (uncompressed) top-down. The palette follows the header, whatever its size.
// *refusal, when given, says why a file is refused.
EFI_STATUS DecodeBmpImage(ByteSpan file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, UINTN* buffer_size,
                          UINTN* height, UINTN* width, LogoRefusal* refusal = nullptr);

// Baseline JPEGs in colour (4:4:4, 4:2:2, 4:4:0, 4:2:0, 4:1:1) or grey. The picture is decoded into
// an area padded to whole 16 x 16 blocks, then its rows are moved together in place, so that on
// success the row length equals the width. The buffer must hold the padded area.
EFI_STATUS DecodeJpegImage(ByteSpan file, EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels,
                           UINTN* buffer_size, uint32_t* height, uint32_t* width,
                           uint32_t* row_length, LogoRefusal* refusal = nullptr);

// The download client: fetches the firmware archive over the HTTP client's connection, unpacks
// its first member, and once the flash utility's check has passed leaves a copy of the image on
// every USB drive. GetProgress lets a progress box follow the transfer.
#pragma once

#include <cstddef>

#include "netupdate/clients/http_client.h"
#include "platform/byte_reader.h"

inline constexpr EFI_GUID kDownloadClientProtocolGuid = {
    0xf43b7ac1, 0xf230, 0x4037, {0xb2, 0x08, 0x09, 0x5d, 0x64, 0x85, 0x8c, 0xb6}};

struct DOWNLOAD_CLIENT_PROTOCOL;

// Fetches `path` from `host`; with `unzip` unpacks the archive, and with `copy` as well copies
// the image to USB drives when the session's verify_image accepts it. On success `image` and
// `image_size` name the session's image (it stays the session's).
using DOWNLOAD_FILE = EFI_STATUS(EFIAPI*)(DOWNLOAD_CLIENT_PROTOCOL* self, const char* host,
                                          const char* path, uint8_t unzip, uint8_t copy,
                                          void** image, UINTN* image_size);
using DOWNLOAD_GET_PROGRESS = EFI_STATUS(EFIAPI*)(DOWNLOAD_CLIENT_PROTOCOL* self, uint64_t* total,
                                                  uint64_t* received);

struct DOWNLOAD_CLIENT_PROTOCOL {
  HTTP_SESSION* session;
  DOWNLOAD_FILE download_file;
  DOWNLOAD_GET_PROGRESS get_progress;
};
static_assert(offsetof(DOWNLOAD_CLIENT_PROTOCOL, download_file) == 8);
static_assert(sizeof(DOWNLOAD_CLIENT_PROTOCOL) == 24);

extern DOWNLOAD_CLIENT_PROTOCOL gDownloadClientProtocol;

// Unpacks the first member of the session's archive into the session's image, and names the
// download after it. EFI_SUCCESS, EFI_CRC_ERROR for an archive that is refused or does not
// check, or EFI_OUT_OF_RESOURCES.
EFI_STATUS UnzipRom(HTTP_SESSION* session);

// A name a copy may take: a plain file name ending in ".cap" or ".CAP", without a separator, a
// colon or a control character.
bool IsPlainCapsuleName(const CHAR16* name);
// A device path that begins with an ACPI, a PCI and a USB node: a drive on a root port.
bool IsUsbDrivePath(ByteSpan device_path);

// Writes the session's image under the download's name into the root of every USB drive, after
// `verify` has accepted it; an existing file of that name ends up holding exactly the image.
// Returns the status of the last step done.
EFI_STATUS CopyFileToUSB(HTTP_SESSION* session, IMAGE_VERIFIER verify);

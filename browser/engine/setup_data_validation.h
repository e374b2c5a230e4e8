// The one check of SETUP_DATA, made when it is loaded: after it, every table pointer and every
// record that the header and the lists lead to lies inside the image, aligned for its record.
#pragma once

#include "platform/byte_reader.h"
#include "uefi/base.h"

// EFI_SUCCESS when the image is sound; EFI_VOLUME_CORRUPTED when an offset, a count or a record
// leaves the image, a record is misaligned, a page names a missing form set, or the variable list
// is empty.
EFI_STATUS ValidateSetupData(ByteSpan setup_data);

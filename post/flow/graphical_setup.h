// The graphical front end's entry, which POST and the form browser call to run setup or the boot
// menu. The front end defines it; without graphics output or the platform pointer it shows
// nothing and returns EFI_NOT_FOUND, and POST goes on to boot.
#pragma once

#include "uefi/base.h"

EFI_STATUS RunGraphicalSetup();

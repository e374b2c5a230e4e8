// The tables that the form-set registration builds at setup entry from the setup data and the
// live forms, and their release.
#pragma once

#include "uefi/base.h"

// Frees what a registration built and points the working lists back at the setup data.
void ReleaseFormTables();

// Tells the owner of every interactive control that its form opens or closes.
void SendFormOpenClose(bool open);

// Registers the forms of every HII handle into the working tables. EFI_NOT_READY without setup
// data.
EFI_STATUS RegisterFormsPackages();

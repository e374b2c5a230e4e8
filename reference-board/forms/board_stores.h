// The variable stores of the board's form set. Each is declared as an EFI variable store under
// the name and GUID that the setup utility gives the variable's slot, so that the parse binds the
// questions to those slots; the stores of run-time lists and actions are boot-service variables
// that the setup utility fills in and never keeps.
#pragma once

#include "uefi/ifr_builder.h"

void DeclareBoardStores(IfrPackageBuilder& forms);

#include "frontend/network_wizard_fields.h"

#include "browser/lib/pool.h"

CHAR16* gAccountText = nullptr;
CHAR16* gPasswordText = nullptr;
uint16_t gFixedIpFields[kFixedIpFieldCount] = {};

bool AllocateWizardTexts() {
  constexpr UINTN kTextBytes = (kWizardTextCharacters + 1) * sizeof(CHAR16);
  if (gAccountText == nullptr) gAccountText = static_cast<CHAR16*>(AllocZeroedBuffer(kTextBytes));
  if (gPasswordText == nullptr) {
    gPasswordText = static_cast<CHAR16*>(AllocZeroedBuffer(kTextBytes));
  }
  return gAccountText != nullptr && gPasswordText != nullptr;
}

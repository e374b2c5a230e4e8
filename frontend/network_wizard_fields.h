// What the network connection wizard's edit boxes hold: the PPPoE account and password as typed,
// and the four fixed addresses, one octet a field. Their window stores what a box commits and shows
// it back, and the online update reads it when it connects.
#pragma once

#include <cstdint>

#include "frontend/window.h"
#include "uefi/base.h"

// The account and password buffers: 255 characters and the terminator each; they stay null
// until the online update has started.
inline constexpr UINTN kWizardTextCharacters = 255;
extern CHAR16* gAccountText;
extern CHAR16* gPasswordText;
// Allocates whichever of the two buffers is not there yet; false when one could not be had.
bool AllocateWizardTexts();

// Address, subnet mask, gateway and primary DNS server, four octets each.
inline constexpr UINTN kFixedIpFieldCount = 16;
extern uint16_t gFixedIpFields[kFixedIpFieldCount];

// The first octet of the address, the gateway and the DNS server is a unicast class address.
inline constexpr uint16_t kFirstOctetLimit = 223;
inline constexpr uint16_t kOctetLimit = 255;
// The limit of field `index`, counted from the address's first octet.
constexpr uint16_t FixedIpFieldLimit(UINTN index) {
  return (index == 0 || index == 8 || index == 12) ? kFirstOctetLimit : kOctetLimit;
}

// The wizard's boxes as a window: a committed text or octet is kept, and the boxes show it.
IWindow* WizardFieldsWindow();

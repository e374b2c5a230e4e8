#include "frontend/network_wizard_fields.h"

CHAR16* gAccountText = nullptr;
CHAR16* gPasswordText = nullptr;
uint16_t gFixedIpFields[kFixedIpFieldCount] = {};

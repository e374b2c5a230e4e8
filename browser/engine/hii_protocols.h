// The HII protocols that the engine uses throughout: font, database, string and configuration
// routing. They are located at driver entry and again by every LocateHiiProtocols.
#pragma once

#include "uefi/hii_config_routing.h"
#include "uefi/hii_database.h"
#include "uefi/hii_font.h"
#include "uefi/hii_string.h"

extern EFI_HII_FONT_PROTOCOL* gHiiFont;
extern EFI_HII_DATABASE_PROTOCOL* gHiiDatabase;
extern EFI_HII_STRING_PROTOCOL* gHiiString;
extern EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiConfigRouting;
extern bool gHiiConfigRoutingFound;

// Locates font, database and string (the first failure is returned), then configuration routing
// unless it was found before.
EFI_STATUS LocateHiiProtocols();

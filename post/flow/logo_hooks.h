// The handlers of the POST-logo hook point: the firmware's logo and the OEM badges (with the
// boot-logo table and the enter-setup prompt), a reset that another driver left pending, and the
// ready-made prompt image of 4K screens.
#pragma once

void DrawPostLogoHook();
void ApplyPendingReset();
void DrawSecondLogoHook();

// Set by DrawPostLogoHook when the default logo file is there but POST refused to draw it; the
// POST screen then leaves the logo for the start-up lines, where the reason stands.
extern bool gBootLogoRefused;

// The board's changes to three text-mode control classes, installed at the first setup entry:
// the date and numeric controls stop drawing themselves, the numeric control takes only ticks,
// and the date and time controls take a pointer select anywhere on their row and handle typed
// input by the board's rules. The changes go into the classes' shared method tables, so every
// later control of those classes has them.
#pragma once

// A handler of the page fix-up at setup entry. Running it again writes the same operations.
void InstallTextControlOverrides();

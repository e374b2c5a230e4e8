// The front end's side of the engine's hand-offs that no dialog of the front end serves yet: the
// questions of a driver's action request ask nothing.
#include "browser/engine/front_end_services.h"

void ConfirmResetWithoutSaving() {}
void ConfirmSaveAndExit() {}
void ConfirmExitWithoutSaving() {}

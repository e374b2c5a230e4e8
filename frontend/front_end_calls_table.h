// The front end's answers to what controls ask of it (gui/framework/front_end_calls.h): its
// message box, showing the current window again, the list popup's choice; and its theme's palette
// for the widgets. Installed while a run of the front end lasts; outside it the graphics layer's
// harmless defaults answer.
#pragma once

void InstallFrontEndCalls();
void RemoveFrontEndCalls();

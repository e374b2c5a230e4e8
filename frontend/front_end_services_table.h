// The front end's answers to what the engine asks of it (browser/engine/front_end_services.h):
// the setup run, the Exit questions and actions, and the page nodes. The driver installs them at
// entry, before the engine or POST can ask for setup.
#pragma once

void InstallFrontEndServices();

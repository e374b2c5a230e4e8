// What the driver gives the layers below it: its build settings and hook table, and the tables
// through which the engine and POST call the layers above them. The image entry installs them
// before the engine starts, so every call upward reaches the layer that serves it.
#pragma once

void InstallLayerServices();

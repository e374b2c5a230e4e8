// The tools that hot keys open: the boot menu (F8), the fan window (F6) and the screenshot (F12).
#pragma once

void OpenBootMenuKey();
void OnFanKey();
void CaptureScreen();

#include "frontend/tools/hot_key_tools.h"

// The boot menu popup, the fan window and the screenshot are not built yet: their keys do nothing.
void OpenBootMenuKey() {}
void OnFanKey() {}
void CaptureScreen() {}

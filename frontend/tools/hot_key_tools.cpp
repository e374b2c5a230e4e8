#include "frontend/tools/hot_key_tools.h"

// The fan window is not built yet: its key does nothing. The boot menu's key is the boot menu
// popup's, the screenshot's key the screenshot popup's.
void OnFanKey() {}

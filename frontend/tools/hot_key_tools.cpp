#include "frontend/tools/hot_key_tools.h"

// The boot menu popup is not built yet: its key does nothing. The fan window's key is the fan
// window's, the screenshot's the screenshot popup's.
void OpenBootMenuKey() {}

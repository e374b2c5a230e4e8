#include "frontend/tools/hot_key_tools.h"

// The boot menu popup and the fan window are not built yet: their keys do nothing. The
// screenshot's key is the screenshot popup's.
void OpenBootMenuKey() {}
void OnFanKey() {}

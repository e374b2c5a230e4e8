#include "post/security/hdd_security.h"

// The freeze goes through the board's HDD security protocol, which this firmware does not call
// yet; without it no drive is locked, and there is nothing to freeze.
void FreezeHddSecurityDevices() {}

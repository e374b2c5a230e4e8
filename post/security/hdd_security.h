// HDD security: the drives' password state, which must be frozen before an operating system runs.
#pragma once

// Freezes the security state of every password-protected drive, once per boot.
void FreezeHddSecurityDevices();

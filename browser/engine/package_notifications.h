// The HII database's notifications about forms packages while setup runs. The notify function
// only queues (with a checked copy of a new package); the loop that shows setup applies the
// queue between two passes, so the tables never change under a running driver call.
#pragma once

#include "uefi/hii_database.h"

EFI_STATUS EFIAPI PackageNotifyCallback(uint8_t package_type, const EFI_GUID* package_guid,
                                        const EFI_HII_PACKAGE_HEADER* package,
                                        EFI_HII_HANDLE handle,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notify_type);

// True while notifications wait to be applied.
bool PackageNotificationsPending();
// Coalesces the queue and applies it, oldest first. Leaves it alone while a driver call runs.
void ProcessPackageNotifications();
// Drops whatever is queued.
void DiscardPackageNotifications();

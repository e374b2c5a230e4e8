// Traces what the product published once its driver ran: its POST-manager protocol, and its own
// string package, read back through the firmware's HII string protocol in two languages.
#pragma once

#include "uefi/post_manager.h"
#include "uefi/system_table.h"

// The product's POST-manager interface, or null when the product did not load.
POST_MANAGER_PROTOCOL* ReportProduct(EFI_BOOT_SERVICES* boot_services);

#include "browser/engine/hii_protocols.h"

#include "browser/lib/firmware_services.h"

EFI_HII_FONT_PROTOCOL* gHiiFont = nullptr;
EFI_HII_DATABASE_PROTOCOL* gHiiDatabase = nullptr;
EFI_HII_STRING_PROTOCOL* gHiiString = nullptr;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiConfigRouting = nullptr;
bool gHiiConfigRoutingFound = false;

namespace {

template <typename Protocol>
EFI_STATUS Locate(const EFI_GUID& guid, Protocol** interface) {
  return gBootServices->locate_protocol(&guid, nullptr, reinterpret_cast<void**>(interface));
}

}  // namespace

EFI_STATUS LocateHiiProtocols() {
  EFI_STATUS status = Locate(kHiiFontProtocolGuid, &gHiiFont);
  if (EFI_ERROR(status)) return status;
  status = Locate(kHiiDatabaseProtocolGuid, &gHiiDatabase);
  if (EFI_ERROR(status)) return status;
  status = Locate(kHiiStringProtocolGuid, &gHiiString);
  if (EFI_ERROR(status)) return status;
  if (gHiiConfigRoutingFound) return EFI_SUCCESS;
  status = Locate(kHiiConfigRoutingProtocolGuid, &gHiiConfigRouting);
  gHiiConfigRoutingFound = !EFI_ERROR(status);
  return status;
}

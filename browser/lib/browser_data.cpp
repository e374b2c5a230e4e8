#include "browser/lib/browser_data.h"

#include <cstring>

#include "browser/lib/config_strings.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "uefi/form_browser.h"
#include "uefi/hii_config_routing.h"

namespace {

// The header in front of the browser's results that makes them a configuration request.
constexpr CHAR16 kRequestHeader[] = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
constexpr UINTN kRequestHeaderCharacters = std::size(kRequestHeader) - 1;

EFI_FORM_BROWSER2_PROTOCOL* gFormBrowser = nullptr;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gRouting = nullptr;

bool LocateProtocols() {
  if (gFormBrowser == nullptr &&
      EFI_ERROR(gBootServices->locate_protocol(&kFormBrowser2ProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&gFormBrowser)))) {
    gFormBrowser = nullptr;
  }
  if (gRouting == nullptr &&
      EFI_ERROR(gBootServices->locate_protocol(&kHiiConfigRoutingProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&gRouting)))) {
    gRouting = nullptr;
  }
  return gFormBrowser != nullptr && gRouting != nullptr;
}

}  // namespace

EFI_STATUS SetBrowserData(UINTN block_size, const uint8_t* block, const EFI_GUID* variable_guid,
                          const CHAR16* variable_name) {
  if (!LocateProtocols()) return EFI_NOT_FOUND;
  UINTN results_size = 0;
  EFI_STATUS status = gFormBrowser->browser_callback(gFormBrowser, &results_size, nullptr, true,
                                                     variable_guid, variable_name);
  if (status != EFI_BUFFER_TOO_SMALL) return status;

  const UINTN capacity = kRequestHeaderCharacters + results_size + 1;
  const UINTN buffer_size = capacity * sizeof(CHAR16);
  const PoolPtr<CHAR16> request(AllocateZeroedPool<CHAR16>(buffer_size));
  if (request == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(request.get(), kRequestHeader, kRequestHeaderCharacters * sizeof(CHAR16));
  status = gFormBrowser->browser_callback(gFormBrowser, &results_size,
                                          request.get() + kRequestHeaderCharacters, true,
                                          variable_guid, variable_name);
  if (EFI_ERROR(status)) return status;

  // Without its values the browser's result asks for the same offsets and widths.
  StripConfigValues(request.get(), buffer_size);
  CHAR16* response = nullptr;
  CHAR16* progress = nullptr;
  status =
      gRouting->block_to_config(gRouting, request.get(), block, block_size, &response, &progress);
  if (EFI_ERROR(status)) return status;
  UINTN response_size = WideLength(response) + 1;
  status = gFormBrowser->browser_callback(gFormBrowser, &response_size, response, false,
                                          variable_guid, variable_name);
  FreePoolBuffer(response);
  return status;
}

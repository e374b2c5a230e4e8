// The HII configuration routing protocol of the fake firmware. BlockToConfig and ConfigToBlock
// convert as the standard defines; ExtractConfig and RouteConfig hand each request to the
// configuration-access protocol on the handle whose device path is the request's PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/fake/bound_protocol.h"
#include "uefi/hii_config_routing.h"

class FakePool;
class FakeProtocolDatabase;

class FakeConfigRouting {
 public:
  FakeConfigRouting(FakeProtocolDatabase& protocols, FakePool& pool);

  EFI_HII_CONFIG_ROUTING_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // Services (public for the protocol functions).
  EFI_STATUS ExtractConfig(const CHAR16* request, CHAR16** progress, CHAR16** results);
  EFI_STATUS RouteConfig(const CHAR16* configuration, CHAR16** progress);
  EFI_STATUS BlockToConfig(const CHAR16* request, const uint8_t* block, UINTN block_size,
                           CHAR16** config, CHAR16** progress);
  EFI_STATUS ConfigToBlock(const CHAR16* response, uint8_t* block, UINTN* block_size,
                           CHAR16** progress);

 private:
  CHAR16* PoolString(const std::u16string& text);
  // The handle whose device path is the PATH element of `request`, with its config access.
  const struct EFI_HII_CONFIG_ACCESS_PROTOCOL* AccessFor(const std::u16string& request);

  FakeProtocolDatabase& protocols_;
  FakePool& pool_;
  BOUND_PROTOCOL<EFI_HII_CONFIG_ROUTING_PROTOCOL, FakeConfigRouting> protocol_;
};

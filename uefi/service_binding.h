// The service-binding protocol through which a network driver hands out children (one TCP
// connection, one UDP endpoint, one managed-network instance), and the GUIDs of the bindings the
// online update uses.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kTcp4ServiceBindingProtocolGuid = {
    0x00720665, 0x67eb, 0x4a99, {0xba, 0xf7, 0xd3, 0xc3, 0x3a, 0x1c, 0x7c, 0xc9}};
inline constexpr EFI_GUID kUdp4ServiceBindingProtocolGuid = {
    0x83f01464, 0x99bd, 0x45e5, {0xb3, 0x83, 0xaf, 0x63, 0x05, 0xd8, 0xe9, 0xe6}};
inline constexpr EFI_GUID kIp4ServiceBindingProtocolGuid = {
    0xc51711e7, 0xb4bf, 0x404a, {0xbf, 0xb8, 0x0a, 0x04, 0x8e, 0xf1, 0xff, 0xe4}};
inline constexpr EFI_GUID kManagedNetworkServiceBindingProtocolGuid = {
    0xf36ff770, 0xa7e1, 0x42cf, {0x9e, 0xd2, 0x56, 0xf0, 0xf2, 0x71, 0xf4, 0x4c}};

struct EFI_SERVICE_BINDING_PROTOCOL;

using EFI_SERVICE_BINDING_CREATE_CHILD = EFI_STATUS(EFIAPI*)(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                             EFI_HANDLE* child_handle);
using EFI_SERVICE_BINDING_DESTROY_CHILD = EFI_STATUS(EFIAPI*)(EFI_SERVICE_BINDING_PROTOCOL* self,
                                                              EFI_HANDLE child_handle);

struct EFI_SERVICE_BINDING_PROTOCOL {
  EFI_SERVICE_BINDING_CREATE_CHILD create_child;
  EFI_SERVICE_BINDING_DESTROY_CHILD destroy_child;
};
static_assert(sizeof(EFI_SERVICE_BINDING_PROTOCOL) == 16);

// The HII database protocol: package lists registered, updated, listed, exported and removed,
// and the notifications a driver asks for when packages of a type come or go.
#pragma once

#include "uefi/hii_package.h"

inline constexpr EFI_GUID kHiiDatabaseProtocolGuid = {
    0xef9fc172, 0xa1b2, 0x4693, {0xb3, 0x27, 0x6d, 0x32, 0xfc, 0x41, 0x60, 0x42}};

using EFI_HII_DATABASE_NOTIFY_TYPE = UINTN;

inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_NEW_PACK = 0x00000001;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_REMOVE_PACK = 0x00000002;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_EXPORT_PACK = 0x00000004;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_ADD_PACK = 0x00000008;

struct EFI_HII_KEYBOARD_LAYOUT;
struct EFI_HII_DATABASE_PROTOCOL;

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS(EFIAPI*)(uint8_t package_type,
                                                    const EFI_GUID* package_guid,
                                                    const EFI_HII_PACKAGE_HEADER* package,
                                                    EFI_HII_HANDLE handle,
                                                    EFI_HII_DATABASE_NOTIFY_TYPE notify_type);

using EFI_HII_DATABASE_NEW_PACK = EFI_STATUS(EFIAPI*)(
    const EFI_HII_DATABASE_PROTOCOL* self, const EFI_HII_PACKAGE_LIST_HEADER* package_list,
    EFI_HANDLE driver_handle, EFI_HII_HANDLE* handle);
using EFI_HII_DATABASE_REMOVE_PACK = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                         EFI_HII_HANDLE handle);
using EFI_HII_DATABASE_UPDATE_PACK =
    EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self, EFI_HII_HANDLE handle,
                        const EFI_HII_PACKAGE_LIST_HEADER* package_list);
using EFI_HII_DATABASE_LIST_PACKS = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                        uint8_t package_type,
                                                        const EFI_GUID* package_guid,
                                                        UINTN* handle_buffer_length,
                                                        EFI_HII_HANDLE* handle);
using EFI_HII_DATABASE_EXPORT_PACKS = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                          EFI_HII_HANDLE handle, UINTN* buffer_size,
                                                          EFI_HII_PACKAGE_LIST_HEADER* buffer);
using EFI_HII_DATABASE_REGISTER_NOTIFY =
    EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self, uint8_t package_type,
                        const EFI_GUID* package_guid, EFI_HII_DATABASE_NOTIFY package_notify_fn,
                        EFI_HII_DATABASE_NOTIFY_TYPE notify_type, EFI_HANDLE* notify_handle);
using EFI_HII_DATABASE_UNREGISTER_NOTIFY =
    EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self, EFI_HANDLE notification_handle);
using EFI_HII_FIND_KEYBOARD_LAYOUTS = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                          uint16_t* key_guid_buffer_length,
                                                          EFI_GUID* key_guid_buffer);
using EFI_HII_GET_KEYBOARD_LAYOUT = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                        const EFI_GUID* key_guid,
                                                        uint16_t* keyboard_layout_length,
                                                        EFI_HII_KEYBOARD_LAYOUT* keyboard_layout);
using EFI_HII_SET_KEYBOARD_LAYOUT = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                        const EFI_GUID* key_guid);
using EFI_HII_DATABASE_GET_PACK_HANDLE = EFI_STATUS(EFIAPI*)(const EFI_HII_DATABASE_PROTOCOL* self,
                                                             EFI_HII_HANDLE package_list_handle,
                                                             EFI_HANDLE* driver_handle);

struct EFI_HII_DATABASE_PROTOCOL {
  EFI_HII_DATABASE_NEW_PACK new_package_list;
  EFI_HII_DATABASE_REMOVE_PACK remove_package_list;
  EFI_HII_DATABASE_UPDATE_PACK update_package_list;
  EFI_HII_DATABASE_LIST_PACKS list_package_lists;
  EFI_HII_DATABASE_EXPORT_PACKS export_package_lists;
  EFI_HII_DATABASE_REGISTER_NOTIFY register_package_notify;
  EFI_HII_DATABASE_UNREGISTER_NOTIFY unregister_package_notify;
  EFI_HII_FIND_KEYBOARD_LAYOUTS find_keyboard_layouts;
  EFI_HII_GET_KEYBOARD_LAYOUT get_keyboard_layout;
  EFI_HII_SET_KEYBOARD_LAYOUT set_keyboard_layout;
  EFI_HII_DATABASE_GET_PACK_HANDLE get_package_list_handle;
};
static_assert(sizeof(EFI_HII_DATABASE_PROTOCOL) == 88);

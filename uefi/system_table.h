// The system table and the boot and runtime services tables of the UEFI standard, with the
// enumerations and flag values their calls take. Every service the driver reaches goes through
// these tables; the host build's fake firmware fills them in the same shape.
#pragma once

#include <cstddef>

#include "uefi/base.h"

struct EFI_DEVICE_PATH_PROTOCOL;
struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL;
struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

inline constexpr uint64_t EFI_SYSTEM_TABLE_SIGNATURE = 0x5453595320494249;      // "IBI SYST"
inline constexpr uint64_t EFI_BOOT_SERVICES_SIGNATURE = 0x56524553544f4f42;     // "BOOTSERV"
inline constexpr uint64_t EFI_RUNTIME_SERVICES_SIGNATURE = 0x56524553544e5552;  // "RUNTSERV"

constexpr uint32_t EfiRevision(uint32_t major, uint32_t minor) { return (major << 16) | minor; }
inline constexpr uint32_t EFI_SPECIFICATION_VERSION = EfiRevision(2, 70);

// ---- Memory -------------------------------------------------------------------------------------

enum EFI_MEMORY_TYPE : uint32_t {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
  EfiConventionalMemory,
  EfiUnusableMemory,
  EfiACPIReclaimMemory,
  EfiACPIMemoryNVS,
  EfiMemoryMappedIO,
  EfiMemoryMappedIOPortSpace,
  EfiPalCode,
  EfiPersistentMemory,
  EfiUnacceptedMemoryType,
  EfiMaxMemoryType,
};

enum EFI_ALLOCATE_TYPE : uint32_t {
  AllocateAnyPages,
  AllocateMaxAddress,
  AllocateAddress,
  MaxAllocateType,
};

inline constexpr UINTN EFI_PAGE_SIZE = 4096;
constexpr UINTN EfiSizeToPages(UINTN size) { return (size + EFI_PAGE_SIZE - 1) / EFI_PAGE_SIZE; }

inline constexpr uint64_t EFI_MEMORY_UC = 0x1;
inline constexpr uint64_t EFI_MEMORY_WC = 0x2;
inline constexpr uint64_t EFI_MEMORY_WT = 0x4;
inline constexpr uint64_t EFI_MEMORY_WB = 0x8;
inline constexpr uint64_t EFI_MEMORY_RUNTIME = 0x8000000000000000;

inline constexpr uint32_t EFI_MEMORY_DESCRIPTOR_VERSION = 1;

struct EFI_MEMORY_DESCRIPTOR {
  uint32_t type;
  uint32_t pad;
  EFI_PHYSICAL_ADDRESS physical_start;
  EFI_VIRTUAL_ADDRESS virtual_start;
  uint64_t number_of_pages;
  uint64_t attribute;
};
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40);
static_assert(offsetof(EFI_MEMORY_DESCRIPTOR, physical_start) == 8);
static_assert(offsetof(EFI_MEMORY_DESCRIPTOR, number_of_pages) == 24);

// ---- Events and timers --------------------------------------------------------------------------

inline constexpr uint32_t EVT_TIMER = 0x80000000;
inline constexpr uint32_t EVT_RUNTIME = 0x40000000;
inline constexpr uint32_t EVT_NOTIFY_WAIT = 0x00000100;
inline constexpr uint32_t EVT_NOTIFY_SIGNAL = 0x00000200;
inline constexpr uint32_t EVT_SIGNAL_EXIT_BOOT_SERVICES = 0x00000201;
inline constexpr uint32_t EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE = 0x60000202;

using EFI_EVENT_NOTIFY = void(EFIAPI*)(EFI_EVENT event, void* context);

enum EFI_TIMER_DELAY : uint32_t {
  TimerCancel,
  TimerPeriodic,
  TimerRelative,
};

// SetTimer takes its trigger time in units of 100 ns.
inline constexpr uint64_t kTimerTicksPerMillisecond = 10000;

// ---- Protocol handler services ------------------------------------------------------------------

enum EFI_INTERFACE_TYPE : uint32_t {
  EFI_NATIVE_INTERFACE,
};

enum EFI_LOCATE_SEARCH_TYPE : uint32_t {
  AllHandles,
  ByRegisterNotify,
  ByProtocol,
};

inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL = 0x00000001;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_GET_PROTOCOL = 0x00000002;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_TEST_PROTOCOL = 0x00000004;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER = 0x00000008;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_DRIVER = 0x00000010;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_EXCLUSIVE = 0x00000020;

struct EFI_OPEN_PROTOCOL_INFORMATION_ENTRY {
  EFI_HANDLE agent_handle;
  EFI_HANDLE controller_handle;
  uint32_t attributes;
  uint32_t open_count;
};
static_assert(sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY) == 24);
static_assert(offsetof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY, attributes) == 16);

// ---- Variables, time and reset ------------------------------------------------------------------

inline constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x00000001;
inline constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x00000002;
inline constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 0x00000004;
inline constexpr uint32_t EFI_VARIABLE_HARDWARE_ERROR_RECORD = 0x00000008;
inline constexpr uint32_t EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS = 0x00000010;
inline constexpr uint32_t EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x00000020;
inline constexpr uint32_t EFI_VARIABLE_APPEND_WRITE = 0x00000040;
inline constexpr uint32_t EFI_VARIABLE_ENHANCED_AUTHENTICATED_ACCESS = 0x00000080;

enum EFI_RESET_TYPE : uint32_t {
  EfiResetCold,
  EfiResetWarm,
  EfiResetShutdown,
  EfiResetPlatformSpecific,
};

inline constexpr int16_t EFI_UNSPECIFIED_TIMEZONE = 0x07FF;
inline constexpr uint8_t EFI_TIME_ADJUST_DAYLIGHT = 0x01;
inline constexpr uint8_t EFI_TIME_IN_DAYLIGHT = 0x02;

struct EFI_TIME_CAPABILITIES {
  uint32_t resolution;
  uint32_t accuracy;
  BOOLEAN sets_to_zero;
};
static_assert(sizeof(EFI_TIME_CAPABILITIES) == 12);

struct EFI_CAPSULE_HEADER {
  EFI_GUID capsule_guid;
  uint32_t header_size;
  uint32_t flags;
  uint32_t capsule_image_size;
};
static_assert(sizeof(EFI_CAPSULE_HEADER) == 28);

inline constexpr uint32_t CAPSULE_FLAGS_PERSIST_ACROSS_RESET = 0x00010000;
inline constexpr uint32_t CAPSULE_FLAGS_POPULATE_SYSTEM_TABLE = 0x00020000;
inline constexpr uint32_t CAPSULE_FLAGS_INITIATE_RESET = 0x00040000;

// ---- Boot services ------------------------------------------------------------------------------

using EFI_RAISE_TPL = EFI_TPL(EFIAPI*)(EFI_TPL new_tpl);
using EFI_RESTORE_TPL = void(EFIAPI*)(EFI_TPL old_tpl);
using EFI_ALLOCATE_PAGES = EFI_STATUS(EFIAPI*)(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memory_type,
                                               UINTN pages, EFI_PHYSICAL_ADDRESS* memory);
using EFI_FREE_PAGES = EFI_STATUS(EFIAPI*)(EFI_PHYSICAL_ADDRESS memory, UINTN pages);
using EFI_GET_MEMORY_MAP = EFI_STATUS(EFIAPI*)(UINTN* memory_map_size,
                                               EFI_MEMORY_DESCRIPTOR* memory_map, UINTN* map_key,
                                               UINTN* descriptor_size,
                                               uint32_t* descriptor_version);
using EFI_ALLOCATE_POOL = EFI_STATUS(EFIAPI*)(EFI_MEMORY_TYPE pool_type, UINTN size, void** buffer);
using EFI_FREE_POOL = EFI_STATUS(EFIAPI*)(void* buffer);
using EFI_CREATE_EVENT = EFI_STATUS(EFIAPI*)(uint32_t type, EFI_TPL notify_tpl,
                                             EFI_EVENT_NOTIFY notify_function, void* notify_context,
                                             EFI_EVENT* event);
using EFI_SET_TIMER = EFI_STATUS(EFIAPI*)(EFI_EVENT event, EFI_TIMER_DELAY type,
                                          uint64_t trigger_time);
using EFI_WAIT_FOR_EVENT = EFI_STATUS(EFIAPI*)(UINTN number_of_events, EFI_EVENT* event,
                                               UINTN* index);
using EFI_SIGNAL_EVENT = EFI_STATUS(EFIAPI*)(EFI_EVENT event);
using EFI_CLOSE_EVENT = EFI_STATUS(EFIAPI*)(EFI_EVENT event);
using EFI_CHECK_EVENT = EFI_STATUS(EFIAPI*)(EFI_EVENT event);
using EFI_INSTALL_PROTOCOL_INTERFACE = EFI_STATUS(EFIAPI*)(EFI_HANDLE* handle,
                                                           const EFI_GUID* protocol,
                                                           EFI_INTERFACE_TYPE interface_type,
                                                           void* interface);
using EFI_REINSTALL_PROTOCOL_INTERFACE = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle,
                                                             const EFI_GUID* protocol,
                                                             void* old_interface,
                                                             void* new_interface);
using EFI_UNINSTALL_PROTOCOL_INTERFACE = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle,
                                                             const EFI_GUID* protocol,
                                                             void* interface);
using EFI_HANDLE_PROTOCOL = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle, const EFI_GUID* protocol,
                                                void** interface);
using EFI_REGISTER_PROTOCOL_NOTIFY = EFI_STATUS(EFIAPI*)(const EFI_GUID* protocol, EFI_EVENT event,
                                                         void** registration);
using EFI_LOCATE_HANDLE = EFI_STATUS(EFIAPI*)(EFI_LOCATE_SEARCH_TYPE search_type,
                                              const EFI_GUID* protocol, void* search_key,
                                              UINTN* buffer_size, EFI_HANDLE* buffer);
using EFI_LOCATE_DEVICE_PATH = EFI_STATUS(EFIAPI*)(const EFI_GUID* protocol,
                                                   EFI_DEVICE_PATH_PROTOCOL** device_path,
                                                   EFI_HANDLE* device);
using EFI_INSTALL_CONFIGURATION_TABLE = EFI_STATUS(EFIAPI*)(const EFI_GUID* guid, void* table);
using EFI_IMAGE_LOAD = EFI_STATUS(EFIAPI*)(BOOLEAN boot_policy, EFI_HANDLE parent_image_handle,
                                           EFI_DEVICE_PATH_PROTOCOL* device_path,
                                           void* source_buffer, UINTN source_size,
                                           EFI_HANDLE* image_handle);
using EFI_IMAGE_START = EFI_STATUS(EFIAPI*)(EFI_HANDLE image_handle, UINTN* exit_data_size,
                                            CHAR16** exit_data);
using EFI_EXIT = EFI_STATUS(EFIAPI*)(EFI_HANDLE image_handle, EFI_STATUS exit_status,
                                     UINTN exit_data_size, CHAR16* exit_data);
using EFI_IMAGE_UNLOAD = EFI_STATUS(EFIAPI*)(EFI_HANDLE image_handle);
using EFI_EXIT_BOOT_SERVICES = EFI_STATUS(EFIAPI*)(EFI_HANDLE image_handle, UINTN map_key);
using EFI_GET_NEXT_MONOTONIC_COUNT = EFI_STATUS(EFIAPI*)(uint64_t* count);
using EFI_STALL = EFI_STATUS(EFIAPI*)(UINTN microseconds);
using EFI_SET_WATCHDOG_TIMER = EFI_STATUS(EFIAPI*)(UINTN timeout, uint64_t watchdog_code,
                                                   UINTN data_size, CHAR16* watchdog_data);
using EFI_CONNECT_CONTROLLER = EFI_STATUS(EFIAPI*)(EFI_HANDLE controller_handle,
                                                   EFI_HANDLE* driver_image_handle,
                                                   EFI_DEVICE_PATH_PROTOCOL* remaining_device_path,
                                                   BOOLEAN recursive);
using EFI_DISCONNECT_CONTROLLER = EFI_STATUS(EFIAPI*)(EFI_HANDLE controller_handle,
                                                      EFI_HANDLE driver_image_handle,
                                                      EFI_HANDLE child_handle);
using EFI_OPEN_PROTOCOL = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle, const EFI_GUID* protocol,
                                              void** interface, EFI_HANDLE agent_handle,
                                              EFI_HANDLE controller_handle, uint32_t attributes);
using EFI_CLOSE_PROTOCOL = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle, const EFI_GUID* protocol,
                                               EFI_HANDLE agent_handle,
                                               EFI_HANDLE controller_handle);
using EFI_OPEN_PROTOCOL_INFORMATION =
    EFI_STATUS(EFIAPI*)(EFI_HANDLE handle, const EFI_GUID* protocol,
                        EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entry_buffer, UINTN* entry_count);
using EFI_PROTOCOLS_PER_HANDLE = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle, EFI_GUID*** protocol_buffer,
                                                     UINTN* protocol_buffer_count);
using EFI_LOCATE_HANDLE_BUFFER = EFI_STATUS(EFIAPI*)(EFI_LOCATE_SEARCH_TYPE search_type,
                                                     const EFI_GUID* protocol, void* search_key,
                                                     UINTN* no_handles, EFI_HANDLE** buffer);
using EFI_LOCATE_PROTOCOL = EFI_STATUS(EFIAPI*)(const EFI_GUID* protocol, void* registration,
                                                void** interface);
// Pairs of (const EFI_GUID*, void*) ending with a null GUID pointer.
using EFI_INSTALL_MULTIPLE_PROTOCOL_INTERFACES = EFI_STATUS(EFIAPI*)(EFI_HANDLE* handle, ...);
using EFI_UNINSTALL_MULTIPLE_PROTOCOL_INTERFACES = EFI_STATUS(EFIAPI*)(EFI_HANDLE handle, ...);
using EFI_CALCULATE_CRC32 = EFI_STATUS(EFIAPI*)(const void* data, UINTN data_size, uint32_t* crc32);
using EFI_COPY_MEM = void(EFIAPI*)(void* destination, const void* source, UINTN length);
using EFI_SET_MEM = void(EFIAPI*)(void* buffer, UINTN size, uint8_t value);
using EFI_CREATE_EVENT_EX = EFI_STATUS(EFIAPI*)(uint32_t type, EFI_TPL notify_tpl,
                                                EFI_EVENT_NOTIFY notify_function,
                                                const void* notify_context,
                                                const EFI_GUID* event_group, EFI_EVENT* event);

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER hdr;

  EFI_RAISE_TPL raise_tpl;
  EFI_RESTORE_TPL restore_tpl;

  EFI_ALLOCATE_PAGES allocate_pages;
  EFI_FREE_PAGES free_pages;
  EFI_GET_MEMORY_MAP get_memory_map;
  EFI_ALLOCATE_POOL allocate_pool;
  EFI_FREE_POOL free_pool;

  EFI_CREATE_EVENT create_event;
  EFI_SET_TIMER set_timer;
  EFI_WAIT_FOR_EVENT wait_for_event;
  EFI_SIGNAL_EVENT signal_event;
  EFI_CLOSE_EVENT close_event;
  EFI_CHECK_EVENT check_event;

  EFI_INSTALL_PROTOCOL_INTERFACE install_protocol_interface;
  EFI_REINSTALL_PROTOCOL_INTERFACE reinstall_protocol_interface;
  EFI_UNINSTALL_PROTOCOL_INTERFACE uninstall_protocol_interface;
  EFI_HANDLE_PROTOCOL handle_protocol;
  void* reserved;
  EFI_REGISTER_PROTOCOL_NOTIFY register_protocol_notify;
  EFI_LOCATE_HANDLE locate_handle;
  EFI_LOCATE_DEVICE_PATH locate_device_path;
  EFI_INSTALL_CONFIGURATION_TABLE install_configuration_table;

  EFI_IMAGE_LOAD load_image;
  EFI_IMAGE_START start_image;
  EFI_EXIT exit;
  EFI_IMAGE_UNLOAD unload_image;
  EFI_EXIT_BOOT_SERVICES exit_boot_services;

  EFI_GET_NEXT_MONOTONIC_COUNT get_next_monotonic_count;
  EFI_STALL stall;
  EFI_SET_WATCHDOG_TIMER set_watchdog_timer;

  EFI_CONNECT_CONTROLLER connect_controller;
  EFI_DISCONNECT_CONTROLLER disconnect_controller;

  EFI_OPEN_PROTOCOL open_protocol;
  EFI_CLOSE_PROTOCOL close_protocol;
  EFI_OPEN_PROTOCOL_INFORMATION open_protocol_information;

  EFI_PROTOCOLS_PER_HANDLE protocols_per_handle;
  EFI_LOCATE_HANDLE_BUFFER locate_handle_buffer;
  EFI_LOCATE_PROTOCOL locate_protocol;
  EFI_INSTALL_MULTIPLE_PROTOCOL_INTERFACES install_multiple_protocol_interfaces;
  EFI_UNINSTALL_MULTIPLE_PROTOCOL_INTERFACES uninstall_multiple_protocol_interfaces;

  EFI_CALCULATE_CRC32 calculate_crc32;

  EFI_COPY_MEM copy_mem;
  EFI_SET_MEM set_mem;
  EFI_CREATE_EVENT_EX create_event_ex;
};
static_assert(sizeof(EFI_BOOT_SERVICES) == 376);
static_assert(offsetof(EFI_BOOT_SERVICES, raise_tpl) == 24);
static_assert(offsetof(EFI_BOOT_SERVICES, allocate_pool) == 64);
static_assert(offsetof(EFI_BOOT_SERVICES, create_event) == 80);
static_assert(offsetof(EFI_BOOT_SERVICES, install_protocol_interface) == 128);
static_assert(offsetof(EFI_BOOT_SERVICES, locate_device_path) == 184);
static_assert(offsetof(EFI_BOOT_SERVICES, load_image) == 200);
static_assert(offsetof(EFI_BOOT_SERVICES, stall) == 248);
static_assert(offsetof(EFI_BOOT_SERVICES, open_protocol) == 280);
static_assert(offsetof(EFI_BOOT_SERVICES, locate_protocol) == 320);
static_assert(offsetof(EFI_BOOT_SERVICES, calculate_crc32) == 344);
static_assert(offsetof(EFI_BOOT_SERVICES, create_event_ex) == 368);

// ---- Runtime services ---------------------------------------------------------------------------

using EFI_GET_TIME = EFI_STATUS(EFIAPI*)(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities);
using EFI_SET_TIME = EFI_STATUS(EFIAPI*)(const EFI_TIME* time);
using EFI_GET_WAKEUP_TIME = EFI_STATUS(EFIAPI*)(BOOLEAN* enabled, BOOLEAN* pending, EFI_TIME* time);
using EFI_SET_WAKEUP_TIME = EFI_STATUS(EFIAPI*)(BOOLEAN enable, const EFI_TIME* time);
using EFI_SET_VIRTUAL_ADDRESS_MAP = EFI_STATUS(EFIAPI*)(UINTN memory_map_size,
                                                        UINTN descriptor_size,
                                                        uint32_t descriptor_version,
                                                        EFI_MEMORY_DESCRIPTOR* virtual_map);
using EFI_CONVERT_POINTER = EFI_STATUS(EFIAPI*)(UINTN debug_disposition, void** address);
using EFI_GET_VARIABLE = EFI_STATUS(EFIAPI*)(const CHAR16* variable_name,
                                             const EFI_GUID* vendor_guid, uint32_t* attributes,
                                             UINTN* data_size, void* data);
using EFI_GET_NEXT_VARIABLE_NAME = EFI_STATUS(EFIAPI*)(UINTN* variable_name_size,
                                                       CHAR16* variable_name,
                                                       EFI_GUID* vendor_guid);
using EFI_SET_VARIABLE = EFI_STATUS(EFIAPI*)(const CHAR16* variable_name,
                                             const EFI_GUID* vendor_guid, uint32_t attributes,
                                             UINTN data_size, const void* data);
using EFI_GET_NEXT_HIGH_MONO_COUNT = EFI_STATUS(EFIAPI*)(uint32_t* high_count);
using EFI_RESET_SYSTEM = void(EFIAPI*)(EFI_RESET_TYPE reset_type, EFI_STATUS reset_status,
                                       UINTN data_size, const void* reset_data);
using EFI_UPDATE_CAPSULE = EFI_STATUS(EFIAPI*)(EFI_CAPSULE_HEADER** capsule_header_array,
                                               UINTN capsule_count,
                                               EFI_PHYSICAL_ADDRESS scatter_gather_list);
using EFI_QUERY_CAPSULE_CAPABILITIES =
    EFI_STATUS(EFIAPI*)(EFI_CAPSULE_HEADER** capsule_header_array, UINTN capsule_count,
                        uint64_t* maximum_capsule_size, EFI_RESET_TYPE* reset_type);
using EFI_QUERY_VARIABLE_INFO = EFI_STATUS(EFIAPI*)(uint32_t attributes,
                                                    uint64_t* maximum_variable_storage_size,
                                                    uint64_t* remaining_variable_storage_size,
                                                    uint64_t* maximum_variable_size);

struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER hdr;

  EFI_GET_TIME get_time;
  EFI_SET_TIME set_time;
  EFI_GET_WAKEUP_TIME get_wakeup_time;
  EFI_SET_WAKEUP_TIME set_wakeup_time;

  EFI_SET_VIRTUAL_ADDRESS_MAP set_virtual_address_map;
  EFI_CONVERT_POINTER convert_pointer;

  EFI_GET_VARIABLE get_variable;
  EFI_GET_NEXT_VARIABLE_NAME get_next_variable_name;
  EFI_SET_VARIABLE set_variable;

  EFI_GET_NEXT_HIGH_MONO_COUNT get_next_high_monotonic_count;
  EFI_RESET_SYSTEM reset_system;

  EFI_UPDATE_CAPSULE update_capsule;
  EFI_QUERY_CAPSULE_CAPABILITIES query_capsule_capabilities;
  EFI_QUERY_VARIABLE_INFO query_variable_info;
};
static_assert(sizeof(EFI_RUNTIME_SERVICES) == 136);
static_assert(offsetof(EFI_RUNTIME_SERVICES, get_variable) == 72);
static_assert(offsetof(EFI_RUNTIME_SERVICES, reset_system) == 104);
static_assert(offsetof(EFI_RUNTIME_SERVICES, query_variable_info) == 128);

// ---- The system table ---------------------------------------------------------------------------

struct EFI_CONFIGURATION_TABLE {
  EFI_GUID vendor_guid;
  void* vendor_table;
};
static_assert(sizeof(EFI_CONFIGURATION_TABLE) == 24);

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER hdr;
  CHAR16* firmware_vendor;
  uint32_t firmware_revision;
  EFI_HANDLE console_in_handle;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* con_in;
  EFI_HANDLE console_out_handle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* con_out;
  EFI_HANDLE standard_error_handle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* std_err;
  EFI_RUNTIME_SERVICES* runtime_services;
  EFI_BOOT_SERVICES* boot_services;
  UINTN number_of_table_entries;
  EFI_CONFIGURATION_TABLE* configuration_table;
};
static_assert(sizeof(EFI_SYSTEM_TABLE) == 120);
static_assert(offsetof(EFI_SYSTEM_TABLE, firmware_revision) == 32);
static_assert(offsetof(EFI_SYSTEM_TABLE, con_in) == 48);
static_assert(offsetof(EFI_SYSTEM_TABLE, con_out) == 64);
static_assert(offsetof(EFI_SYSTEM_TABLE, runtime_services) == 88);
static_assert(offsetof(EFI_SYSTEM_TABLE, boot_services) == 96);
static_assert(offsetof(EFI_SYSTEM_TABLE, configuration_table) == 112);

using EFI_IMAGE_ENTRY_POINT = EFI_STATUS(EFIAPI*)(EFI_HANDLE image_handle,
                                                  EFI_SYSTEM_TABLE* system_table);

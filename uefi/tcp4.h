// The TCP4 protocol: one connection, made as a child of the TCP4 service binding, with
// asynchronous connect, transmit, receive and close tokens and a poll that moves data along.
#pragma once

#include <cstddef>

#include "uefi/base.h"
#include "uefi/ip4.h"
#include "uefi/network_status.h"

struct EFI_MANAGED_NETWORK_CONFIG_DATA;
struct EFI_SIMPLE_NETWORK_MODE;

inline constexpr EFI_GUID kTcp4ProtocolGuid = {
    0x65530bc7, 0xa359, 0x410f, {0xb0, 0x10, 0x5a, 0xad, 0xc7, 0xec, 0x2b, 0x62}};

enum EFI_TCP4_CONNECTION_STATE : uint32_t {
  Tcp4StateClosed,
  Tcp4StateListen,
  Tcp4StateSynSent,
  Tcp4StateSynReceived,
  Tcp4StateEstablished,
  Tcp4StateFinWait1,
  Tcp4StateFinWait2,
  Tcp4StateClosing,
  Tcp4StateTimeWait,
  Tcp4StateCloseWait,
  Tcp4StateLastAck,
};

struct EFI_TCP4_ACCESS_POINT {
  BOOLEAN use_default_address;
  EFI_IPv4_ADDRESS station_address;
  EFI_IPv4_ADDRESS subnet_mask;
  uint16_t station_port;
  EFI_IPv4_ADDRESS remote_address;
  uint16_t remote_port;
  BOOLEAN active_flag;
};
static_assert(offsetof(EFI_TCP4_ACCESS_POINT, station_port) == 10);
static_assert(offsetof(EFI_TCP4_ACCESS_POINT, remote_address) == 12);
static_assert(offsetof(EFI_TCP4_ACCESS_POINT, remote_port) == 16);
static_assert(offsetof(EFI_TCP4_ACCESS_POINT, active_flag) == 18);
static_assert(sizeof(EFI_TCP4_ACCESS_POINT) == 20);

struct EFI_TCP4_OPTION {
  uint32_t receive_buffer_size;
  uint32_t send_buffer_size;
  uint32_t max_syn_back_log;
  uint32_t connection_timeout;
  uint32_t data_retries;
  uint32_t fin_timeout;
  uint32_t time_wait_timeout;
  uint32_t keep_alive_probes;
  uint32_t keep_alive_time;
  uint32_t keep_alive_interval;
  BOOLEAN enable_nagle;
  BOOLEAN enable_time_stamp;
  BOOLEAN enable_window_scaling;
  BOOLEAN enable_selective_ack;
  BOOLEAN enable_path_mtu_discovery;
};
static_assert(offsetof(EFI_TCP4_OPTION, enable_nagle) == 40);
static_assert(sizeof(EFI_TCP4_OPTION) == 48);

struct EFI_TCP4_CONFIG_DATA {
  uint8_t type_of_service;
  uint8_t time_to_live;
  EFI_TCP4_ACCESS_POINT access_point;
  EFI_TCP4_OPTION* control_option;
};
static_assert(offsetof(EFI_TCP4_CONFIG_DATA, access_point) == 2);
static_assert(offsetof(EFI_TCP4_CONFIG_DATA, control_option) == 24);
static_assert(sizeof(EFI_TCP4_CONFIG_DATA) == 32);

struct EFI_TCP4_COMPLETION_TOKEN {
  EFI_EVENT event;
  EFI_STATUS status;
};
static_assert(sizeof(EFI_TCP4_COMPLETION_TOKEN) == 16);

struct EFI_TCP4_CONNECTION_TOKEN {
  EFI_TCP4_COMPLETION_TOKEN completion_token;
};
static_assert(sizeof(EFI_TCP4_CONNECTION_TOKEN) == 16);

struct EFI_TCP4_LISTEN_TOKEN {
  EFI_TCP4_COMPLETION_TOKEN completion_token;
  EFI_HANDLE new_child_handle;
};
static_assert(sizeof(EFI_TCP4_LISTEN_TOKEN) == 24);

struct EFI_TCP4_FRAGMENT_DATA {
  uint32_t fragment_length;
  void* fragment_buffer;
};
static_assert(sizeof(EFI_TCP4_FRAGMENT_DATA) == 16);

struct EFI_TCP4_RECEIVE_DATA {
  BOOLEAN urgent_flag;
  uint32_t data_length;
  uint32_t fragment_count;
  EFI_TCP4_FRAGMENT_DATA fragment_table[1];
};
static_assert(offsetof(EFI_TCP4_RECEIVE_DATA, data_length) == 4);
static_assert(offsetof(EFI_TCP4_RECEIVE_DATA, fragment_table) == 16);
static_assert(sizeof(EFI_TCP4_RECEIVE_DATA) == 32);

struct EFI_TCP4_TRANSMIT_DATA {
  BOOLEAN push;
  BOOLEAN urgent;
  uint32_t data_length;
  uint32_t fragment_count;
  EFI_TCP4_FRAGMENT_DATA fragment_table[1];
};
static_assert(offsetof(EFI_TCP4_TRANSMIT_DATA, data_length) == 4);
static_assert(offsetof(EFI_TCP4_TRANSMIT_DATA, fragment_table) == 16);
static_assert(sizeof(EFI_TCP4_TRANSMIT_DATA) == 32);

struct EFI_TCP4_IO_TOKEN {
  EFI_TCP4_COMPLETION_TOKEN completion_token;
  union {
    EFI_TCP4_RECEIVE_DATA* rx_data;
    EFI_TCP4_TRANSMIT_DATA* tx_data;
  } packet;
};
static_assert(sizeof(EFI_TCP4_IO_TOKEN) == 24);

struct EFI_TCP4_CLOSE_TOKEN {
  EFI_TCP4_COMPLETION_TOKEN completion_token;
  BOOLEAN abort_on_close;
};
static_assert(offsetof(EFI_TCP4_CLOSE_TOKEN, abort_on_close) == 16);
static_assert(sizeof(EFI_TCP4_CLOSE_TOKEN) == 24);

struct EFI_TCP4_PROTOCOL;

using EFI_TCP4_GET_MODE_DATA = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self,
                                                   EFI_TCP4_CONNECTION_STATE* tcp4_state,
                                                   EFI_TCP4_CONFIG_DATA* tcp4_config_data,
                                                   EFI_IP4_MODE_DATA* ip4_mode_data,
                                                   EFI_MANAGED_NETWORK_CONFIG_DATA* mnp_config_data,
                                                   EFI_SIMPLE_NETWORK_MODE* snp_mode_data);
using EFI_TCP4_CONFIGURE = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self,
                                               const EFI_TCP4_CONFIG_DATA* tcp_config_data);
using EFI_TCP4_ROUTES = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self, BOOLEAN delete_route,
                                            const EFI_IPv4_ADDRESS* subnet_address,
                                            const EFI_IPv4_ADDRESS* subnet_mask,
                                            const EFI_IPv4_ADDRESS* gateway_address);
using EFI_TCP4_CONNECT = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self,
                                             EFI_TCP4_CONNECTION_TOKEN* connection_token);
using EFI_TCP4_ACCEPT = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self,
                                            EFI_TCP4_LISTEN_TOKEN* listen_token);
using EFI_TCP4_IO = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self, EFI_TCP4_IO_TOKEN* token);
using EFI_TCP4_CLOSE = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self,
                                           EFI_TCP4_CLOSE_TOKEN* close_token);
// A null token cancels every pending one.
using EFI_TCP4_CANCEL = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self,
                                            EFI_TCP4_COMPLETION_TOKEN* token);
using EFI_TCP4_POLL = EFI_STATUS(EFIAPI*)(EFI_TCP4_PROTOCOL* self);

struct EFI_TCP4_PROTOCOL {
  EFI_TCP4_GET_MODE_DATA get_mode_data;
  EFI_TCP4_CONFIGURE configure;
  EFI_TCP4_ROUTES routes;
  EFI_TCP4_CONNECT connect;
  EFI_TCP4_ACCEPT accept;
  EFI_TCP4_IO transmit;
  EFI_TCP4_IO receive;
  EFI_TCP4_CLOSE close;
  EFI_TCP4_CANCEL cancel;
  EFI_TCP4_POLL poll;
};
static_assert(sizeof(EFI_TCP4_PROTOCOL) == 80);

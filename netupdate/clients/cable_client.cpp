#include "netupdate/clients/cable_client.h"

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/clients/net_event.h"
#include "netupdate/clients/service_handles.h"
#include "netupdate/update_settings.h"

namespace {

EFI_STATUS EFIAPI DeviceHandle(CABLE_CLIENT_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  return LocateServiceHandles(kIp4Config2ProtocolGuid,
                              u"Locate Handle Buffer support Ip4 Config2 = %r\n", count, handles);
}

// The notification of both registrations: the registration's flag is raised.
void EFIAPI Ip4Config2Callback(EFI_EVENT event, void* context) {
  NetDebugPrint(kNetDebugInfo, u"Ip4Config2Callback Event: 0x%x\n", reinterpret_cast<UINTN>(event));
  static_cast<CCompletionFlag*>(context)->Set();
}

// One registration of a change notification; unregistered when it goes.
class CConfigNotification {
 public:
  CConfigNotification(EFI_IP4_CONFIG2_PROTOCOL* config, EFI_IP4_CONFIG2_DATA_TYPE type)
      : config_(config), type_(type) {}
  ~CConfigNotification() {
    if (registered_) config_->unregister_data_notify(config_, type_, flag_.Event());
  }
  CConfigNotification(const CConfigNotification&) = delete;
  CConfigNotification& operator=(const CConfigNotification&) = delete;

  EFI_STATUS Register() {
    EFI_STATUS status = flag_.Create(Ip4Config2Callback);
    if (EFI_ERROR(status)) {
      NetDebugPrint(kNetDebugError, u"Cable_Init CreateEvent fail -%r\n", status);
      return status;
    }
    status = config_->register_data_notify(config_, type_, flag_.Event());
    NetDebugPrint(kNetDebugInfo, u"RegisterDataNotify Status=%r\n", status);
    registered_ = !EFI_ERROR(status);
    return status;
  }
  CCompletionFlag& flag() { return flag_; }

 private:
  EFI_IP4_CONFIG2_PROTOCOL* config_;
  EFI_IP4_CONFIG2_DATA_TYPE type_;
  CCompletionFlag flag_;
  bool registered_ = false;
};

// The interface information, in a pool buffer the caller frees; none when it cannot be read.
PoolPtr<EFI_IP4_CONFIG2_INTERFACE_INFO> ReadInterfaceInfo(EFI_IP4_CONFIG2_PROTOCOL* config,
                                                          UINTN* read_size) {
  UINTN size = 0;
  EFI_STATUS status = config->get_data(config, Ip4Config2DataTypeInterfaceInfo, &size, nullptr);
  *read_size = size;
  if (status != EFI_BUFFER_TOO_SMALL || size < sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO)) return {};
  auto info = AllocateZeroedPool<EFI_IP4_CONFIG2_INTERFACE_INFO>(size);
  if (!info) return {};
  status = config->get_data(config, Ip4Config2DataTypeInterfaceInfo, &size, info.get());
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"ipconfig2 GetData Status=%r\n", status);
    return {};
  }
  return info;
}

bool HoldsAddress(const EFI_IP4_CONFIG2_INTERFACE_INFO& info) {
  return !IsZeroAddress(info.station_address);
}

// Copies the lease into the caller's record, the route table into a new pool buffer.
EFI_STATUS CopyLease(const EFI_IP4_CONFIG2_INTERFACE_INFO& info, NET_ADDRESS_INFO* address_info) {
  EFI_IP4_ROUTE_TABLE* routes = nullptr;
  if (info.route_table_size != 0 && info.route_table != nullptr) {
    const UINTN bytes = UINTN{info.route_table_size} * sizeof(EFI_IP4_ROUTE_TABLE);
    routes = static_cast<EFI_IP4_ROUTE_TABLE*>(AllocatePoolBuffer(bytes));
    if (routes == nullptr) return EFI_OUT_OF_RESOURCES;
    for (uint32_t i = 0; i < info.route_table_size; ++i) routes[i] = info.route_table[i];
  }
  address_info->station_address = info.station_address;
  address_info->subnet_mask = info.subnet_mask;
  address_info->route_table_size = routes == nullptr ? 0 : info.route_table_size;
  address_info->route_table = routes;
  return EFI_SUCCESS;
}

// Waits until the interface holds an address, looking at it at every poll: the stack announces
// a lease by a change of the interface information on some firmware only. Ends at the DHCP limit.
EFI_STATUS WaitForLease(EFI_IP4_CONFIG2_PROTOCOL* config, NET_ADDRESS_INFO* address_info) {
  CNetTimer limit;
  EFI_STATUS status = limit.Start(gNetUpdateSettings.dhcp_limit_ms);
  if (EFI_ERROR(status)) return status;
  while (true) {
    UINTN size = 0;
    const PoolPtr<EFI_IP4_CONFIG2_INTERFACE_INFO> info = ReadInterfaceInfo(config, &size);
    if (info && HoldsAddress(*info)) {
      NetDebugPrint(kNetDebugInfo, u"GetData DataSize=%d\n", size);
      status = CopyLease(*info, address_info);
      NetDebugPrint(kNetDebugInfo, u"DHCP(%s) -%r\n", info->name, status);
      return status;
    }
    if (limit.Expired()) {
      NetDebugPrint(kNetDebugError, u"DHCP time out in %ds\n",
                    gNetUpdateSettings.dhcp_limit_ms / 1000);
      return EFI_TIMEOUT;
    }
    gBootServices->stall(kDhcpPollMicroseconds);
  }
}

EFI_STATUS RunDhcp(EFI_IP4_CONFIG2_PROTOCOL* config, NET_ADDRESS_INFO* address_info) {
  CConfigNotification policy(config, Ip4Config2DataTypePolicy);
  CConfigNotification interface_info(config, Ip4Config2DataTypeInterfaceInfo);
  EFI_STATUS status = policy.Register();
  if (!EFI_ERROR(status)) status = interface_info.Register();
  if (EFI_ERROR(status)) return status;
  NetDebugPrint(kNetDebugInfo, u"Cable_Init EventPolicy=0x%x\n",
                reinterpret_cast<UINTN>(policy.flag().Event()));
  NetDebugPrint(kNetDebugInfo, u"Cable_Init EventInterfaceInfo=0x%x\n",
                reinterpret_cast<UINTN>(interface_info.flag().Event()));
  // Static first, so that the switch to DHCP starts a new lease.
  for (const EFI_IP4_CONFIG2_POLICY value : {Ip4Config2PolicyStatic, Ip4Config2PolicyDhcp}) {
    status = config->set_data(config, Ip4Config2DataTypePolicy, sizeof(value), &value);
    NetDebugPrint(kNetDebugInfo, u"SetData Status=%r\n", status);
  }
  return WaitForLease(config, address_info);
}

EFI_STATUS EFIAPI Start(CABLE_CLIENT_PROTOCOL* self, EFI_HANDLE controller,
                        NET_ADDRESS_INFO* address_info) {
  if (self == nullptr || controller == nullptr || address_info == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_HANDLE agent = self->image_handle != nullptr ? self->image_handle : gImageHandle;
  EFI_IP4_CONFIG2_PROTOCOL* config = nullptr;
  EFI_STATUS status = gBootServices->open_protocol(
      controller, &kIp4Config2ProtocolGuid, reinterpret_cast<void**>(&config), agent, controller,
      EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Locate Ip4 Config2 Protocol Fail -%r\n", status);
    return status;
  }
  status = RunDhcp(config, address_info);
  gBootServices->close_protocol(controller, &kIp4Config2ProtocolGuid, agent, controller);
  return status;
}

EFI_STATUS EFIAPI Stop(CABLE_CLIENT_PROTOCOL*) { return EFI_SUCCESS; }

}  // namespace

CABLE_CLIENT_PROTOCOL gCableClientProtocol = {
    .image_handle = nullptr,
    .device_handle = DeviceHandle,
    .start = Start,
    .stop = Stop,
};

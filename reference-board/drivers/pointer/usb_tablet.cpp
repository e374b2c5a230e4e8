#include "reference-board/drivers/pointer/usb_tablet.h"

#include "reference-board/common/board_log.h"
#include "reference-board/common/handle_buffer.h"
#include "uefi/usb_io.h"

namespace {

constexpr uint8_t kClassHid = 3;
constexpr uint8_t kSubclassNone = 0;
constexpr uint8_t kProtocolNone = 0;
// How often the host controller asks the tablet for a report.
constexpr UINTN kPollingIntervalMs = 8;
// Large enough for any report the tablet's endpoint can send.
constexpr UINTN kLargestReport = 64;

struct TABLET {
  EFI_USB_IO_PROTOCOL* usb = nullptr;
  uint8_t endpoint = 0;
  UINTN report_size = 0;
  bool running = false;
  bool failed = false;
  TABLET_REPORT_SINK sink = nullptr;
};

TABLET gTablet;

bool IsTablet(EFI_USB_IO_PROTOCOL* usb) {
  EFI_USB_INTERFACE_DESCRIPTOR interface = {};
  if (EFI_ERROR(usb->get_interface_descriptor(usb, &interface))) return false;
  return interface.interface_class == kClassHid && interface.interface_subclass == kSubclassNone &&
         interface.interface_protocol == kProtocolNone;
}

// The interrupt-in endpoint of the interface, or false.
bool FindReportEndpoint(EFI_USB_IO_PROTOCOL* usb, EFI_USB_ENDPOINT_DESCRIPTOR* found) {
  EFI_USB_INTERFACE_DESCRIPTOR interface = {};
  if (EFI_ERROR(usb->get_interface_descriptor(usb, &interface))) return false;
  for (uint8_t index = 0; index < interface.num_endpoints; ++index) {
    EFI_USB_ENDPOINT_DESCRIPTOR endpoint = {};
    if (EFI_ERROR(usb->get_endpoint_descriptor(usb, index, &endpoint))) continue;
    if ((endpoint.endpoint_address & kUsbEndpointDirectionIn) != 0 &&
        (endpoint.attributes & kUsbEndpointTransferTypeMask) == kUsbEndpointTransferInterrupt) {
      *found = endpoint;
      return true;
    }
  }
  return false;
}

EFI_STATUS EFIAPI OnReport(void* data, UINTN data_length, void* context, uint32_t status) {
  if (status != EFI_USB_NOERROR) {
    // The host controller's driver has ended the transfer; Poll starts it again.
    gTablet.running = false;
    gTablet.failed = true;
    return EFI_DEVICE_ERROR;
  }
  if (data == nullptr || gTablet.sink == nullptr) return EFI_SUCCESS;
  const auto report = ParseTabletReport(ByteSpan(static_cast<const uint8_t*>(data), data_length));
  if (report) gTablet.sink(*report);
  return EFI_SUCCESS;
}

}  // namespace

bool BindTablet(EFI_BOOT_SERVICES* boot_services, TABLET_REPORT_SINK sink) {
  if (gTablet.usb != nullptr) return true;
  HandleBuffer devices(boot_services, kUsbIoProtocolGuid);
  for (EFI_HANDLE handle : devices.Handles()) {
    EFI_USB_IO_PROTOCOL* usb = nullptr;
    if (EFI_ERROR(boot_services->handle_protocol(handle, &kUsbIoProtocolGuid,
                                                 reinterpret_cast<void**>(&usb))) ||
        !IsTablet(usb)) {
      continue;
    }
    EFI_USB_ENDPOINT_DESCRIPTOR endpoint = {};
    if (!FindReportEndpoint(usb, &endpoint)) continue;
    gTablet.usb = usb;
    gTablet.endpoint = endpoint.endpoint_address;
    gTablet.report_size = endpoint.max_packet_size == 0 || endpoint.max_packet_size > kLargestReport
                              ? kLargestReport
                              : endpoint.max_packet_size;
    gTablet.sink = sink;
    const EFI_STATUS status = StartTablet();
    BoardLog("pointer: USB tablet on endpoint 0x%02x, reports of %u bytes, transfer 0x%llx",
             gTablet.endpoint, static_cast<unsigned>(gTablet.report_size),
             static_cast<unsigned long long>(status));
    return true;
  }
  return false;
}

bool TabletBound() { return gTablet.usb != nullptr; }

EFI_STATUS StartTablet() {
  if (gTablet.usb == nullptr) return EFI_NOT_FOUND;
  if (gTablet.running) return EFI_SUCCESS;
  if (gTablet.failed) StopTablet();
  const EFI_STATUS status = gTablet.usb->async_interrupt_transfer(
      gTablet.usb, gTablet.endpoint, /*is_new_transfer=*/1, kPollingIntervalMs, gTablet.report_size,
      OnReport, nullptr);
  gTablet.running = !EFI_ERROR(status);
  gTablet.failed = EFI_ERROR(status);
  return status;
}

void StopTablet() {
  if (gTablet.usb == nullptr) return;
  gTablet.usb->async_interrupt_transfer(gTablet.usb, gTablet.endpoint, /*is_new_transfer=*/0, 0, 0,
                                        nullptr, nullptr);
  gTablet.running = false;
  gTablet.failed = false;
}

bool TabletFailed() { return gTablet.failed; }

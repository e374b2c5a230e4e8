#include "reference-board/loader/boot_start_report.h"

#include "reference-board/common/board_log.h"
#include "uefi/board_contract.h"

namespace {

EFI_BOOT_SERVICES* gReportedBootServices = nullptr;
EFI_IMAGE_LOAD gFirmwareLoadImage = nullptr;
EFI_EVENT gAnnouncementEvent = nullptr;

void EFIAPI OnBootImageStart(EFI_EVENT, void*) { BoardLog("starting a boot image"); }

EFI_STATUS EFIAPI TimedLoadImage(BOOLEAN boot_policy, EFI_HANDLE parent,
                                 EFI_DEVICE_PATH_PROTOCOL* path, void* source, UINTN size,
                                 EFI_HANDLE* image) {
  BoardLog("loading a boot image");
  const EFI_STATUS status = gFirmwareLoadImage(boot_policy, parent, path, source, size, image);
  BoardLog("boot image loaded");
  return status;
}

void SetLoadImage(EFI_IMAGE_LOAD load_image) {
  gReportedBootServices->load_image = load_image;
  gReportedBootServices->hdr.crc32 = 0;
  uint32_t crc = 0;
  gReportedBootServices->calculate_crc32(gReportedBootServices,
                                         gReportedBootServices->hdr.header_size, &crc);
  gReportedBootServices->hdr.crc32 = crc;
}

}  // namespace

void ReportBootImageStarts(EFI_BOOT_SERVICES* boot_services) {
  if (gReportedBootServices != nullptr) return;
  if (EFI_ERROR(boot_services->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnBootImageStart,
                                            nullptr, &gAnnouncementEvent))) {
    return;
  }
  void* registration = nullptr;
  if (EFI_ERROR(boot_services->register_protocol_notify(&BEFORE_IMAGE_START_EVENT,
                                                        gAnnouncementEvent, &registration))) {
    boot_services->close_event(gAnnouncementEvent);
    return;
  }
  gReportedBootServices = boot_services;
  gFirmwareLoadImage = boot_services->load_image;
  SetLoadImage(TimedLoadImage);
}

void StopBootImageReports() {
  if (gReportedBootServices == nullptr) return;
  SetLoadImage(gFirmwareLoadImage);
  gReportedBootServices->close_event(gAnnouncementEvent);
  gReportedBootServices = nullptr;
}

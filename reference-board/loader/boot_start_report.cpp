#include "reference-board/loader/boot_start_report.h"

#include "reference-board/common/board_log.h"

namespace {

// The POST manager's "before image start" announcement, as the product publishes it.
constexpr EFI_GUID kBeforeImageStartAnnouncement = {
    0x3677770f, 0xefb2, 0x43b2, {0xb8, 0xae, 0xb3, 0x02, 0xe9, 0x60, 0x48, 0x82}};

void EFIAPI OnBootImageStart(EFI_EVENT, void*) { BoardLog("starting a boot image"); }

}  // namespace

void ReportBootImageStarts(EFI_BOOT_SERVICES* boot_services) {
  EFI_EVENT event = nullptr;
  if (EFI_ERROR(boot_services->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnBootImageStart,
                                            nullptr, &event))) {
    return;
  }
  void* registration = nullptr;
  if (EFI_ERROR(boot_services->register_protocol_notify(&kBeforeImageStartAnnouncement, event,
                                                        &registration))) {
    boot_services->close_event(event);
  }
}

// The board's fan calibration: when the setup utility asks for it (by installing the fan-tuning
// request), each fan is driven down from full duty until it stops, and the lowest duty at which
// it still turned is stored in "FanCalibrateData", with "FanCalibrateFlag" naming the table it
// applies to. The fan registers are put back afterwards.
#pragma once

#include "reference-board/drivers/sensors/fan_register_file.h"
#include "uefi/smart_fan.h"
#include "uefi/system_table.h"

// The lowest duty, in percent, at which each fan turns; the registers end as they began.
FAN_CALIBRATE_DATA CalibrateFans(FanRegisterFile& fans);

// Runs a calibration and stores its result.
EFI_STATUS CalibrateAndStore(FanRegisterFile& fans, EFI_RUNTIME_SERVICES* runtime);

// Calibrates whenever a fan-tuning request is installed. `fans` must outlive the boot.
EFI_STATUS ListenForFanTuningRequests(EFI_BOOT_SERVICES* boot, EFI_RUNTIME_SERVICES* runtime,
                                      FanRegisterFile& fans);

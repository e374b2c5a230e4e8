// What every probe application of the machine tests shares: report lines on the debug port
// (0xE9), where the probe's run_probe.py reads them; the connection of every controller; and the
// run time's start and end around the probe's work.
#pragma once

#include <string_view>

#include "uefi/system_table.h"

// The name that starts each report line ("forms-probe"); each probe defines it.
extern const char kProbeName[];

void DebugWrite(std::string_view text);
// One report line, "<probe name>: <text>"; a text longer than a line holds is cut.
__attribute__((format(printf, 1, 2))) void Report(const char* format, ...);

// Connects every handle's drivers, as a boot phase does, so that the platform's drivers (the
// network stack, the forms of its drivers) come up.
void ConnectEveryController();

// Before the probe's work: the run time's boot services and static constructors, and no
// watchdog.
void StartProbe(EFI_SYSTEM_TABLE* system_table);
// After it: waits `wait_steps` tenths of a second (the launcher ends the machine once it has
// read what it needs), then runs the static destructors.
void EndProbe(int wait_steps);

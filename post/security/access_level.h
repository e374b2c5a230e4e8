// The access level that the password check at boot leaves: what POST, setup and the front end
// allow the person at the machine.
#pragma once

#include <cstdint>

enum SYSTEM_ACCESS_LEVEL : uint32_t {
  kAccessNone = 0,           // no password asked, or none installed
  kAccessUser = 1,           // the user password was typed: no setup, no boot menu
  kAccessAdministrator = 2,  // the administrator password was typed
};

extern uint32_t gSystemAccessLevel;  // SYSTEM_ACCESS_LEVEL

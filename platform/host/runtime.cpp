// On the host, glibc and libstdc++ own the heap and run the constructors before main.
#include "platform/runtime.h"

void SetRuntimeBootServices(EFI_BOOT_SERVICES* /*boot_services*/) {}

void RunLibraryConstructors() {}

void RunLibraryDestructors() {}

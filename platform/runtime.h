// Start and end of the C and C++ run time under the driver. Inside firmware the heap sits on the
// boot services' pool and the libraries' static constructors run only when the entry asks; on the
// host the C library has done all of this before main, and these calls do nothing.
#pragma once

struct EFI_BOOT_SERVICES;

// Hands the heap the boot services it allocates from. Call first at the image entry, before
// anything allocates; the table must stay valid until the image is unloaded.
void SetRuntimeBootServices(EFI_BOOT_SERVICES* boot_services);

// Runs the constructors of every static object in the image, in link order. Call once, after
// SetRuntimeBootServices.
void RunLibraryConstructors();

// Runs the image's destructor functions in reverse order, before the image is unloaded.
void RunLibraryDestructors();

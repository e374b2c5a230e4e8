// Runs the image's static constructors and destructor functions. The linker gathers their
// addresses into .init_array and .fini_array and marks the bounds; there is no start-up code in
// the image to do it, and the image's loader does not.
#include "platform/firmware/pool_heap.h"
#include "platform/runtime.h"

using LIBRARY_HOOK = void (*)();

// Hidden, so that they are reached relative to the code and need no relocation.
extern "C" {
__attribute__((visibility("hidden"))) extern const LIBRARY_HOOK __init_array_start[];
__attribute__((visibility("hidden"))) extern const LIBRARY_HOOK __init_array_end[];
__attribute__((visibility("hidden"))) extern const LIBRARY_HOOK __fini_array_start[];
__attribute__((visibility("hidden"))) extern const LIBRARY_HOOK __fini_array_end[];
}

void RunLibraryConstructors() {
  for (const LIBRARY_HOOK* hook = __init_array_start; hook != __init_array_end; ++hook) (*hook)();
}

void RunLibraryDestructors() {
  for (const LIBRARY_HOOK* hook = __fini_array_end; hook != __fini_array_start;) (*--hook)();
  ReleaseKeptHeapBlocks();
}

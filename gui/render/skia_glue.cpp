// The symbols that Skia expects from the ports and optional parts this build leaves out. Skia is
// built with no threads, no CPU dispatch, no virtual-machine visualiser and no log, the same way
// in firmware and on the host, so that both draw the same pixels.
#include <png.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "include/core/SkTypes.h"
#include "include/private/SkSemaphore.h"
#include "src/core/SkOpts.h"
#include "src/utils/SkVMVisualizer.h"

// Skia's debug log. A release build of Skia writes to it only on the way to a fatal error, which
// aborts next; the driver has no console of its own to show it on.
void SkDebugf(const char /*format*/[], ...) {}

// Nothing in the driver shares Skia objects between threads, so no semaphore ever has to wait.
SkSemaphore::~SkSemaphore() {}
void SkSemaphore::osSignal(int /*count*/) {}
void SkSemaphore::osWait() { abort(); }

namespace skvm::viz {
void Visualizer::addInstructions(std::vector<skvm::Instruction>& /*program*/) {}
void Visualizer::markAsDeadCode(std::vector<bool>& /*live*/, const std::vector<int>& /*ids*/) {}
void Visualizer::finalize(const std::vector<skvm::Instruction>& /*all*/,
                          const std::vector<skvm::OptimizedInstruction>& /*optimized*/) {}
}  // namespace skvm::viz

// The baseline routines (SSE2) serve every processor: SkGraphics::Init, which would pick faster
// ones by CPUID, is never called, so these are never reached.
namespace SkOpts {
void Init_ssse3() {}
void Init_sse42() {}
void Init_avx() {}
void Init_hsw() {}
void Init_skx() {}
}  // namespace SkOpts

// Skia's PNG decoder calls this helper of libpng's writer, which the build leaves out.
void png_save_uint_32(png_bytep buffer, png_uint_32 value) {
  constexpr int kByteBits = 8;
  for (int index = 3; index >= 0; --index) {
    buffer[index] = static_cast<png_byte>(value);
    value >>= kByteBits;
  }
}

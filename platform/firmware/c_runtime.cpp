// The few C library functions that musl's own versions cannot serve inside firmware: theirs make
// system calls, read the thread pointer through %fs, or (for the floating-point environment) use
// the red zone. The libraries pull these in through snprintf and fmaf.
#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int gErrno = 0;

constexpr int kAsciiLimit = 0x80;

}  // namespace

extern "C" {

// A failed check in a library ends here. The invalid opcode stops the machine with an exception
// report on the firmware's serial log, which says where it happened.
void abort() { __builtin_trap(); }

int* __errno_location() { return &gErrno; }

// musl's internal name for the same location.
int* ___errno_location() { return &gErrno; }

// There is one thread, so a stream needs no lock; 0 tells musl that none was taken.
int __lockfile(FILE* /*stream*/) { return 0; }

void __unlockfile(FILE* /*stream*/) {}

char* strerror(int /*error*/) {
  static char text[] = "error";
  return text;
}

// The C locale: ASCII passes, anything else cannot be converted.
int wctomb(char* out, wchar_t character) {
  if (out == nullptr) return 0;
  if (character < 0 || character >= kAsciiLimit) {
    errno = EILSEQ;
    return -1;
  }
  *out = static_cast<char>(character);
  return 1;
}

// Round to nearest, no exception flags: what the firmware sets up and never changes.
int fegetround() { return FE_TONEAREST; }

int fetestexcept(int /*excepts*/) { return 0; }

int feclearexcept(int /*excepts*/) { return 0; }

int feraiseexcept(int /*excepts*/) { return 0; }

}  // extern "C"

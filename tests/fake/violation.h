// How the fake firmware fails a test: a call that a real firmware would tolerate or misbehave on
// (a wrong task priority, a double free, a closed event used again) is reported here, as a
// non-fatal GoogleTest failure that names the service and the reason, and the call goes on with
// the status the standard gives for it.
#pragma once

#include <string>

void ReportViolation(const std::string& message);

// For a misuse after which nothing can go on: reports it, then ends the test's process.
[[noreturn]] void AbortOnViolation(const std::string& message);

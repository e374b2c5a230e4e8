/*
 * Records violations as non-fatal GoogleTest failures; the fatal form also prints to stderr before
 * it aborts.
 */
#include "tests/fake/violation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

void ReportViolation(const std::string& message) { ADD_FAILURE() << "firmware: " << message; }

void AbortOnViolation(const std::string& message) {
  ReportViolation(message);
  std::fprintf(stderr, "firmware: %s\n", message.c_str());
  std::abort();
}

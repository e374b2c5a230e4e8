#include "tests/fake/violation.h"

#include <gtest/gtest.h>

void ReportViolation(const std::string& message) { ADD_FAILURE() << "firmware: " << message; }

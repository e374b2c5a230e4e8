// Catches the failures the fake firmware reports while an action runs, so that a test of the
// fake's own strictness can check them instead of failing.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline std::vector<std::string> ViolationsDuring(const std::function<void()>& action) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    action();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i)
    messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

// One violation whose message contains `text`.
#define EXPECT_VIOLATION(action, text)                                           \
  do {                                                                           \
    const std::vector<std::string> messages = ViolationsDuring([&] { action; }); \
    ASSERT_EQ(messages.size(), 1u) << "expected one violation about: " << text;  \
    EXPECT_NE(messages[0].find(text), std::string::npos) << messages[0];         \
  } while (false)

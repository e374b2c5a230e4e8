#include "browser/engine/password_encoding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "browser/engine/build_settings.h"

namespace {

TEST(PasswordEncoding, UpperCasesThenXorsEachPositionWithTheMultiple) {
  const uint16_t m = gBuildSettings->password_multiplier;
  ASSERT_NE(m >> 8, 0) << "the multiplier's high byte must not be 0";
  CHAR16 text[] = u"ab";
  EncodePassword(text, 4);
  EXPECT_EQ(text[0], static_cast<CHAR16>(u'A' ^ m));
  EXPECT_EQ(text[1], static_cast<CHAR16>(u'B' ^ static_cast<uint16_t>(2 * m)));
  EXPECT_EQ(text[2], 0) << "only size / 2 characters are encoded";
}

TEST(PasswordEncoding, IgnoresCase) {
  CHAR16 lower[] = u"secret1";
  CHAR16 upper[] = u"SECRET1";
  EncodePassword(lower, 14);
  EncodePassword(upper, 14);
  EXPECT_EQ(std::memcmp(lower, upper, sizeof(lower)), 0);
}

TEST(PasswordEncoding, StateShowsWhichPasswordsAreInstalled) {
  SETUP_PASSWORD_RECORD record = {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  EXPECT_EQ(PasswordStateOf(bytes, sizeof(record)), 0u);
  record.administrator_password[39] = 1;
  EXPECT_EQ(PasswordStateOf(bytes, sizeof(record)), kAdministratorPasswordInstalled);
  record.user_password[0] = 1;
  EXPECT_EQ(PasswordStateOf(bytes, sizeof(record)),
            kUserPasswordInstalled | kAdministratorPasswordInstalled);
  EXPECT_EQ(PasswordStateOf(bytes, sizeof(record) - 1), 0u) << "a short record counts as none";
}

}  // namespace

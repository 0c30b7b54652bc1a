/*
 * Checks that FromCp1252 turns one byte into one UTF-16 unit, chiefly around 0x80 to 0x9F, where
 * the code page differs from Latin-1; 0x81, which has no character there, keeps its own value.
 */
#include <gtest/gtest.h>

#include "platform/private/qt_bridge.h"

namespace {

struct Case {
  unsigned char byte;
  char16_t expected;
};

class Cp1252Text : public testing::TestWithParam<Case> {};

TEST_P(Cp1252Text, ByteMapsToItsCharacter) {
  const char text[] = {static_cast<char>(GetParam().byte)};
  // The array has no terminator, so the length is passed.
  const QString decoded = FromCp1252(std::string_view(text, 1));
  ASSERT_EQ(decoded.size(), 1);
  EXPECT_EQ(decoded[0].unicode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CodePage, Cp1252Text,
                         testing::Values(Case{'1', u'1'}, Case{175, u'\u00AF'}, Case{0x80, u'\u20AC'},
                                         Case{0x96, u'\u2013'}, Case{0x9F, u'\u0178'}, Case{0x81, u'\u0081'},
                                         Case{0xA0, u'\u00A0'}, Case{0xFF, u'\u00FF'}));

}  // namespace

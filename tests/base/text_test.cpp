#include "base/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace mb {
namespace {

TEST(Text, EqualsAndLength) {
  EXPECT_FALSE(textEquals("", nullptr));
  EXPECT_FALSE(textEquals(nullptr, nullptr));
  EXPECT_TRUE(textEquals("", ""));
  EXPECT_TRUE(textEquals("abc", "abc"));
  EXPECT_FALSE(textEquals("abc", "abcd"));
  EXPECT_FALSE(textEquals("abd", "abc"));
  EXPECT_EQ(textLength(nullptr), 0);
  EXPECT_EQ(textLength(""), 0);
  EXPECT_EQ(textLength("hello"), 5);
}

TEST(Text, CopyAndAppend) {
  struct Case {
    const char* name;
    const char* initial;  // destination before (null: not used by the case)
    int32_t size;
    const char* source;
    bool append;
    const char* expected;  // destination after
    int32_t consumed;      // source characters copied
  };
  const Case cases[] = {
      {"fits", "", 8, "abc", false, "abc", 3},
      {"exactly full", "", 4, "abcd", false, "abc", 3},
      {"size 1 writes only the NUL", "xyz", 1, "abc", false, "", 0},
      {"append", "ab", 6, "cdef", true, "abcde", 3},
      {"append to a full buffer", "abcde", 6, "xyz", true, "abcde", 0},
      {"append empty", "ab", 6, "", true, "ab", 0},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.initial);
    const char* rest = c.append ? textAppend(buffer, c.size, c.source) : textCopy(buffer, c.size, c.source);
    EXPECT_STREQ(buffer, c.expected) << c.name;
    EXPECT_EQ(rest, c.source + c.consumed) << c.name;
    EXPECT_EQ(buffer[15], '#') << c.name;  // nothing past the given size
  }
}

TEST(Text, CopyLongSourceIntoFullBuffer) {
  const std::string source(300, 'q');
  char buffer[257];
  buffer[256] = '#';
  const char* rest = textCopy(buffer, 256, source.c_str());
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(buffer[255], '\0');
  EXPECT_EQ(buffer[256], '#');
  EXPECT_EQ(rest, source.c_str() + 255);
}

TEST(Text, NullAndEmptyBuffersWriteNothing) {
  char buffer[4] = {'#', '#', '#', '#'};
  const char* source = "abc";
  EXPECT_EQ(textCopy(buffer, 0, source), source);
  EXPECT_EQ(textAppend(buffer, 0, source), source);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(textCopy(nullptr, 4, source), source);
  EXPECT_EQ(textCopy(buffer, 4, nullptr), nullptr);
  EXPECT_EQ(buffer[0], '#');
  // A destination with no NUL within its size is left alone.
  EXPECT_EQ(textAppend(buffer, 4, source), source);
  EXPECT_EQ(buffer[3], '#');
}

TEST(Text, FormatDecimal) {
  struct Case {
    int32_t value;
    int32_t width;
    const char* expected;
  };
  const Case cases[] = {
      {1234, 9, "000001234"},
      {1234567890, 9, "234567890"},
      {7, 1, "7"},
      {-45, 0, "-45"},
      {0, 0, "0"},
      {-2147483647 - 1, 0, "-2147483648"},
      {2147483647, 0, "2147483647"},
      {-1, 4, "7295"},  // a negative value is written as its unsigned form (4294967295)
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 0, sizeof buffer);
    formatDecimal(c.value, buffer, c.width);
    EXPECT_STREQ(buffer, c.expected) << c.value << " width " << c.width;
  }
  char untouched[4] = {'#', '#', '#', '\0'};
  formatDecimal(12, untouched, -1);
  EXPECT_STREQ(untouched, "###");
}

TEST(Text, EditionNames) {
  const char* names[] = {"welkan", "quorim", "zavino", "dumeri", "prael", "taselo", "brelty", "novik"};
  for (int32_t e = 0; e < kEditionCount; ++e) {
    setEditionIndex(e);
    EXPECT_EQ(editionIndex(), e);
    EXPECT_STREQ(editionName(), names[e]);
  }
  setEditionIndex(2);
}

TEST(Text, ZeroBytes) {
  uint32_t words[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  zeroBytes(words, 8);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(words[2], 0xFFFFFFFFu);
}

// The edges of the two lead-byte ranges, and half-width katakana, which stand alone.
TEST(Text, ShiftJisLeadBytes) {
  for (uint8_t single : {0x00, 0x41, 0x80, 0xA0, 0xA1, 0xB1, 0xDF, 0xFD, 0xFF})
    EXPECT_FALSE(isShiftJisLeadByte(single));
  for (uint8_t lead : {0x81, 0x82, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(isShiftJisLeadByte(lead));
}

}  // namespace
}  // namespace mb

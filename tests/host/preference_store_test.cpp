#include "host/preference_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/host/host_fakes.h"

namespace mb {
namespace {

const std::string kValue = test::FakePlatform::key(kPreferenceKeyPath, kPreferenceValueName);
constexpr uint32_t kSize = 6184;

std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 1);
  return bytes;
}

TEST(PreferenceStore, LoadTakesOnlyABinaryValueOfTheRecordsSize) {
  const struct {
    const char* name;
    bool present;
    uint32_t type;
    size_t size;
    bool failRead;
    bool loads;
  } kCases[] = {
      {"no value", false, 0, 0, false, false},
      {"whole record", true, kRegistryBinary, kSize, false, true},
      {"shorter", true, kRegistryBinary, 100, false, false},
      {"longer", true, kRegistryBinary, kSize + 1, false, false},
      {"empty", true, kRegistryBinary, 0, false, false},
      {"text value", true, 1, kSize, false, false},
      {"double word", true, 4, 4, false, false},
      {"read fails", true, kRegistryBinary, kSize, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::FakePlatform platform;
    platform.failRead = c.failRead;
    if (c.present) platform.registry[kValue] = test::RegistryValue{c.type, pattern(c.size)};
    std::vector<uint8_t> record(kSize, 0xAA);
    EXPECT_EQ(loadPreferences(record.data(), kSize), c.loads);
    EXPECT_EQ(record, c.loads ? pattern(kSize) : std::vector<uint8_t>(kSize, 0));
  }
}

TEST(PreferenceStore, SaveWritesTheWholeRecordAndReportsFailure) {
  test::FakePlatform platform;
  const std::vector<uint8_t> record = pattern(kSize);
  EXPECT_TRUE(savePreferences(record.data(), kSize));
  ASSERT_EQ(platform.registry.count(kValue), 1u);
  EXPECT_EQ(platform.registry[kValue].type, kRegistryBinary);
  EXPECT_EQ(platform.registry[kValue].bytes, record);

  platform.failWrite = true;
  EXPECT_FALSE(savePreferences(record.data(), kSize));
}

TEST(PreferenceStore, KeyAndValueNames) {
  EXPECT_STREQ(kPreferenceKeyPath, "Software\\Korvex\\Mirabelune3");
  EXPECT_STREQ(kPreferenceValueName, "Preference");
}

}  // namespace
}  // namespace mb

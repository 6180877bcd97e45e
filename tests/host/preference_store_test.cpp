#include "host/preference_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/preferences.h"
#include "tests/host/host_fakes.h"
#include "tests/test_support.h"

namespace mb {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kValue = test::FakePlatform::key(kPreferenceKeyPath, kPreferenceValueName);
constexpr uint32_t kSize = 6184;
constexpr uint32_t kText = 1;  // REG_SZ

Bytes pattern(size_t n, uint8_t seed = 1) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed);
  return bytes;
}

// A record as the engine leaves it: the defaults, with bytes of its own in every reserved field
// and a stored value of `size` bytes (the record, cut short or followed by more bytes).
Bytes storedRecord(size_t size) {
  Bytes bytes = pattern(size > kSize ? size : kSize, 7);
  initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(bytes.data()));
  bytes.resize(size);
  return bytes;
}

Bytes defaultRecord() {
  Bytes bytes(kSize, 0);
  initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(bytes.data()));
  return bytes;
}

// bytes (at least the record's size) with the settings of edition's slot from `from`: the slot's
// reserved words stay, since no edition writes them.
Bytes withSlot(Bytes bytes, int32_t edition, const Bytes& from) {
  const size_t at = editionSlotOffset(edition);
  if (bytes.size() < kSize) bytes.resize(kSize, 0);
  std::memcpy(bytes.data() + at + 4, from.data() + at + 4, 304);
  return bytes;
}

// bytes with one 32-bit word of edition's slot (at offset `field` in the slot) from `from`.
Bytes withWord(Bytes bytes, int32_t edition, size_t field, const Bytes& from) {
  const size_t at = editionSlotOffset(edition) + field;
  std::memcpy(bytes.data() + at, from.data() + at, 4);
  return bytes;
}

TEST(PreferenceStore, LoadTakesTheFirstBytesOfAnyBinaryValueThatHoldsARecord) {
  const Bytes valid = storedRecord(kSize);
  Bytes noMarker = valid;
  noMarker[offsetof(PreferenceRecord, initialised)] ^= 1;
  Bytes paddedShort = storedRecord(kSize - 1);
  paddedShort.push_back(0);
  const struct {
    const char* name;
    std::optional<test::RegistryValue> stored;
    int failReads;
    PreferenceLoad result;
    Bytes record;
  } kCases[] = {
      {"no value", std::nullopt, 0, PreferenceLoad::Absent, Bytes(kSize, 0)},
      {"the record", test::RegistryValue{kRegistryBinary, valid}, 0, PreferenceLoad::Loaded, valid},
      {"one byte short", test::RegistryValue{kRegistryBinary, storedRecord(kSize - 1)}, 0, PreferenceLoad::Loaded,
       paddedShort},
      {"one byte more", test::RegistryValue{kRegistryBinary, storedRecord(kSize + 1)}, 0, PreferenceLoad::Loaded,
       valid},
      {"100000 bytes", test::RegistryValue{kRegistryBinary, storedRecord(100000)}, 0, PreferenceLoad::Loaded, valid},
      {"cut inside the marker", test::RegistryValue{kRegistryBinary, storedRecord(11)}, 0, PreferenceLoad::Unusable,
       defaultRecord()},
      {"empty", test::RegistryValue{kRegistryBinary, {}}, 0, PreferenceLoad::Unusable, defaultRecord()},
      {"no marker", test::RegistryValue{kRegistryBinary, noMarker}, 0, PreferenceLoad::Unusable, defaultRecord()},
      {"text value", test::RegistryValue{kText, valid}, 0, PreferenceLoad::Unusable, defaultRecord()},
      {"double word", test::RegistryValue{4, pattern(4)}, 0, PreferenceLoad::Unusable, defaultRecord()},
      {"read refused", test::RegistryValue{kRegistryBinary, valid}, 1, PreferenceLoad::Unusable, defaultRecord()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::CountingAllocator memory;
    test::FakePlatform platform;
    platform.failReads = c.failReads;
    if (c.stored) platform.registry[kValue] = *c.stored;
    Bytes record(kSize, 0xAA);
    EXPECT_EQ(loadPreferences(record.data(), kSize), c.result);
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(platform.writes, 0);
    EXPECT_EQ(memory.live(), 0);
  }
}

// The record in memory is edition 2's: the defaults with that slot changed, and a reserved word of
// its own. What is stored after the save of the whole slot or of some of its fields, from what was
// stored before it.
TEST(PreferenceStore, SaveChangesOnlyItsOwnSlotOfAStoredRecord) {
  constexpr int32_t kEdition = 2;
  Bytes mine = defaultRecord();
  EditionSettings& slot = reinterpret_cast<PreferenceRecord*>(mine.data())->slots[kEdition];
  slot.background = 4;
  slot.colourPolicy = 7;
  slot.effect = 3;  // saved with the whole slot only
  slot.reserved0 = 77;
  const Bytes valid = storedRecord(kSize);
  Bytes noMarker = valid;
  noMarker[offsetof(PreferenceRecord, initialised)] ^= 1;
  const size_t background = offsetof(EditionSettings, background);
  const size_t colourPolicy = offsetof(EditionSettings, colourPolicy);
  const uint16_t two = kBackgroundField | kColourPolicyField;
  const struct {
    const char* name;
    std::optional<test::RegistryValue> stored;
    uint16_t fields;
    int failReads;
    bool failWrite;
    bool saved;
    std::optional<Bytes> after;  // none: nothing stored
  } kCases[] = {
      {"no value", std::nullopt, kAllSlotFields, 0, false, true, mine},
      {"no value, two fields", std::nullopt, two, 0, false, true, mine},
      {"a record", test::RegistryValue{kRegistryBinary, valid}, kAllSlotFields, 0, false, true,
       withSlot(valid, kEdition, mine)},
      {"a record, two fields", test::RegistryValue{kRegistryBinary, valid}, two, 0, false, true,
       withWord(withWord(valid, kEdition, background, mine), kEdition, colourPolicy, mine)},
      {"a record, no field", test::RegistryValue{kRegistryBinary, valid}, 0, 0, false, true, valid},
      {"one byte short", test::RegistryValue{kRegistryBinary, storedRecord(kSize - 1)}, kAllSlotFields, 0, false, true,
       withSlot(storedRecord(kSize - 1), kEdition, mine)},
      {"100000 bytes", test::RegistryValue{kRegistryBinary, storedRecord(100000)}, kAllSlotFields, 0, false, true,
       withSlot(storedRecord(100000), kEdition, mine)},
      {"text value", test::RegistryValue{kText, valid}, kAllSlotFields, 0, false, true, mine},
      {"text value, two fields", test::RegistryValue{kText, valid}, two, 0, false, true, mine},
      {"no marker", test::RegistryValue{kRegistryBinary, noMarker}, two, 0, false, true, mine},
      {"read refused", test::RegistryValue{kRegistryBinary, valid}, kAllSlotFields, 1, false, false, valid},
      {"write refused", test::RegistryValue{kRegistryBinary, valid}, kAllSlotFields, 0, true, false, valid},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::CountingAllocator memory;
    test::FakePlatform platform;
    if (c.stored) platform.registry[kValue] = *c.stored;
    platform.failReads = c.failReads;
    platform.failWrite = c.failWrite;
    EXPECT_EQ(savePreferences(mine.data(), kSize, kEdition, c.fields), c.saved);
    if (c.after) {
      ASSERT_EQ(platform.registry.count(kValue), 1u);
      EXPECT_EQ(platform.registry[kValue].type, kRegistryBinary);
      EXPECT_EQ(platform.registry[kValue].bytes, *c.after);
    } else {
      EXPECT_EQ(platform.registry.count(kValue), 0u);
    }
    EXPECT_EQ(platform.writes, c.saved ? 1 : 0);
    EXPECT_EQ(memory.live(), 0);
  }
}

// Without memory for reading the stored value, nothing is written over it.
TEST(PreferenceStore, SaveWithoutMemoryWritesNothing) {
  test::FakePlatform platform;
  const Bytes valid = storedRecord(kSize);
  platform.registry[kValue] = test::RegistryValue{kRegistryBinary, valid};
  const Bytes mine = defaultRecord();
  for (int failAt : {1, 2}) {
    test::CountingAllocator memory(failAt);
    EXPECT_FALSE(savePreferences(mine.data(), kSize, 0, kAllSlotFields));
    EXPECT_EQ(platform.writes, 0);
    EXPECT_EQ(memory.live(), 0);
  }
  EXPECT_EQ(platform.registry[kValue].bytes, valid);
}

TEST(PreferenceStore, KeyAndValueNames) {
  EXPECT_STREQ(kPreferenceKeyPath, "Software\\Korvex\\Mirabelune3");
  EXPECT_STREQ(kPreferenceValueName, "Preference");
}

}  // namespace
}  // namespace mb

// The preference record's home: one binary value in the current user's registry, read whole when
// the visualizer is shown and written whole when it changed.
#pragma once

#include <cstdint>

namespace mb {

constexpr const char* kPreferenceKeyPath = "Software\\Korvex\\Mirabelune3";
constexpr const char* kPreferenceValueName = "Preference";

// Reads the record. Anything but a binary value of exactly `size` bytes (no key, no value, a failed
// read, another type, another size) leaves the record all zero and returns false.
bool loadPreferences(void* record, uint32_t size);
// Writes the record, creating the key when missing; false when the key or the write failed.
bool savePreferences(const void* record, uint32_t size);

}  // namespace mb

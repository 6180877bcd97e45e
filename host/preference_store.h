// The preference record's home: one binary value in the current user's registry, read when the
// visualizer is shown and written when a setting changed. The eight editions share the value, and
// each save changes only its own edition's slot in what is stored, so no edition loses what
// another saved, and no failed read loses anything.
#pragma once

#include <cstdint>

namespace mb {

constexpr const char* kPreferenceKeyPath = "Software\\Korvex\\Mirabelune3";
constexpr const char* kPreferenceValueName = "Preference";

// What loadPreferences found.
enum class PreferenceLoad : int32_t {
  // A binary value whose header marks a record: its first bytes fill the record (a shorter value
  // leaves the rest zero, a longer one gives only the record's size).
  Loaded,
  // No key or no value: the record is all zero, so the engine writes the defaults of every edition
  // and counts them as a change, to be saved.
  Absent,
  // A value that could not be read, of another type or without a valid header: the record holds
  // the defaults for this showing, with a valid header, so the engine does not count them as a
  // change and the stored value is left alone unless a setting changes.
  Unusable,
};

PreferenceLoad loadPreferences(void* record, uint32_t size);

// Saves the given fields (SlotField bits) of the record's slot of `edition`. The stored value is
// read again: one with a valid header keeps everything but those fields (what other editions saved
// since, the rest of the slot, and any bytes past the record; a shorter one grows to the record's
// size); one that is absent, of another type or without a valid header is replaced by the whole
// record. False when nothing was written (the stored value could not be read, or the write
// failed): the caller keeps the change and tries again at its next save.
bool savePreferences(const void* record, uint32_t size, int32_t edition, uint16_t fields);

}  // namespace mb

// The stored preference value as the player sees it in the registry: reading, writing and
// preparing it before a showing, the slots of the record compared between two readings, and a
// hook that refuses the plug-in's opens of the record's key.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/preferences.h"

namespace player {

constexpr uint32_t kRecordSize = sizeof(mb::PreferenceRecord);

// The eight edition words, in edition order: the registration name tells the player which slot
// of the record is the plug-in's own.
extern const char* const kEditionWords[mb::kEditionCount];

struct StoredValue {
  bool present = false;
  DWORD type = 0;
  std::vector<uint8_t> bytes;
};

StoredValue readStoredValue();
bool writeStoredValue(DWORD type, const std::vector<uint8_t>& bytes);
// A stored record the engine accepted: binary, the record's size, with its magic word "MRBL".
bool isValidRecord(const StoredValue& value);
void printStoredValue(const char* when, const StoredValue& value);

// Stores what `mode` names: keep, clear (no key), longer (the record with bytes behind it),
// wrong-size, wrong-type, random. False when it could not.
bool prepareRegistry(const std::string& mode);

// Where slot `edition` (0..15) lies in the record.
constexpr uint32_t slotOffset(int edition) {
  return offsetof(mb::PreferenceRecord, slots) + sizeof(mb::EditionSettings) * static_cast<uint32_t>(edition);
}
// A byte of the reserved end of a slot no edition uses.
constexpr uint32_t kUntouchedByte =
    slotOffset(mb::kPreferenceSlotCount - 1) + offsetof(mb::EditionSettings, reserved308);
// The edition whose word the registration name carries; -1 when none.
int editionOfName(const std::string& name);
// The face name and a 32-bit field of an edition's slot; empty and -1 when the value is short.
std::string slotFace(const StoredValue& value, int edition);
int32_t slotField(const StoredValue& value, int edition, int32_t mb::EditionSettings::*field);

// Checks that `after` is `before` but for the slots of `changed` editions, whose background is
// the next one; `what` names the scenario.
void expectOnlySlotsChanged(const StoredValue& before, const StoredValue& after, const std::vector<int>& changed,
                            const std::string& what);
// Marks the reserved bytes at the end of every slot, which no edition writes, so that every slot
// of the stored record is recognisable byte for byte; stores and returns the marked value.
StoredValue markSlots(StoredValue value);

// Replaces the library's RegOpenKeyExA, so that opens of the record's key can be refused (as the
// system does when the key's permissions deny access); false when it imports none.
bool interceptKeyOpens(HMODULE library);
bool keyOpensIntercepted();
// The next `count` opens of the record's key are refused; the count of refused opens starts anew.
void refuseKeyOpens(int count);
int keyOpensRefused();

}  // namespace player

#include "host/preference_store.h"

#include <cstring>

#include "base/platform.h"

namespace mb {

bool loadPreferences(void* record, uint32_t size) {
  uint32_t type = 0;
  uint32_t got = 0;
  const bool read = platform().registryRead(kPreferenceKeyPath, kPreferenceValueName, record, size, &type, &got);
  if (read && type == kRegistryBinary && got == size) return true;
  // The read may have left part of a value behind: the engine must see all zeros (then defaults).
  std::memset(record, 0, size);
  return false;
}

bool savePreferences(const void* record, uint32_t size) {
  return platform().registryWrite(kPreferenceKeyPath, kPreferenceValueName, kRegistryBinary, record, size);
}

}  // namespace mb

#include "player/registry_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "player/report.h"

namespace player {

namespace {

using mb::EditionSettings;

// Where the plug-in is to keep its record, as the player knows it (not from the plug-in's code,
// so that a plug-in storing elsewhere fails).
const char* const kPreferenceKey = "Software\\Korvex\\Mirabelune3";
const char* const kPreferenceValue = "Preference";
constexpr uint32_t kHeaderSize = offsetof(mb::PreferenceRecord, slots);

// A copy of the edition's slot; false when the value is too short to hold it.
bool copySlot(const StoredValue& value, int edition, EditionSettings& slot) {
  if (value.bytes.size() < slotOffset(edition) + sizeof slot) return false;
  std::memcpy(&slot, &value.bytes[slotOffset(edition)], sizeof slot);
  return true;
}

void clearStoredValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, kPreferenceValue);
  RegCloseKey(key);
}

// Removes the key itself, so that the plug-in's first save has to create it.
void clearStoredKey() {
  clearStoredValue();
  RegDeleteKeyA(HKEY_CURRENT_USER, kPreferenceKey);
}

bool storedKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Replaces the address that `module` imports for `function` of `dll` with `replacement` and
// returns the one it had; null when the module does not import it.
void* replaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection);
      void* original = reinterpret_cast<void*>(addresses->u1.Function);
      addresses->u1.Function = reinterpret_cast<uintptr_t>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
      return original;
    }
  }
  return nullptr;
}

// The plug-in's RegOpenKeyExA, with a number of opens of the record's key to refuse first.
using OpenKeyCall = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
OpenKeyCall gOpenKey = nullptr;
int gOpensToRefuse = 0;
int gOpensRefused = 0;

LONG WINAPI refusingOpenKey(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY key) {
  if (gOpensToRefuse > 0 && path && lstrcmpiA(path, kPreferenceKey) == 0) {
    --gOpensToRefuse;
    ++gOpensRefused;
    if (key) *key = nullptr;
    return ERROR_ACCESS_DENIED;
  }
  return gOpenKey(root, path, options, access, key);
}

}  // namespace

const char* const kEditionWords[mb::kEditionCount] = {"welkan", "quorim", "zavino", "dumeri",
                                                      "prael",  "taselo", "brelty", "novik"};

StoredValue readStoredValue() {
  StoredValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  if (RegQueryValueExA(key, kPreferenceValue, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.bytes.resize(size);
    if (RegQueryValueExA(key, kPreferenceValue, nullptr, &value.type, value.bytes.data(), &size) == ERROR_SUCCESS) {
      value.present = true;
      value.bytes.resize(size);
    }
  }
  RegCloseKey(key);
  return value;
}

bool writeStoredValue(DWORD type, const std::vector<uint8_t>& bytes) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool ok =
      RegSetValueExA(key, kPreferenceValue, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

bool isValidRecord(const StoredValue& value) {
  int32_t magic = 0;
  if (value.bytes.size() == kRecordSize) std::memcpy(&magic, value.bytes.data(), sizeof magic);
  return value.present && value.type == REG_BINARY && magic == mb::kPreferenceMagic;
}

void printStoredValue(const char* when, const StoredValue& value) {
  if (!value.present) {
    std::printf("registry %s: no value\n", when);
    return;
  }
  std::printf("registry %s: type %lu, %u bytes, %s\n", when, static_cast<unsigned long>(value.type),
              static_cast<unsigned>(value.bytes.size()), isValidRecord(value) ? "a valid record" : "not a record");
}

bool prepareRegistry(const std::string& mode) {
  if (mode == "keep") return true;
  if (mode == "clear") {
    clearStoredKey();
    return !storedKeyExists();
  }
  if (mode == "longer") {  // the stored record with bytes of some other program behind it
    StoredValue value = readStoredValue();
    if (!isValidRecord(value)) return false;
    for (int i = 0; i < 100; ++i) value.bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    return writeStoredValue(REG_BINARY, value.bytes);
  }
  clearStoredValue();
  if (mode == "wrong-size") return writeStoredValue(REG_BINARY, std::vector<uint8_t>(100, 0x41));
  if (mode == "wrong-type") {
    std::vector<uint8_t> text(kRecordSize, 'x');
    text.back() = 0;
    return writeStoredValue(REG_SZ, text);
  }
  if (mode == "random") {
    std::vector<uint8_t> bytes(kRecordSize);
    uint32_t x = 0x12345678u;
    for (uint8_t& b : bytes) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return writeStoredValue(REG_BINARY, bytes);
  }
  std::printf("unknown registry mode %s\n", mode.c_str());
  return false;
}

int editionOfName(const std::string& name) {
  for (int e = 0; e < mb::kEditionCount; ++e) {
    if (name.find(std::string("- ") + kEditionWords[e] + " -") != std::string::npos) return e;
  }
  return -1;
}

std::string slotFace(const StoredValue& value, int edition) {
  EditionSettings slot;
  if (!copySlot(value, edition, slot)) return {};
  return std::string(slot.faceName, strnlen(slot.faceName, sizeof slot.faceName));
}

int32_t slotField(const StoredValue& value, int edition, int32_t EditionSettings::*field) {
  EditionSettings slot;
  return copySlot(value, edition, slot) ? slot.*field : -1;
}

void expectOnlySlotsChanged(const StoredValue& before, const StoredValue& after, const std::vector<int>& changed,
                            const std::string& what) {
  if (!isValidRecord(after) || after.bytes.size() != before.bytes.size()) {
    fail(what + ": no valid record stored");
    return;
  }
  for (int e = 0; e < mb::kPreferenceSlotCount; ++e) {
    const bool own = std::find(changed.begin(), changed.end(), e) != changed.end();
    const bool same =
        std::memcmp(&before.bytes[slotOffset(e)], &after.bytes[slotOffset(e)], sizeof(EditionSettings)) == 0;
    if (!own && !same) fail(what + ": slot " + std::to_string(e) + " changed");
    const int32_t background = slotField(before, e, &EditionSettings::background);
    if (own && slotField(after, e, &EditionSettings::background) != (background + 1) % mb::kBackgroundCount) {
      fail(what + ": slot " + std::to_string(e) + " does not hold its change");
    }
  }
  if (std::memcmp(before.bytes.data(), after.bytes.data(), kHeaderSize) != 0) fail(what + ": the header changed");
  std::printf("%s: only the slots of the changed editions differ\n", what.c_str());
}

StoredValue markSlots(StoredValue value) {
  for (int e = 0; e < mb::kPreferenceSlotCount; ++e) {
    for (uint32_t i = offsetof(EditionSettings, reserved308); i < sizeof(EditionSettings); ++i) {
      value.bytes[slotOffset(e) + i] = static_cast<uint8_t>(e * 16 + i);
    }
  }
  writeStoredValue(REG_BINARY, value.bytes);
  return value;
}

bool interceptKeyOpens(HMODULE library) {
  gOpenKey = reinterpret_cast<OpenKeyCall>(
      replaceImport(library, "ADVAPI32.dll", "RegOpenKeyExA", reinterpret_cast<void*>(refusingOpenKey)));
  return gOpenKey != nullptr;
}

bool keyOpensIntercepted() { return gOpenKey != nullptr; }

void refuseKeyOpens(int count) {
  gOpensToRefuse = count;
  gOpensRefused = 0;
}

int keyOpensRefused() { return gOpensRefused; }

}  // namespace player

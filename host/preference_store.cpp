#include "host/preference_store.h"

#include <cstddef>
#include <cstring>

#include "base/platform.h"
#include "engine/preferences.h"

namespace mb {

namespace {

// Registry values are small; anything larger than this is not taken as a record's home.
constexpr uint32_t kLargestValue = 16u << 20;

// The stored value, read whole.
class StoredValue {
 public:
  // Reads the whole value, whatever its size, into `into` (capacity bytes) when given, and when it
  // is larger (or without `into`) into a block of its size from the host's allocator (a few times,
  // should it keep growing meanwhile). No memory for it counts as a failed read.
  StoredValue(uint32_t capacity, uint8_t* into) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (into && attempt == 0) {
        bytes_ = into;
      } else {
        if (capacity > kLargestValue) break;
        bytes_ = static_cast<uint8_t*>(allocateGlobalBlock(capacity > 0 ? capacity : 1));
        owned_ = bytes_ != nullptr;
        if (!bytes_) break;
      }
      result_ = platform().registryRead(kPreferenceKeyPath, kPreferenceValueName, bytes_, capacity, &type_, &size_);
      if (result_ != RegistryRead::TooLarge) return;
      release();
      capacity = size_;
    }
    result_ = RegistryRead::Failed;
  }
  ~StoredValue() { release(); }
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;

  bool absent() const { return result_ == RegistryRead::Absent; }
  bool unreadable() const { return result_ == RegistryRead::Failed; }
  // A binary value whose initialised marker says it holds a record.
  bool holdsRecord() const {
    constexpr size_t kMarkerEnd = offsetof(PreferenceRecord, initialised) + sizeof(int32_t);
    if (result_ != RegistryRead::Read || type_ != kRegistryBinary || size_ < kMarkerEnd) return false;
    int32_t marker = 0;
    std::memcpy(&marker, bytes_ + offsetof(PreferenceRecord, initialised), sizeof marker);
    return marker == kPreferenceInitialised;
  }
  const uint8_t* bytes() const { return bytes_; }
  uint32_t size() const { return size_; }

 private:
  void release() {
    if (owned_) freeGlobalBlock(bytes_);
    bytes_ = nullptr;
    owned_ = false;
  }

  RegistryRead result_ = RegistryRead::Failed;
  uint32_t type_ = 0;
  uint32_t size_ = 0;
  uint8_t* bytes_ = nullptr;
  bool owned_ = false;
};

bool writeValue(const void* bytes, uint32_t size) {
  return platform().registryWrite(kPreferenceKeyPath, kPreferenceValueName, kRegistryBinary, bytes, size);
}

}  // namespace

PreferenceLoad loadPreferences(void* record, uint32_t size) {
  auto* bytes = static_cast<uint8_t*>(record);
  std::memset(bytes, 0, size);
  {
    const StoredValue stored(size, bytes);  // a value that fits is read in place
    if (stored.absent()) {
      std::memset(bytes, 0, size);
      return PreferenceLoad::Absent;
    }
    if (stored.holdsRecord()) {
      if (stored.bytes() != bytes) std::memcpy(bytes, stored.bytes(), size);  // a longer value's first bytes
      return PreferenceLoad::Loaded;
    }
  }
  // The defaults carry the initialised marker: the engine takes them as they are.
  std::memset(bytes, 0, size);
  if (size >= sizeof(PreferenceRecord)) initPreferenceDefaults(static_cast<PreferenceRecord*>(record));
  return PreferenceLoad::Unusable;
}

bool savePreferences(const void* record, uint32_t size, int32_t edition, uint16_t fields) {
  const StoredValue stored(size, nullptr);
  if (stored.unreadable()) return false;
  if (!stored.holdsRecord()) return writeValue(record, size);

  const size_t slot = editionSlotOffset(edition);
  if (slot + sizeof(EditionSettings) > size) return false;
  const uint32_t length = stored.size() > size ? stored.size() : size;
  auto* merged = static_cast<uint8_t*>(allocateGlobalBlock(length));  // zero-filled
  if (!merged) return false;
  std::memcpy(merged, stored.bytes(), stored.size());
  copySlotFields(reinterpret_cast<EditionSettings*>(merged + slot),
                 *reinterpret_cast<const EditionSettings*>(static_cast<const uint8_t*>(record) + slot), fields);
  const bool written = writeValue(merged, length);
  freeGlobalBlock(merged);
  return written;
}

}  // namespace mb

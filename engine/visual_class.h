// The visual class contract and the process-wide class registry.
// Every kind of visual is a static VisualClass descriptor; every engine context makes one instance
// of each registered class (a ClassEntry) and the display layers show entries. The registry and
// the element-pool totals are filled once when the plug-in loads and shared by all contexts.
#pragma once

#include <array>

#include "base/element_pool.h"
#include "base/types.h"

namespace mb {

struct EngineContext;

// A class's request for pooled elements: elementCount elements of elementSize bytes each.
struct ElementRequest {
  int32_t elementSize;
  int32_t elementCount;
};

struct VisualClass {
  int32_t requestCount;
  const ElementRequest* requests;  // null when requestCount is 0
  int32_t instanceSize;            // bytes of the instance record (zero-filled before create)
  intptr_t createArgument;         // passed unchanged to create
  // The seven operations, in slot order.
  bool (*create)(void* instance, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
  void (*destroy)(void* instance);
  void (*unused)(void* instance);  // never called by the engine
  void (*step)(void* instance);
  void (*prepareFrame)(void* instance);
  void (*draw)(void* instance, int32_t variant, float scale, float level);
  void (*setMode)(void* instance, int32_t mode);
  int32_t maxDrawVariant;
  int32_t maxMode;
};

// One of the twenty class-table entries of an engine context.
struct ClassEntry {
  const VisualClass* visualClass;  // null for an empty index
  void* instance;                  // null until created
  ElementQuota* quotas;            // one per request, right behind the instance; null without requests
  int32_t users;                   // display layers showing this entry
};

constexpr int32_t kClassCount = 20;

// Class indices.
constexpr int32_t kFirstBackgroundClass = 0;  // 0..5: background B
constexpr int32_t kBackgroundCount = 6;
constexpr int32_t kEditionVisualClass = 6;
constexpr int32_t kFirstSongInfoClass = 7;  // 7..15: song-information style I
constexpr int32_t kSongInfoStyleCount = 9;
constexpr int32_t kSettingsOsdClass = 16;
constexpr int32_t kHelpPanelClass = 17;
constexpr int32_t kEmptyClass = 18;
constexpr int32_t kStartupLogoClass = 19;

// The process-wide registry, index = class index = ClassEntry index.
extern const VisualClass* classRegistry[kClassCount];

// The element-pool totals over every registered class's requests.
struct ElementPoolTotals {
  int32_t poolElementSize;   // the largest request's element size (at least one link word)
  int32_t poolElementCount;  // the sum of all requests' counts
  int32_t poolBytes;         // poolElementSize x poolElementCount
};
extern ElementPoolTotals poolTotals;

// Puts one class (or null) at an index of the registry; indices outside 0..19 are ignored.
void registerVisualClass(int32_t index, const VisualClass* visualClass);

// A build's classes by class index; null leaves an index empty.
using ClassTable = std::array<const VisualClass*, kClassCount>;

// Fills the registry from the table (index 18 always stays empty), then computeElementPoolTotals.
// Called once when the plug-in loads.
void sizeElementPool(const ClassTable& classes);
// Recomputes poolTotals from zero over the registry as it stands (calling it twice gives the same).
void computeElementPoolTotals();

// Creates the instances of a context's class table from the registry (engineInit); false when an
// allocation or a create failed. Instances already made stay in the table for engineFree.
bool createClassInstances(EngineContext* context);
// Destroys every created instance in index order (their blocks go with the allocation root).
void destroyClassInstances(EngineContext* context);

// The engine's calls into a class, with the clamp: a mode or variant outside 0..max arrives as 0.
// Entries without a class or an instance are skipped.
int32_t clampToRange(int32_t value, int32_t maximum);
void classSetMode(ClassEntry* entry, int32_t mode);
void classDraw(ClassEntry* entry, int32_t variant, float level);
void classStep(ClassEntry* entry);
void classPrepareFrame(ClassEntry* entry);

}  // namespace mb

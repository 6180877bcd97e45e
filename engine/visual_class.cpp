#include "engine/visual_class.h"

#include "base/alloc_tree.h"
#include "engine/context.h"
#include "render/scene.h"

namespace mb {

const VisualClass* classRegistry[kClassCount];
ElementPoolTotals poolTotals;

namespace {

// Pool elements hold a link word and are used in place as records: keep them pointer-aligned.
int32_t roundToPointer(int32_t size) {
  constexpr int32_t kAlign = static_cast<int32_t>(alignof(void*));
  return (size + kAlign - 1) / kAlign * kAlign;
}

// The quotas sit right behind the instance record, at the quota's alignment.
int32_t quotaOffset(int32_t instanceSize) {
  constexpr int32_t kAlign = static_cast<int32_t>(alignof(ElementQuota));
  return (instanceSize + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

void registerVisualClass(int32_t index, const VisualClass* visualClass) {
  if (index < 0 || index >= kClassCount) return;
  classRegistry[index] = visualClass;
}

void computeElementPoolTotals() {
  ElementPoolTotals totals{};
  for (const VisualClass* visualClass : classRegistry) {
    if (!visualClass || !visualClass->requests) continue;
    for (int32_t k = 0; k < visualClass->requestCount; ++k) {
      const ElementRequest& request = visualClass->requests[k];
      totals.poolElementCount += request.elementCount;
      if (request.elementSize > totals.poolElementSize) totals.poolElementSize = request.elementSize;
    }
  }
  if (totals.poolElementCount > 0) {
    const int32_t linkWord = static_cast<int32_t>(sizeof(void*));
    totals.poolElementSize = roundToPointer(totals.poolElementSize < linkWord ? linkWord : totals.poolElementSize);
  }
  totals.poolBytes = totals.poolElementSize * totals.poolElementCount;
  poolTotals = totals;
}

void sizeElementPool(const ClassTable& classes) {
  for (int32_t i = 0; i < kClassCount; ++i) classRegistry[i] = i != kEmptyClass ? classes[i] : nullptr;
  computeElementPoolTotals();
}

bool createClassInstances(EngineContext* context) {
  for (int32_t index = 0; index < kClassCount; ++index) {
    ClassEntry& entry = context->classes[index];
    entry.visualClass = classRegistry[index];
    entry.users = 0;
    const VisualClass* visualClass = entry.visualClass;
    if (!visualClass) continue;
    const int32_t requestCount = visualClass->requests ? visualClass->requestCount : 0;
    const int32_t offset = quotaOffset(visualClass->instanceSize);
    const int32_t size = requestCount > 0 ? offset + requestCount * static_cast<int32_t>(sizeof(ElementQuota))
                                          : visualClass->instanceSize;
    if (size <= 0) continue;  // nothing to make: no instance, no create
    void* instance = allocInContainer(context->allocRoot, static_cast<size_t>(size));
    if (!instance) return false;
    if (requestCount > 0) {
      entry.quotas = reinterpret_cast<ElementQuota*>(static_cast<unsigned char*>(instance) + offset);
      for (int32_t k = 0; k < requestCount; ++k) {
        entry.quotas[k] = ElementQuota{visualClass->requests[k].elementCount, &context->poolHead};
      }
    }
    if (visualClass->create && !visualClass->create(instance, context, entry.quotas, visualClass->createArgument)) {
      return false;  // no instance recorded: destroy is not called for it
    }
    entry.instance = instance;
  }
  return true;
}

void destroyClassInstances(EngineContext* context) {
  for (ClassEntry& entry : context->classes) {
    if (entry.visualClass && entry.instance && entry.visualClass->destroy) entry.visualClass->destroy(entry.instance);
  }
}

int32_t clampToRange(int32_t value, int32_t maximum) { return value < 0 || value > maximum ? 0 : value; }

void classSetMode(ClassEntry* entry, int32_t mode) {
  if (!entry || !entry->visualClass || !entry->instance || !entry->visualClass->setMode) return;
  entry->visualClass->setMode(entry->instance, clampToRange(mode, entry->visualClass->maxMode));
}

void classDraw(ClassEntry* entry, int32_t variant, float level) {
  if (!entry || !entry->visualClass || !entry->instance || !entry->visualClass->draw) return;
  entry->visualClass->draw(entry->instance, clampToRange(variant, entry->visualClass->maxDrawVariant), 1.0f, level);
}

void classStep(ClassEntry* entry) {
  if (!entry || !entry->visualClass || !entry->instance || !entry->visualClass->step) return;
  entry->visualClass->step(entry->instance);
}

void classPrepareFrame(ClassEntry* entry) {
  if (!entry || !entry->visualClass || !entry->instance || !entry->visualClass->prepareFrame) return;
  entry->visualClass->prepareFrame(entry->instance);
}

}  // namespace mb

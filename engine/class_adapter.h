// Makes a class's VisualClass descriptor from its own operations, which take its instance record
// rather than a void pointer. A class lists the operations it has; the others stay null and the
// engine skips them (the third slot, which nothing calls, is always null).
//
//   constexpr ClassOperations<FlatBackground> kOperations = {
//       .create = flatBackgroundCreate, .destroy = flatBackgroundDestroy, .draw = flatBackgroundDraw};
//
//   const VisualClass* flatBackgroundClass() {
//     static constexpr VisualClass kClass = makeVisualClass<FlatBackground, kOperations>();
//     return &kClass;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/visual_class.h"

namespace mb {

template <typename Instance>
struct ClassOperations {
  bool (*create)(Instance* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument) = nullptr;
  void (*destroy)(Instance* self) = nullptr;
  void (*step)(Instance* self) = nullptr;
  void (*prepareFrame)(Instance* self) = nullptr;
  void (*draw)(Instance* self, int32_t variant, float scale, float level) = nullptr;
  void (*setMode)(Instance* self, int32_t mode) = nullptr;
};

// The rest of a descriptor: the element requests (a static array), the create argument and the
// ranges the engine holds the draw variant and the setMode value to.
struct ClassShape {
  std::span<const ElementRequest> requests = {};
  intptr_t createArgument = 0;
  int32_t maxDrawVariant = 0;
  int32_t maxMode = 0;
};

// The last index of a table a class picks from by draw variant or mode: its maxDrawVariant or
// maxMode, so the range follows the table.
template <typename Entry, size_t N>
constexpr int32_t lastIndex(const Entry (&)[N]) {
  return static_cast<int32_t>(N) - 1;
}

namespace class_adapter {

template <typename Instance, const ClassOperations<Instance>& Ops>
struct Thunks {
  static Instance* self(void* instance) { return static_cast<Instance*>(instance); }
  static bool create(void* instance, EngineContext* context, ElementQuota* quotas, intptr_t argument) {
    return Ops.create(self(instance), context, quotas, argument);
  }
  static void destroy(void* instance) { Ops.destroy(self(instance)); }
  static void step(void* instance) { Ops.step(self(instance)); }
  static void prepareFrame(void* instance) { Ops.prepareFrame(self(instance)); }
  static void draw(void* instance, int32_t variant, float scale, float level) {
    Ops.draw(self(instance), variant, scale, level);
  }
  static void setMode(void* instance, int32_t mode) { Ops.setMode(self(instance), mode); }
};

template <typename F>
constexpr bool given(F operation) {
  return operation != nullptr;
}

}  // namespace class_adapter

template <typename Instance, const ClassOperations<Instance>& Ops>
constexpr VisualClass makeVisualClass(ClassShape shape = {}) {
  using T = class_adapter::Thunks<Instance, Ops>;
  return VisualClass{
      static_cast<int32_t>(shape.requests.size()),
      shape.requests.empty() ? nullptr : shape.requests.data(),
      static_cast<int32_t>(sizeof(Instance)),
      shape.createArgument,
      class_adapter::given(Ops.create) ? T::create : nullptr,
      class_adapter::given(Ops.destroy) ? T::destroy : nullptr,
      nullptr,
      class_adapter::given(Ops.step) ? T::step : nullptr,
      class_adapter::given(Ops.prepareFrame) ? T::prepareFrame : nullptr,
      class_adapter::given(Ops.draw) ? T::draw : nullptr,
      class_adapter::given(Ops.setMode) ? T::setMode : nullptr,
      shape.maxDrawVariant,
      shape.maxMode,
  };
}

}  // namespace mb

// Engine test fixture: a recording visual class that can be installed at any registry index, and
// an engine block (header, pool, arena, preference record) built the way the host builds it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/engine.h"
#include "engine/preferences.h"

namespace mb::test {

enum class Op { Create, Destroy, Step, Prepare, Draw, SetMode };

struct Call {
  int32_t classIndex;
  Op op;
  int32_t value;  // the mode or the draw variant
  float level;    // the draw level
  float scale;    // the draw scale
  bool operator==(const Call& other) const {
    return classIndex == other.classIndex && op == other.op && value == other.value && level == other.level;
  }
};
std::ostream& operator<<(std::ostream& out, const Call& call);

// The instance record of the recording class.
struct RecordingInstance {
  int32_t classIndex;
  EngineContext* context;
  ElementQuota* quotas;
};

// Every call of every recording instance, in order.
std::vector<Call>& callLog();
std::vector<Call> callsOf(int32_t classIndex);
std::vector<Call> callsOf(int32_t classIndex, Op op);

struct RecordingOptions {
  int32_t maxDrawVariant = 3;
  int32_t maxMode = 100;
  std::vector<ElementRequest> requests;
  int32_t instanceSize = static_cast<int32_t>(sizeof(RecordingInstance));
};
// Installs a recording class at index (its descriptor lives until the next install there).
void installRecordingClass(int32_t index, const RecordingOptions& options = {});
// The create of the class at this index returns false (-1: none).
void failCreateAt(int32_t index);
// An empty registry with fresh pool totals: the engine tests install the classes they need.
void restoreRegistry();

// Host services that record the song fonts the engine asks for: each font is a counted handle
// that remembers its face. Installed for the lifetime of the object.
class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  static int liveFonts();
  static const std::vector<std::string>& faces();  // every face asked for, in order ("" for the default)
  static std::string faceOf(const SongFont* font);
  static void refuseFonts(bool refuse);  // no font can be made (as without a font device context)
};

// A zero-filled engine block sized by command 3, with the record behind the context.
class EngineBlock {
 public:
  EngineBlock();
  EngineContext* context() { return reinterpret_cast<EngineContext*>(storage_.get()); }
  PreferenceRecord* record() { return reinterpret_cast<PreferenceRecord*>(bytes() + sizes_.contextSize); }
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(storage_.get()); }
  const EngineSizes& sizes() const { return sizes_; }
  bool headerIsZero();

 private:
  EngineSizes sizes_{};
  std::unique_ptr<std::max_align_t[]> storage_;
};

// Recording classes at every index but 18 (with the registry's maxima for 16, 17 and 19), the
// record defaulted for the edition with the logo flag as given, and a live context.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Installs the classes; tests may re-install some before init().
  void installClasses();
  bool init(bool logoAtStart = false, float now = 0.5f);
  // One tick through engineIdle.
  void tick(int32_t count = 1);
  EngineContext* ctx() { return block_->context(); }
  DisplayLayer& layer(int32_t i) { return ctx()->layers[i]; }
  ClassEntry* entry(int32_t i) { return &ctx()->classes[i]; }

  std::unique_ptr<EngineBlock> block_;
  bool live_ = false;
};

}  // namespace mb::test

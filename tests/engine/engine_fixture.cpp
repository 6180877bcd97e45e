#include "tests/engine/engine_fixture.h"

#include <ostream>

#include "base/text.h"
#include "engine/host_services.h"
#include "engine/visual_class.h"

namespace mb::test {

namespace {

std::vector<Call> gCalls;
int32_t gFailCreate = -1;

struct Descriptor {
  VisualClass visualClass;
  std::vector<ElementRequest> requests;
};
Descriptor gDescriptors[kClassCount];

RecordingInstance* self(void* instance) { return static_cast<RecordingInstance*>(instance); }

void record(void* instance, Op op, int32_t value = 0, float level = 0.0f, float scale = 0.0f) {
  gCalls.push_back(Call{self(instance)->classIndex, op, value, level, scale});
}

bool create(void* instance, EngineContext* context, ElementQuota* quotas, intptr_t argument) {
  auto* r = self(instance);
  r->classIndex = static_cast<int32_t>(argument);
  r->context = context;
  r->quotas = quotas;
  record(instance, Op::Create);
  return r->classIndex != gFailCreate;
}

void destroy(void* instance) { record(instance, Op::Destroy); }
void unused(void*) { ADD_FAILURE() << "the third operation is never called"; }
void step(void* instance) { record(instance, Op::Step); }
void prepare(void* instance) { record(instance, Op::Prepare); }
void draw(void* instance, int32_t variant, float scale, float level) {
  record(instance, Op::Draw, variant, level, scale);
}
void setMode(void* instance, int32_t mode) { record(instance, Op::SetMode, mode); }

}  // namespace

std::ostream& operator<<(std::ostream& out, const Call& call) {
  static const char* const kNames[] = {"create", "destroy", "step", "prepare", "draw", "setMode"};
  return out << "{class " << call.classIndex << " " << kNames[static_cast<int>(call.op)] << " " << call.value << " "
             << call.level << "}";
}

std::vector<Call>& callLog() { return gCalls; }

std::vector<Call> callsOf(int32_t classIndex) {
  std::vector<Call> out;
  for (const Call& c : gCalls)
    if (c.classIndex == classIndex) out.push_back(c);
  return out;
}

std::vector<Call> callsOf(int32_t classIndex, Op op) {
  std::vector<Call> out;
  for (const Call& c : gCalls)
    if (c.classIndex == classIndex && c.op == op) out.push_back(c);
  return out;
}

void installRecordingClass(int32_t index, const RecordingOptions& options) {
  Descriptor& d = gDescriptors[index];
  d.requests = options.requests;
  d.visualClass = VisualClass{static_cast<int32_t>(d.requests.size()),
                              d.requests.empty() ? nullptr : d.requests.data(),
                              options.instanceSize,
                              index,
                              create,
                              destroy,
                              unused,
                              step,
                              prepare,
                              draw,
                              setMode,
                              options.maxDrawVariant,
                              options.maxMode};
  registerVisualClass(index, &d.visualClass);
}

void failCreateAt(int32_t index) { gFailCreate = index; }

namespace {

struct RecordedFont {
  std::string face;
};
int gLiveFonts = 0;
bool gRefuseFonts = false;
std::vector<std::string> gFaces;

const HostServices kRecordingHost = {
    [](AllocNode*, const char* face) -> SongFont* {
      gFaces.push_back(face ? face : "");
      if (gRefuseFonts) return nullptr;
      ++gLiveFonts;
      return reinterpret_cast<SongFont*>(new RecordedFont{face ? face : ""});
    },
    [](SongFont* font) {
      --gLiveFonts;
      delete reinterpret_cast<RecordedFont*>(font);
    },
    [](AllocNode*, const SongFont*, const char*) -> AllocNode* { return nullptr; },
    [](uint8_t, uint8_t, uint8_t) {},
    [](int32_t, const char*, int32_t) {},
};

}  // namespace

RecordingHost::RecordingHost() {
  gLiveFonts = 0;
  gRefuseFonts = false;
  gFaces.clear();
  setHostServices(&kRecordingHost);
}
RecordingHost::~RecordingHost() { setHostServices(nullptr); }
int RecordingHost::liveFonts() { return gLiveFonts; }
const std::vector<std::string>& RecordingHost::faces() { return gFaces; }
std::string RecordingHost::faceOf(const SongFont* font) {
  return font ? reinterpret_cast<const RecordedFont*>(font)->face : std::string();
}
void RecordingHost::refuseFonts(bool refuse) { gRefuseFonts = refuse; }

void restoreRegistry() { sizeElementPool(ClassTable{}); }

EngineBlock::EngineBlock() {
  engineCommand(nullptr, 0.0f, kCommandSizes, &sizes_);
  const size_t bytes = static_cast<size_t>(sizes_.contextSize) + static_cast<size_t>(sizes_.preferenceSize);
  storage_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
}

bool EngineBlock::headerIsZero() {
  for (size_t i = 0; i < sizeof(EngineContext); ++i)
    if (bytes()[i] != 0) return false;
  return true;
}

void EngineTest::SetUp() {
  gCalls.clear();
  gFailCreate = -1;
  setEditionIndex(2);
  restoreRegistry();
  installClasses();
}

void EngineTest::installClasses() {
  for (int32_t i = 0; i < kClassCount; ++i) {
    if (i == kEmptyClass) continue;
    RecordingOptions options;
    if (i == kSettingsOsdClass) options.maxMode = 6;
    if (i == kHelpPanelClass) options.maxMode = 1;
    if (i == kStartupLogoClass) options.maxMode = 2;
    if (i < kEditionVisualClass || i >= kSettingsOsdClass) options.maxDrawVariant = 0;
    installRecordingClass(i, options);
  }
}

bool EngineTest::init(bool logoAtStart, float now) {
  computeElementPoolTotals();
  block_ = std::make_unique<EngineBlock>();
  initPreferenceDefaults(block_->record());
  editionSettings(block_->record(), editionIndex())->showLogoAtStart = logoAtStart ? 1 : 0;
  live_ = engineInit(block_->context(), block_->record(), now, 1234);
  return live_;
}

void EngineTest::TearDown() {
  if (block_) engineFree(block_->context());
  failCreateAt(-1);
  restoreRegistry();
  setEditionIndex(0);
}

void EngineTest::tick(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t before = ctx()->tickCount;
    engineIdle(ctx(), ctx()->simTime + 0.0125f);
    ASSERT_EQ(ctx()->tickCount, before + 1);
  }
}

}  // namespace mb::test

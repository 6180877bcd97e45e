// The options dialog's logic through the stand-in's scripted dialog (native only: under wine the
// stand-in player drives the real dialog), over recording accessors and a scripted font list.
#ifndef _WIN32

#include "host/options_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "host/frame_buffer.h"
#include "platform/standin/scripted_dialog.h"
#include "tests/host/options_dialog_support.h"

namespace mb {
namespace {

using Calls = std::vector<std::string>;

// The eight settings as the recording accessors keep them.
struct Settings {
  std::string face = "Beta Sans";
  int32_t values[kDialogValueCount] = {1, 2, 3, 4, 5, 0, 1};
};

const char* const kSetterNames[kDialogValueCount] = {"setInfoStylePolicy",  "setEffectPolicy",    "setColourPolicy",
                                                     "setBackgroundPolicy", "setViewpointPolicy", "setAlwaysShowInfo",
                                                     "setShowLogoAtStart"};

struct Recorder {
  Settings settings;
  Calls calls;
  EngineContext* context = nullptr;
};
Recorder* gRecorder = nullptr;

template <int32_t K>
int32_t getValue(EngineContext*) {
  return gRecorder->settings.values[K];
}
template <int32_t K>
void setValue(EngineContext* context, int32_t value) {
  EXPECT_EQ(context, gRecorder->context);
  gRecorder->settings.values[K] = value;
  gRecorder->calls.push_back(std::string(kSetterNames[K]) + " " + std::to_string(value));
}

const DialogAccessors kRecording = {
    [](EngineContext*) -> const char* { return gRecorder->settings.face.c_str(); },
    [](EngineContext* context, const char* face) {
      EXPECT_EQ(context, gRecorder->context);
      gRecorder->settings.face = face;
      gRecorder->calls.push_back(std::string("setSongFontName ") + face);
    },
    {getValue<0>, getValue<1>, getValue<2>, getValue<3>, getValue<4>, getValue<5>, getValue<6>},
    {setValue<0>, setValue<1>, setValue<2>, setValue<3>, setValue<4>, setValue<5>, setValue<6>},
    nullptr,
    nullptr,
};

// The faces the scripted font system enumerates, with their font type bits.
struct Face {
  const char* name;
  uint32_t type;
};
std::vector<Face>* gFaces = nullptr;

// The list's items in byte order: a sorted list's own order is the system's locale's, which the
// scripted dialog only approximates, so no test depends on it.
std::vector<std::string> asSet(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

// The text of the list's selected item; none: "(none)".
std::string selectedText(const ScriptedDialog& dialog, int32_t list) {
  const int32_t at = dialog.selection(list);
  return at >= 0 ? dialog.items(list)[static_cast<size_t>(at)] : "(none)";
}

constexpr uint32_t kRaster = 1;
constexpr uint32_t kTrueType = kTrueTypeFontType;
const char* const kGothicSjis = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

FontServices scriptedFaces() {
  FontServices fonts = {};
  fonts.enumerateFaces = [](DrawContext dc, FaceVisitor visit, void* data) {
    EXPECT_EQ(dc, fontDC());
    for (const Face& face : *gFaces) visit(face.name, face.type, data);
  };
  return fonts;
}
const FontServices kScriptedFaces = scriptedFaces();

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gRecorder = &recorder;
    gFaces = &faces;
    recorder.context = reinterpret_cast<EngineContext*>(&contextToken);
    setDialogAccessors(&kRecording);
    setFontServices(&kScriptedFaces);
    ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, 4, 4}));  // the font device context
  }
  void TearDown() override {
    releaseFrameBuffer();
    setFontServices(nullptr);
    setDialogAccessors(nullptr);
    gRecorder = nullptr;
    gFaces = nullptr;
    EXPECT_EQ(dialog.errors(), std::vector<std::string>{});
  }
  // Opens the dialog with the script as the user's part; the dialog's result.
  int32_t run(std::function<void(ScriptedDialog&)> script) {
    dialog.script = std::move(script);
    return runOptionsDialog(nullptr, nullptr, recorder.context);
  }

  Recorder recorder;
  int contextToken = 0;
  std::vector<Face> faces = {{"Beta Sans", kTrueType}, {"Alpha", kTrueType}, {"Beta", kTrueType}};
  ScriptedDialog dialog{test::optionsDialogLayout()};
};

TEST_F(OptionsDialogTest, OpensWithTheValuesInForce) {
  recorder.settings.values[5] = 1;
  recorder.settings.values[6] = 0;
  EXPECT_EQ(run([](ScriptedDialog& d) { d.click(kOkButton); }), kOkButton);
  EXPECT_EQ(dialog.resource(), kOptionsDialogResource);
  EXPECT_EQ(dialog.runs(), 1);
  const std::vector<std::string> policies(kPolicyTexts, kPolicyTexts + kPolicyTextCount);
  for (int32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(kDialogValueControls[k]);
    EXPECT_EQ(dialog.items(kDialogValueControls[k]), policies);
    EXPECT_EQ(dialog.selection(kDialogValueControls[k]), recorder.settings.values[k]);
  }
  EXPECT_TRUE(dialog.checked(kAlwaysShowInfoBox));
  EXPECT_FALSE(dialog.checked(kShowLogoBox));
  EXPECT_EQ(asSet(dialog.items(kFontList)), (std::vector<std::string>{"Alpha", "Beta", "Beta Sans"}));
  EXPECT_EQ(selectedText(dialog, kFontList), "Beta Sans");
  EXPECT_EQ(recorder.calls, Calls{});  // opening and OK change nothing
}

TEST_F(OptionsDialogTest, VersionLineNamesTheEdition) {
  const int32_t before = editionIndex();
  const struct {
    int32_t edition;
    const char* line;
  } cases[] = {{0, "- welkan -  version 3.0  "},
               {2, "- zavino -  version 3.0  "},
               {4, "- prael -  version 3.0  "},
               {7, "- novik -  version 3.0  "}};
  for (const auto& c : cases) {
    setEditionIndex(c.edition);
    run([](ScriptedDialog& d) { d.click(kOkButton); });
    EXPECT_EQ(dialog.text(kVersionLine), c.line);
  }
  setEditionIndex(2);
  run([](ScriptedDialog& d) { d.click(kOkButton); });
  EXPECT_EQ(dialog.text(kVersionLine).size(), 25u);
  setEditionIndex(before);
}

// Only TrueType faces that are not vertical ('@'), each once however often the system names it
// (once per character set and style; the list's search ignores letter case).
TEST_F(OptionsDialogTest, FontListHoldsEachTrueTypeFaceOnce) {
  faces = {{"Beta Sans", kTrueType},    {"@Beta Sans", kTrueType}, {"Alpha", kTrueType},      {"Raster", kRaster},
           {"Alpha", kTrueType | 1},    {"alpha", kTrueType},      {"Type One", 0},           {"Beta Sans", kTrueType},
           {kGothicSjis, kTrueType},    {"@", kTrueType},          {"", kTrueType},           {"Beta Sans", kTrueType},
           {"Sample Serif", kTrueType}, {kGothicSjis, kTrueType},  {"Sample Serif", kRaster}, {"@Alpha", kTrueType}};
  run([](ScriptedDialog& d) { d.click(kOkButton); });
  EXPECT_EQ(asSet(dialog.items(kFontList)),
            (std::vector<std::string>{"Alpha", "Beta Sans", "Sample Serif", kGothicSjis}));
}

TEST_F(OptionsDialogTest, StoredFaceIsFoundByItsWholeName) {
  const struct {
    std::vector<Face> listed;
    const char* stored;
    const char* selected;
  } cases[] = {
      {{{"Beta Sans", kTrueType}}, "Beta", "(none)"},  // only a longer face begins with it
      {{{"Beta Sans", kTrueType}, {"Beta", kTrueType}}, "Beta", "Beta"},
      {{{"Beta", kTrueType}, {"Beta Sans", kTrueType}}, "Beta Sans", "Beta Sans"},
      {{{"Beta Sans", kTrueType}}, "beta sans", "Beta Sans"},
      {{{"Beta Sans", kTrueType}}, "", "(none)"},
      {{{"Beta Sans", kTrueType}, {kGothicSjis, kTrueType}}, kGothicSjis, kGothicSjis},
      {{}, "Beta", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    faces = c.listed;
    recorder.settings.face = c.stored;
    run([](ScriptedDialog& d) { d.click(kOkButton); });
    EXPECT_EQ(selectedText(dialog, kFontList), c.selected);
  }
}

TEST_F(OptionsDialogTest, EveryControlReachesItsSetterAtOnce) {
  const struct {
    const char* what;
    std::function<void(ScriptedDialog&)> action;
    Calls calls;
  } cases[] = {
      {"a face", [](ScriptedDialog& d) { EXPECT_TRUE(d.chooseText(kFontList, "Alpha")); }, {"setSongFontName Alpha"}},
      {"info style policy", [](ScriptedDialog& d) { d.choose(kInfoStylePolicyList, 9); }, {"setInfoStylePolicy 9"}},
      {"effect policy", [](ScriptedDialog& d) { d.choose(kEffectPolicyList, 0); }, {"setEffectPolicy 0"}},
      {"colour policy", [](ScriptedDialog& d) { d.choose(kColourPolicyList, 7); }, {"setColourPolicy 7"}},
      {"background policy", [](ScriptedDialog& d) { d.choose(kBackgroundPolicyList, 3); }, {"setBackgroundPolicy 3"}},
      {"viewpoint policy", [](ScriptedDialog& d) { d.choose(kViewpointPolicyList, 8); }, {"setViewpointPolicy 8"}},
      {"always show, twice",
       [](ScriptedDialog& d) {
         d.click(kAlwaysShowInfoBox);
         d.click(kAlwaysShowInfoBox);
       },
       {"setAlwaysShowInfo 1", "setAlwaysShowInfo 0"}},
      {"show logo, twice",
       [](ScriptedDialog& d) {
         d.click(kShowLogoBox);
         d.click(kShowLogoBox);
       },
       {"setShowLogoAtStart 0", "setShowLogoAtStart 1"}},
      {"a check box's other notification",
       [](ScriptedDialog& d) { d.command(kShowLogoBox, 5); },
       {"setShowLogoAtStart 1"}},
      {"a list's other notification", [](ScriptedDialog& d) { d.command(kBackgroundPolicyList, 7); }, {}},
      {"a face list's other notification", [](ScriptedDialog& d) { d.command(kFontList, 3); }, {}},
      {"a list with nothing selected", [](ScriptedDialog& d) { d.choose(kBackgroundPolicyList, -1); }, {}},
      {"the face list with nothing selected", [](ScriptedDialog& d) { d.choose(kFontList, -1); }, {}},
      {"the labels and the banner",
       [](ScriptedDialog& d) {
         for (int32_t id : {1001, 1006, kVersionLine, kBannerPicture}) d.command(id, 0);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder = Recorder{Settings{}, {}, recorder.context};
    EXPECT_EQ(run([&](ScriptedDialog& d) {
                c.action(d);
                EXPECT_EQ(recorder.calls, c.calls);  // while the dialog is open
                d.click(kOkButton);
              }),
              kOkButton);
    EXPECT_EQ(recorder.calls, c.calls);  // OK keeps the changes and sets nothing more
  }
}

// Cancel puts back every value read at opening, through all eight setters in their order, also when
// nothing changed; closing the window keeps the changes.
TEST_F(OptionsDialogTest, CancelRestoresEveryValueInOrder) {
  const Calls restore = {"setSongFontName Beta Sans", "setInfoStylePolicy 1",  "setEffectPolicy 2",
                         "setColourPolicy 3",         "setBackgroundPolicy 4", "setViewpointPolicy 5",
                         "setAlwaysShowInfo 0",       "setShowLogoAtStart 1"};
  EXPECT_EQ(run([](ScriptedDialog& d) { d.click(kCancelButton); }), kCancelButton);
  EXPECT_EQ(recorder.calls, restore);

  recorder.calls.clear();
  EXPECT_EQ(run([](ScriptedDialog& d) {
              EXPECT_TRUE(d.chooseText(kFontList, "Alpha"));
              d.choose(kBackgroundPolicyList, 3);
              d.choose(kInfoStylePolicyList, 0);
              d.click(kAlwaysShowInfoBox);
              d.click(kShowLogoBox);
              d.click(kCancelButton);
            }),
            kCancelButton);
  Calls expected = {"setSongFontName Alpha", "setBackgroundPolicy 3", "setInfoStylePolicy 0", "setAlwaysShowInfo 1",
                    "setShowLogoAtStart 0"};
  expected.insert(expected.end(), restore.begin(), restore.end());
  EXPECT_EQ(recorder.calls, expected);
  EXPECT_EQ(recorder.settings.face, "Beta Sans");

  recorder.calls.clear();
  EXPECT_EQ(run([](ScriptedDialog& d) {
              d.choose(kColourPolicyList, 9);
              d.close(0);
            }),
            0);
  EXPECT_EQ(recorder.calls, Calls{"setColourPolicy 9"});
  EXPECT_EQ(recorder.settings.values[2], 9);

  // The next opening takes the values in force then.
  recorder.calls.clear();
  run([](ScriptedDialog& d) { d.click(kCancelButton); });
  ASSERT_EQ(recorder.calls.size(), 8u);
  EXPECT_EQ(recorder.calls[3], "setColourPolicy 9");
}

TEST_F(OptionsDialogTest, WithoutFontContextTheFontListStaysEmpty) {
  releaseFrameBuffer();
  EXPECT_EQ(run([](ScriptedDialog& d) { d.click(kOkButton); }), kOkButton);
  EXPECT_EQ(dialog.items(kFontList), std::vector<std::string>{});
  EXPECT_EQ(dialog.selection(kFontList), -1);
  EXPECT_EQ(dialog.items(kEffectPolicyList).size(), 10u);
  ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, 4, 4}));
}

// The context goes away while the dialog is open (the player hid the visualizer): the dialog ends
// at once, and what it still receives, Cancel too, reaches no setter.
TEST_F(OptionsDialogTest, ContextThatGoesAwayEndsTheDialog) {
  EXPECT_EQ(run([this](ScriptedDialog& d) {
              d.choose(kBackgroundPolicyList, 2);
              endOptionsDialog(nullptr);  // not the dialog's context: nothing
              EXPECT_TRUE(d.isOpen());
              endOptionsDialog(recorder.context);
              EXPECT_FALSE(d.isOpen());
              d.choose(kFontList, 0);
              d.click(kShowLogoBox);
              d.click(kCancelButton);
            }),
            0);
  EXPECT_EQ(recorder.calls, Calls{"setBackgroundPolicy 2"});
  // Once the dialog has returned, the context is no longer the dialog's.
  endOptionsDialog(recorder.context);
}

}  // namespace
}  // namespace mb

#endif  // _WIN32

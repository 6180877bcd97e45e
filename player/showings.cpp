#include "player/showings.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "player/dialog_driving.h"
#include "player/report.h"

namespace player {

namespace msg = mb::msg;

void reshowing(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data, int& played,
               std::vector<Picture>& captures, Seen& seen, const StoredValue& stored) {
  // A show that did not read the record back would store fresh defaults over the marked byte.
  StoredValue marked = stored;
  marked.bytes[kUntouchedByte] ^= 0x5A;
  writeStoredValue(REG_BINARY, marked.bytes);
  resizeClient(window, options.width, options.height);
  pumpMessages();
  if (session.show(window, options.width, options.height) != mb::kStatusOk) fail("the second 'show' answered non-zero");
  play(session, window, options, data, played, 20, options.width, options.height, captures, seen);
  played += 20;
  session.send(msg::kHide, nullptr);
  const StoredValue again = readStoredValue();
  printStoredValue("after the second hide", again);
  const bool readBack = again.bytes == marked.bytes;
  std::printf("second show read the stored record back: %s\n", readBack ? "yes" : "no");
  if (!readBack) fail("the second show did not use the stored record");
}

void corruptValueShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                          int& played, std::vector<Picture>& captures) {
  for (const std::string& corruption : options.corruptions) {
    // A stored value that holds no usable record: the visualizer runs on defaults and leaves the
    // value as it is; only a change of a setting stores a record over it. A longer value that
    // holds a record keeps what lies past the record.
    if (!prepareRegistry(corruption)) fail("could not store a " + corruption + " value");
    const StoredValue before = readStoredValue();
    printStoredValue(("with a " + corruption + " value").c_str(), before);
    Seen lit;
    if (session.show(window, options.width, options.height) != mb::kStatusOk)
      fail("'show' over a " + corruption + " value");
    play(session, window, options, data, played, options.frames, options.width, options.height, captures, lit);
    played += options.frames;
    session.send(msg::kHide, nullptr);
    const StoredValue unchanged = readStoredValue();
    printStoredValue(("after an unchanged showing over a " + corruption + " value").c_str(), unchanged);
    if (unchanged.type != before.type || unchanged.bytes != before.bytes) {
      fail("a showing without a change rewrote a " + corruption + " value");
    }
    if (options.requirePicture && lit.composed == 0) fail("black frames over a " + corruption + " value");

    session.show(window, options.width, options.height);
    session.key('f');  // the next background
    play(session, window, options, data, played, 10, options.width, options.height, captures, lit);
    played += 10;
    session.send(msg::kHide, nullptr);
    StoredValue after = readStoredValue();
    printStoredValue(("after a change over a " + corruption + " value").c_str(), after);
    if (corruption == "longer") {
      const bool tailKept =
          after.bytes.size() == before.bytes.size() &&
          std::equal(after.bytes.begin() + kRecordSize, after.bytes.end(), before.bytes.begin() + kRecordSize);
      if (!tailKept) fail("a change over a longer value lost the bytes past the record");
      after.bytes.resize(kRecordSize);
    }
    if (!isValidRecord(after)) fail("a change over a " + corruption + " value stored no valid record");
  }
}

namespace {

// The record the first session stored, its slots marked, for showings whose opens of the record's
// key are refused; none (a failure reported) when the opens cannot be refused or no record is
// stored.
std::optional<StoredValue> recordToRefuseOver(int edition) {
  if (!keyOpensIntercepted()) {
    fail("the plug-in's registry opens could not be intercepted");
    return std::nullopt;
  }
  const StoredValue stored = readStoredValue();
  if (!isValidRecord(stored) || edition < 0) {
    fail("no stored record (or no edition) to refuse the plug-in's opens over");
    return std::nullopt;
  }
  return markSlots(stored);
}

}  // namespace

// The showings run on the defaults; without a change they write nothing, and with one only the
// plug-in's own slot changes.
void refusedReadShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                         int& played, std::vector<Picture>& captures, int edition) {
  const std::optional<StoredValue> marked = recordToRefuseOver(edition);
  if (!marked) return;
  const StoredValue& user = *marked;
  Seen seen;
  for (const bool change : {false, true}) {
    const std::string what = change ? "a change after a refused read" : "a showing after a refused read";
    refuseKeyOpens(1);
    if (session.show(window, options.width, options.height) != mb::kStatusOk) fail(what + ": 'show' answered non-zero");
    if (change) session.key('f');
    play(session, window, options, data, played, 20, options.width, options.height, captures, seen);
    played += 20;
    session.send(msg::kHide, nullptr);
    if (keyOpensRefused() != 1) fail(what + ": the plug-in's read was not refused");
    const StoredValue after = readStoredValue();
    printStoredValue(("after " + what).c_str(), after);
    if (change) {
      expectOnlySlotsChanged(user, after, {edition}, what);
    } else if (after.type != user.type || after.bytes != user.bytes) {
      fail(what + ": the stored record was rewritten");
    } else {
      std::printf("%s: the stored record is as it was\n", what.c_str());
    }
  }
}

// The plug-in holds the change that the save at 'hide' could not write, and saves it at the next
// save point it reaches: the 'hide' after the next 'show'. Its slot then differs from what was
// stored only by the change (the next background).
void refusedSaveShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                         int& played, std::vector<Picture>& captures, int edition) {
  const std::optional<StoredValue> marked = recordToRefuseOver(edition);
  if (!marked) return;
  const StoredValue& user = *marked;
  const std::string what = "a change whose save was refused";
  Seen seen;
  if (session.show(window, options.width, options.height) != mb::kStatusOk) fail(what + ": 'show' answered non-zero");
  session.key('f');
  play(session, window, options, data, played, 20, options.width, options.height, captures, seen);
  played += 20;
  refuseKeyOpens(1);  // the open of the save's read at 'hide'
  session.send(msg::kHide, nullptr);
  if (keyOpensRefused() != 1) fail(what + ": the save's read was not refused");
  const StoredValue refused = readStoredValue();
  printStoredValue(("after " + what).c_str(), refused);
  if (refused.type != user.type || refused.bytes != user.bytes) fail(what + ": the refused save wrote");

  if (session.show(window, options.width, options.height) != mb::kStatusOk)
    fail(what + ": the next 'show' answered non-zero");
  play(session, window, options, data, played, 10, options.width, options.height, captures, seen);
  played += 10;
  session.send(msg::kHide, nullptr);
  const StoredValue saved = readStoredValue();
  printStoredValue(("after the showing that followed " + what).c_str(), saved);
  StoredValue expected = user;
  const int32_t next = (slotField(user, edition, &mb::EditionSettings::background) + 1) % mb::kBackgroundCount;
  std::memcpy(&expected.bytes[slotOffset(edition) + offsetof(mb::EditionSettings, background)], &next, sizeof next);
  if (saved.bytes != expected.bytes) {
    fail(what + ": the next 'hide' did not save exactly the change");
  } else {
    std::printf("%s: saved at the next 'hide'\n", what.c_str());
  }
}

// This one shown, the other shown, a change in each, the other hidden, this one hidden. Each save
// keeps the other's change.
void twoEditionShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                        int& played, int edition) {
  HMODULE library = LoadLibraryA(options.secondPlugin.c_str());
  auto otherMain =
      library ? reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(library, "iTunesPluginMain")))
              : nullptr;
  if (!otherMain) {
    fail("cannot load " + options.secondPlugin);
    if (library) FreeLibrary(library);
    return;
  }
  Registration registration;
  mb::PlayerInitRecord initRecord = {1, 0, &registration, playerProc};
  otherMain(msg::kInit, &initRecord);
  const int otherEdition = editionOfName(registration.name());
  std::printf("second plug-in: \"%s\"\n", registration.name().c_str());
  Session other(registration.handler);
  HWND otherWindow = createPlayerWindow(options.width, options.height, options.visible);
  StoredValue before = readStoredValue();
  if (!registration.handler || !other.init() || !otherWindow || edition < 0 || otherEdition < 0 ||
      otherEdition == edition || !isValidRecord(before)) {
    fail("the second plug-in cannot be shown beside the first");
  } else {
    before = markSlots(before);
    session.show(window, options.width, options.height);
    playBoth(session, other, data, played, 10);
    other.show(otherWindow, options.width, options.height);
    playBoth(session, other, data, played, 10);
    other.key('f');
    session.key('f');
    playBoth(session, other, data, played, 10);
    other.send(msg::kHide, nullptr);
    session.send(msg::kHide, nullptr);
    const StoredValue after = readStoredValue();
    printStoredValue("after two editions were hidden in the opposite order", after);
    expectOnlySlotsChanged(before, after, {edition, otherEdition}, "two editions hidden in the opposite order");
    other.send(msg::kCleanup, nullptr);
  }
  otherMain(msg::kCleanup, nullptr);
  if (otherWindow) DestroyWindow(otherWindow);
  FreeLibrary(library);
}

// The options dialog, opened by 'cnfg' while shown and driven like a user: a new face, a new
// background policy and the show-logo box toggled twice, then OK, which keeps the changes; the
// same again with other choices and Cancel, which leaves the stored bytes as they were; and a
// 'hide' while the dialog is open, which ends it without a crash.
void optionsDialogShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                           int& played, std::vector<Picture>& captures, std::vector<Picture>& dialogs, int edition) {
  std::printf("options dialog: ANSI code page %u\n", GetACP());
  if (GetACP() != 932) fail("wine does not run in the Japanese code page (932): the dialog's texts need it");
  if (edition < 0) {
    fail("no edition for the options dialog");
    return;
  }
  const std::string word = kEditionWords[edition];
  Seen seen;
  session.show(window, options.width, options.height);
  play(session, window, options, data, played, 10, options.width, options.height, captures, seen);
  played += 10;

  // OK keeps the changes.
  const StoredValue before = readStoredValue();
  if (!isValidRecord(before)) {
    fail("no stored record to open the options dialog over");
    return;
  }
  std::string chosen;
  const int32_t policy =
      (slotField(before, edition, &mb::EditionSettings::backgroundPolicy) + 3) % mb::kPolicyTextCount;
  const bool logoBefore = slotField(before, edition, &mb::EditionSettings::showLogoAtStart) != 0;
  int32_t answer =
      configure(session, {[&](HWND d) { checkOpenDialog(d, before, edition, word); },
                          [&](HWND d) {
                            Picture picture = captureWindow(d);
                            std::printf("options dialog: captured %d x %d\n", picture.width, picture.height);
                            if (!options.captureDir.empty())
                              writeBmp(options.captureDir + "/options_dialog.bmp", picture);
                            dialogs.push_back(std::move(picture));
                          },
                          [&](HWND d) {
                            chosen = pickFace(d, "DejaVu Sans", slotFace(before, edition));
                            chooseFace(d, chosen);
                          },
                          [&](HWND d) { chooseItem(d, mb::kBackgroundPolicyList, policy); },
                          [&](HWND d) { clickControl(d, mb::kShowLogoBox); },
                          [&](HWND d) {
                            if (isChecked(d, mb::kShowLogoBox) == logoBefore) fail("the show-logo box did not toggle");
                            clickControl(d, mb::kShowLogoBox);
                          },
                          [&](HWND) { session.frame(played++, data); },  // the player goes on while the dialog is open
                          [&](HWND d) { clickControl(d, mb::kOkButton); }});
  if (answer != mb::kStatusOk) fail("'cnfg' answered non-zero");
  const StoredValue afterOk = readStoredValue();
  printStoredValue("after the options dialog's OK", afterOk);
  std::printf("options dialog: chose \"%s\" and background policy %d; stored \"%s\" and %d\n",
              printable(chosen).c_str(), policy, printable(slotFace(afterOk, edition)).c_str(),
              slotField(afterOk, edition, &mb::EditionSettings::backgroundPolicy));
  if (afterOk.bytes != withDialogChanges(before, edition, chosen, policy).bytes) {
    fail("OK did not store exactly the new face and background policy");
  }

  // Cancel puts everything back.
  const StoredValue beforeCancel = afterOk;
  answer = configure(
      session,
      {[&](HWND d) { checkOpenDialog(d, beforeCancel, edition, word); },
       [&](HWND d) { chooseFace(d, pickFace(d, "", chosen)); },
       [&](HWND d) { chooseItem(d, mb::kColourPolicyList, 9); },
       [&](HWND d) { chooseItem(d, mb::kBackgroundPolicyList, (policy + 1) % mb::kPolicyTextCount); },
       [&](HWND d) { clickControl(d, mb::kAlwaysShowInfoBox); }, [&](HWND d) { clickControl(d, mb::kShowLogoBox); },
       [&](HWND d) { clickControl(d, mb::kShowLogoBox); }, [&](HWND d) { clickControl(d, mb::kCancelButton); }});
  if (answer != mb::kStatusOk) fail("'cnfg' answered non-zero");
  const StoredValue afterCancel = readStoredValue();
  printStoredValue("after the options dialog's Cancel", afterCancel);
  const bool same = afterCancel.type == beforeCancel.type && afterCancel.bytes == beforeCancel.bytes;
  std::printf("options dialog: Cancel left the stored bytes %s\n", same ? "unchanged" : "changed");
  if (!same) fail("Cancel changed the stored record");

  // 'hide' while the dialog is open: the dialog ends with the engine, the face chosen before is
  // saved, and what the dialog still receives reaches nothing.
  std::string hiddenFace;
  answer = configure(session, {[&](HWND d) {
                                 hiddenFace = pickFace(d, "", chosen);
                                 chooseFace(d, hiddenFace);
                               },
                               [&](HWND d) {
                                 session.send(msg::kHide, nullptr);
                                 clickControl(d, mb::kShowLogoBox);
                                 chooseItem(d, mb::kBackgroundPolicyList, (policy + 2) % mb::kPolicyTextCount);
                               }});
  if (answer != mb::kStatusOk) fail("'cnfg' with a 'hide' inside answered non-zero");
  const StoredValue afterHide = readStoredValue();
  std::printf("options dialog: hidden while open; stored face \"%s\"\n",
              printable(slotFace(afterHide, edition)).c_str());
  if (afterHide.bytes != withDialogChanges(afterOk, edition, hiddenFace, policy).bytes) {
    fail("a 'hide' while the dialog was open did not save exactly the change made before it");
  }
  if (session.send(msg::kConfigure, nullptr) != mb::kStatusOk) fail("'cnfg' after 'hide'");  // opens nothing: no engine
  if (session.show(window, options.width, options.height) != mb::kStatusOk)
    fail("'show' after a 'hide' inside the dialog");
  play(session, window, options, data, played, 10, options.width, options.height, captures, seen);
  played += 10;
  session.send(msg::kHide, nullptr);
}

void dialogCancelOverText(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                          int& played, std::vector<Picture>& captures) {
  const std::string what = "Cancel over a text value";
  if (!prepareRegistry("wrong-type")) {
    fail(what + ": could not store the text value");
    return;
  }
  const StoredValue before = readStoredValue();
  printStoredValue(("before " + what).c_str(), before);
  Seen seen;
  if (session.show(window, options.width, options.height) != mb::kStatusOk) fail(what + ": 'show' answered non-zero");
  play(session, window, options, data, played, 10, options.width, options.height, captures, seen);
  played += 10;
  const auto anotherPolicy = [](HWND d, int list) {
    chooseItem(d, list, (selectedItem(d, list) + 3) % mb::kPolicyTextCount);
  };
  const int32_t answer = configure(session, {[&](HWND d) { anotherPolicy(d, mb::kColourPolicyList); },
                                             [&](HWND d) { anotherPolicy(d, mb::kBackgroundPolicyList); },
                                             [&](HWND d) { clickControl(d, mb::kAlwaysShowInfoBox); },
                                             [&](HWND d) { chooseFace(d, pickFace(d, "DejaVu Sans", "")); },
                                             [&](HWND d) { clickControl(d, mb::kCancelButton); }});
  if (answer != mb::kStatusOk) fail(what + ": 'cnfg' answered non-zero");
  session.send(msg::kHide, nullptr);
  const StoredValue after = readStoredValue();
  printStoredValue(("after " + what + " and 'hide'").c_str(), after);
  if (after.type != before.type || after.bytes != before.bytes) {
    fail(what + ": the value was written over");
  } else {
    std::printf("%s: the value is as it was\n", what.c_str());
  }
}

namespace {

// What the process holds: its working set (wine leaves the private-bytes counter at 0, and a
// bitmap left behind shows in the working set, not in the committed private regions) and its GDI
// objects (where the system counts them).
struct ProcessUse {
  SIZE_T workingSet = 0;
  DWORD gdiObjects = 0;
};

ProcessUse processUse() {
  ProcessUse use;
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) use.workingSet = counters.WorkingSetSize;
  use.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  return use;
}

}  // namespace

void repeatedDialogOpenings(Session& session, HWND window, const Options& options) {
  constexpr int kWarmUp = 8;
  // Far below the banner's 110 KB: room for the working set's own drift.
  constexpr SIZE_T kBytesPerOpening = 16 * 1024;
  const int openings = options.dialogOpenings;
  if (openings <= kWarmUp) {
    fail("too few dialog openings to watch the memory over");
    return;
  }
  if (session.show(window, options.width, options.height) != mb::kStatusOk) fail("'show' before the dialog openings");
  ProcessUse warm;
  for (int n = 0; n < openings; ++n) {
    if (n == kWarmUp) warm = processUse();
    if (configure(session, {[](HWND d) { clickControl(d, mb::kOkButton); }}) != mb::kStatusOk)
      fail("'cnfg' answered non-zero");
  }
  const ProcessUse last = processUse();
  session.send(msg::kHide, nullptr);
  const int watched = openings - kWarmUp;
  const long long grown = static_cast<long long>(last.workingSet) - static_cast<long long>(warm.workingSet);
  for (const auto& [when, use] : {std::pair{"after the warm-up", warm}, std::pair{"after all", last}}) {
    std::printf("dialog openings: %s: working set %llu bytes, %lu GDI objects\n", when,
                static_cast<unsigned long long>(use.workingSet), static_cast<unsigned long>(use.gdiObjects));
  }
  std::printf("dialog openings: %d, the working set %lld bytes larger with each of the last %d\n", openings,
              grown / watched, watched);
  if (warm.workingSet == 0) fail("the process's working set could not be read");
  if (grown > static_cast<long long>(kBytesPerOpening) * watched) {
    fail("the process grew by " + std::to_string(grown / watched) + " bytes with each dialog opening");
  }
  if (last.gdiObjects > warm.gdiObjects) {
    fail("the dialog openings left " + std::to_string(last.gdiObjects - warm.gdiObjects) + " GDI objects behind");
  }
}

}  // namespace player

// The stand-in player: a Windows program that loads one visualizer plug-in library and plays the
// media player's part. It registers the plug-in through its own callback, creates the plug-in
// state, shows it in a window of its own, feeds render data at a steady rate with idle calls in
// between, sends track, stream and key messages, resizes the window, hides and cleans up. It can
// capture the window's pixels to BMP files and a contact sheet, and prints what it saw.
//
// Exit status 0 when every check passed, 1 when one failed, 2 on a usage error.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/player_records.h"
#include "player/capture.h"
#include "player/dialog_driving.h"
#include "player/options.h"
#include "player/registry_checks.h"
#include "player/report.h"
#include "player/resource_checks.h"
#include "player/session.h"
#include "player/showings.h"

using namespace player;
namespace msg = mb::msg;

namespace {

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--render-data") {
      options.renderData = value();
    } else if (a == "--capture-dir") {
      options.captureDir = value();
    } else if (a == "--contact-sheet") {
      options.contactSheet = value();
    } else if (a == "--expect-name") {
      options.expectName = value();
    } else if (a == "--registry") {
      options.registry = value();
    } else if (a == "--frames") {
      options.frames = std::atoi(value().c_str());
    } else if (a == "--capture-every") {
      options.captureEvery = std::atoi(value().c_str());
    } else if (a == "--size") {
      const std::string size = value();
      if (std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (a == "--require-picture") {
      options.requirePicture = true;
    } else if (a == "--edge-cases") {
      options.edgeCases = true;
    } else if (a == "--corrupt") {
      const std::string list = value();
      size_t start = 0;
      while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string mode = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (mode != "wrong-size" && mode != "wrong-type" && mode != "random" && mode != "longer") return false;
        options.corruptions.push_back(mode);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--debug-overlay") {
      options.debugOverlay = true;
    } else if (a == "--capture-at") {
      const std::string list = value();
      for (size_t at = 0; at < list.size();) {
        options.captureAt.push_back(std::atoi(list.c_str() + at));
        const size_t comma = list.find(',', at);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    } else if (a == "--keys-at") {
      const std::string given = value();
      const size_t colon = given.find(':');
      const int at = std::atoi(given.c_str());
      if (colon == std::string::npos || at < 1) return false;
      options.keysAt.emplace_back(at, given.substr(colon + 1));
    } else if (a == "--refuse-first-read") {
      options.refuseFirstRead = true;
    } else if (a == "--refuse-save-read") {
      options.refuseSaveRead = true;
    } else if (a == "--second-plugin") {
      options.secondPlugin = value();
      if (options.secondPlugin.empty()) return false;
    } else if (a == "--reshow") {
      options.reshow = true;
    } else if (a == "--visible") {
      options.visible = true;
    } else if (a == "--options-dialog") {
      options.optionsDialog = true;
    } else if (a == "--cancel-over-text") {
      options.cancelOverText = true;
    } else if (a == "--dialog-openings") {
      options.dialogOpenings = std::atoi(value().c_str());
    } else if (!a.empty() && a[0] != '-' && options.plugin.empty()) {
      options.plugin = a;
    } else {
      return false;
    }
  }
  return !options.plugin.empty() && options.frames > 0 && options.width >= 64 && options.height >= 64 &&
         options.width <= 4096 && options.height <= 4096;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::printf(
        "usage: standin_player PLUGIN.dll [--frames N] [--size WxH] [--render-data FILE] [--capture-every K]\n"
        "       [--capture-dir DIR] [--contact-sheet FILE.bmp] [--expect-name NAME] [--require-picture]\n"
        "       [--registry keep|clear|wrong-size|wrong-type|random] [--reshow] [--corrupt MODE,...]\n"
        "       [--capture-at N,...] [--keys-at FRAME:KEYS] [--debug-overlay] [--edge-cases]\n"
        "       [--refuse-first-read] [--refuse-save-read] [--second-plugin OTHER.dll] [--options-dialog]\n"
        "       [--cancel-over-text] [--dialog-openings N] [--visible]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  std::vector<uint8_t> data;
  if (!options.renderData.empty()) {
    data = loadRenderData(options.renderData);
    if (data.empty()) {
      std::printf("cannot read render data from %s\n", options.renderData.c_str());
      return 2;
    }
    std::printf("render data: %u frames from %s\n", static_cast<unsigned>(data.size() / 1024),
                options.renderData.c_str());
  } else {
    std::printf("render data: the built-in signal\n");
  }
  if (!options.captureDir.empty()) {
    // Every missing folder of the path, parents first.
    for (size_t at = 1; at <= options.captureDir.size(); ++at) {
      if (at == options.captureDir.size() || options.captureDir[at] == '/' || options.captureDir[at] == '\\') {
        CreateDirectoryA(options.captureDir.substr(0, at).c_str(), nullptr);
      }
    }
  }

  HMODULE library = LoadLibraryA(options.plugin.c_str());
  if (!library) {
    std::printf("FAIL: cannot load %s (error %lu)\n", options.plugin.c_str(), GetLastError());
    return 1;
  }
  auto pluginMain = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(library, "iTunesPluginMain")));
  if (!pluginMain) {
    std::printf("FAIL: %s exports no iTunesPluginMain\n", options.plugin.c_str());
    return 1;
  }

  checkResources(library);
  if (options.refuseFirstRead || options.refuseSaveRead) interceptKeyOpens(library);

  Registration registration;
  mb::PlayerInitRecord initRecord = {1, 0, &registration, playerProc};
  const int32_t initAnswer = pluginMain(msg::kInit, &initRecord);
  std::printf("answer main 'init' = %d\n", initAnswer);
  if (initAnswer != mb::kStatusOk) fail("'init' at the entry point did not answer the player's 0");
  printRegistration(registration, options.expectName);
  if (!registration.handler) return 1;
  const int32_t otherAnswer = pluginMain(msg::kShow, nullptr);
  std::printf("answer main 'show' = %d\n", otherAnswer);
  if (otherAnswer != mb::kStatusUnhandled)
    fail("a code other than 'init' and 'clr ' at the entry point did not answer -4");

  Session session(registration.handler);
  if (!session.init()) return 1;
  if (options.edgeCases) {
    if (session.send(msg::kIdle, nullptr) != mb::kStatusOk) fail("'null' before 'show'");
    if (session.send(msg::kRenderData, nullptr) != mb::kStatusOk) fail("'vrnd' before 'show'");
    if (session.send(msg::kConfigure, nullptr) != mb::kStatusOk) fail("'cnfg' before 'show'");
  }

  if (!prepareRegistry(options.registry)) fail("could not prepare the registry (" + options.registry + ")");
  printStoredValue("before show", readStoredValue());

  HWND window = createPlayerWindow(options.width, options.height, options.visible);
  if (!window) {
    std::printf("FAIL: cannot create the window\n");
    return 1;
  }
  pumpMessages();

  std::vector<Picture> captures;
  Seen seen;
  session.track("First Song", "The Stand-ins", "Test Signals");
  if (session.show(window, options.width, options.height) != mb::kStatusOk) fail("'show' answered non-zero");
  if (options.edgeCases && session.show(window, options.width, options.height) != mb::kStatusOk)
    fail("a second 'show'");
  if (options.debugOverlay) {
    for (char c : std::string("=73151")) session.key(c);
  }

  const int quarter = options.frames / 4 > 0 ? options.frames / 4 : 1;
  int played = 0;
  play(session, window, options, data, played, quarter, options.width, options.height, captures, seen);
  played += quarter;
  session.track("Second Song", "Another Artist", "Another Album");
  session.key('o');  // the settings overlay
  session.key('h');  // the help panel
  play(session, window, options, data, played, quarter, options.width, options.height, captures, seen);
  played += quarter;

  // The window grows: 'swin' with the new rectangle.
  const int grownWidth = options.width + 80;
  const int grownHeight = options.height + 60;
  resizeClient(window, grownWidth, grownHeight);
  pumpMessages();
  if (session.sendWindow(msg::kSetWindow, window, grownWidth, grownHeight) != mb::kStatusOk)
    fail("'swin' answered non-zero");
  play(session, window, options, data, played, options.frames - 2 * quarter, grownWidth, grownHeight, captures, seen);
  played = options.frames;
  // Messages the visualizer answers with 0 and otherwise ignores, and the transport messages.
  for (uint32_t code :
       {msg::kSetPosition, msg::kTurnOff, msg::kTurnOn, msg::kUpdate, msg::kPause, msg::kUnpause, msg::kStop}) {
    if (session.send(code, nullptr) != mb::kStatusOk) {
      char what[48];
      std::snprintf(what, sizeof what, "'%s' answered non-zero", codeText(code).c_str());
      fail(what);
    }
  }
  if (session.send(msg::kHide, nullptr) != mb::kStatusOk) fail("'hide' answered non-zero");

  const StoredValue afterHide = readStoredValue();
  printStoredValue("after hide", afterHide);
  if (!isValidRecord(afterHide)) fail("'hide' left no valid record in the registry");
  std::printf("picture: at best %d pixels not black in %u captures, %d below the debug lines\n", seen.anyLit,
              static_cast<unsigned>(captures.size()), seen.composed);
  if (options.requirePicture && seen.composed == 0) fail("every captured frame is black");
  if (options.debugOverlay && seen.anyLit == 0) fail("the debug overlay wrote nothing into the window");

  if (options.reshow && isValidRecord(afterHide)) {
    reshowing(session, window, options, data, played, captures, seen, afterHide);
  }
  corruptValueShowings(session, window, options, data, played, captures);

  const int edition = editionOfName(registration.name());
  if (options.refuseFirstRead) refusedReadShowings(session, window, options, data, played, captures, edition);
  if (options.refuseSaveRead) refusedSaveShowings(session, window, options, data, played, captures, edition);
  if (!options.secondPlugin.empty()) twoEditionShowings(session, window, options, data, played, edition);
  std::vector<Picture> dialogs;
  if (options.optionsDialog) optionsDialogShowings(session, window, options, data, played, captures, dialogs, edition);
  if (options.cancelOverText) dialogCancelOverText(session, window, options, data, played, captures);
  if (options.dialogOpenings > 0) repeatedDialogOpenings(session, window, options);

  if (options.edgeCases) {
    // A zero-size rectangle, then hide twice.
    if (session.show(window, 0, 0) != mb::kStatusOk) std::printf("a zero-size 'show' answered non-zero\n");
    session.frame(played, data);
    if (session.send(msg::kHide, nullptr) != mb::kStatusOk) fail("'hide' after a zero-size show");
    if (session.send(msg::kHide, nullptr) != mb::kStatusOk) fail("a second 'hide'");
    if (session.send(mb::fourCharCode("abcd"), nullptr) != mb::kStatusUnhandled)
      fail("an unknown code did not answer -4");
  }

  if (!options.contactSheet.empty() && !captures.empty()) {
    if (writeBmp(options.contactSheet, contactSheet(captures, dialogs))) {
      std::printf("contact sheet: %s (%u frames)\n", options.contactSheet.c_str(),
                  static_cast<unsigned>(captures.size()));
    } else {
      fail("cannot write the contact sheet");
    }
  }

  if (session.send(msg::kCleanup, nullptr) != mb::kStatusOk) fail("the handler's 'clr ' answered non-zero");
  const int32_t cleanupAnswer = pluginMain(msg::kCleanup, nullptr);
  std::printf("answer main 'clr ' = %d\n", cleanupAnswer);
  if (cleanupAnswer != mb::kStatusOk) fail("'clr ' at the entry point did not answer 0");
  DestroyWindow(window);
  FreeLibrary(library);
  std::printf(failures() == 0 ? "result: ok\n" : "result: %d check(s) failed\n", failures());
  return failures() == 0 ? 0 : 1;
}

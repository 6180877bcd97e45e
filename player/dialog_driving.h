// Driving the plug-in's options dialog like a user: 'cnfg' sent while the player takes its steps
// in the open dialog, the steps themselves, and the checks of what the open dialog shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/options_dialog.h"
#include "player/registry_checks.h"
#include "player/session.h"

namespace player {

// 'cnfg' with the player taking the steps in the open dialog, one per tick of a timer; fails when
// no dialog showed or it closed before the last step.
using DialogStep = std::function<void(HWND)>;
int32_t configure(Session& session, std::vector<DialogStep> steps);

// The items of a list, and its selection.
std::vector<std::string> listItems(HWND dialog, int list);
int selectedItem(HWND dialog, int list);
// The user picks an item: the list's selection changes, then the list tells the dialog.
void chooseItem(HWND dialog, int list, int index);
void clickControl(HWND dialog, int control);
bool isChecked(HWND dialog, int box);

// What the open dialog shows: the version line, the font list (each installed TrueType face once,
// none vertical), the stored face chosen by its whole name, the ten policies in each list and the
// two switches as stored.
void checkOpenDialog(HWND dialog, const StoredValue& stored, int edition, const std::string& editionWord);
// The face of the list to pick: `preferred` when listed, else the longest one that is not `other`.
std::string pickFace(HWND dialog, const std::string& preferred, const std::string& other);
// Chooses the face by its whole name; fails when it is not listed.
void chooseFace(HWND dialog, const std::string& face);

// The record expected after a dialog closed with OK: the slot's face (the whole field) and
// background policy replaced.
StoredValue withDialogChanges(StoredValue value, int edition, const std::string& face, int32_t backgroundPolicy);

}  // namespace player

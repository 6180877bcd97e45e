// One plug-in library's faces to Windows and the player: the library entry hook, which keeps the
// module handle, and the single export. Compiled once per library with MB_EDITION_INDEX, the
// edition the library is.
#include <windows.h>

#include <cstdint>

#include "host/message_handler.h"
#include "host/plugin_entry.h"

#ifndef MB_EDITION_INDEX
#error "MB_EDITION_INDEX names the library's edition"
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD, LPVOID) {
  mb::setModuleHandle(module);
  return TRUE;
}

// The player finds the export by its plain name and calls it with the C calling convention.
extern "C" __declspec(dllexport) int32_t __cdecl iTunesPluginMain(uint32_t code, void* record) {
  return mb::pluginMain(code, record, MB_EDITION_INDEX);
}

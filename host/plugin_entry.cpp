#include "host/plugin_entry.h"

#include "base/text.h"
#include "engine/engine.h"
#include "host/engine_calls.h"
#include "host/message_handler.h"
#include "host/registration.h"
#include "host/time_source.h"

namespace mb {

namespace {

int32_t registerPlugin(const PlayerInitRecord* record, int32_t edition) {
  if (!record || !record->proc) return kStatusUnhandled;
  setEditionIndex(edition);
  engine().sizePool();
  PluginIdentity identity = {};
  engine().command(nullptr, getCurrentSeconds(), kCommandIdentity, &identity);
  VisualPluginRegistration message;
  buildRegistration(message, identity.name, identity.majorVersion, identity.minorVersion, visualPluginHandler);
  return registerVisualPlugin(record->cookie, record->proc, message);
}

}  // namespace

int32_t pluginMain(uint32_t code, void* record, int32_t edition) {
  if (code == msg::kCleanup) {
    engine().cleanup();
    return kStatusOk;
  }
  if (code == msg::kInit) return registerPlugin(static_cast<const PlayerInitRecord*>(record), edition);
  return kStatusUnhandled;
}

}  // namespace mb

#include "engine/host_services.h"

namespace mb {

namespace {

const HostServices kNoHost = {
    [](AllocNode*, const char*) -> SongFont* { return nullptr; },
    [](SongFont*) {},
    [](AllocNode*, const SongFont*, const char*) -> AllocNode* { return nullptr; },
    [](uint8_t, uint8_t, uint8_t) {},
    [](int32_t, const char*, int32_t) {},
};

const HostServices* gServices = &kNoHost;

}  // namespace

const HostServices& hostServices() { return *gServices; }

void setHostServices(const HostServices* services) { gServices = services ? services : &kNoHost; }

}  // namespace mb

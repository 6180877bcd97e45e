// Edition 3's signature visual: eighteen launchers whirl around the emitter ring and, while they
// are active and the music is loud enough, fire fireworks. A launch recipe's three end bursts
// spawn the shells; particles fly under gravity and drag, fade in and out, leave trails of smaller
// particles and may end in bursts of their own. Every particle and its nodes are element-pool
// elements; the eight effects are the rows of the launch plan, the four viewpoints differ in
// camera, projection distance and tilt.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* fireworksShowClass();

}  // namespace mb

#pragma once

// The GPU kit's start-up: the graphics kit's, then every registration of this kit (the
// filter subclasses register their names here). Idempotent and thread-safe.
void ZVGPUKitInitialize();

#pragma once

// The GPU kit's start-up: registers the filter classes under their filter names, so that
// ZVGPUFilter::filterWithName makes them. Idempotent.
void ZVGPUKitInitialize();

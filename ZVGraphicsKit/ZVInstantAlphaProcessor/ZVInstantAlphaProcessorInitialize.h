#pragma once

// The background remover's kit: it registers nothing of its own, and brings up the GPU
// kit below it (idempotent).
void ZVInstantAlphaProcessorInitialize();

#pragma once

// The comic kit's start-up above the model: the model's and the interface kit's.
// Idempotent and thread-safe.

void ZVDodudKitInitialize();

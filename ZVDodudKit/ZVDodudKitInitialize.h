#pragma once

// The comic kit's start-up above the model: the model's and the interface kit's, then
// the kit's own forms (the script inspector's).
// Idempotent and thread-safe.

void ZVDodudKitInitialize();

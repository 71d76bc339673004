#pragma once

// The comic model's start-up: initialises the kits below it and registers every stored
// class of the model with the class registry, so that documents can make only those.
// Idempotent and thread-safe; the application and the test programs call it once before
// any document is read or written.

void ZVDodudModelInitialize();

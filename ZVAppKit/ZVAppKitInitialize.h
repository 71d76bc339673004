#pragma once

// The interface kit's start-up: the graphics kit's, then the registrations of this kit.
// Idempotent and thread-safe; programs call the initialiser of their top kit.
void ZVAppKitInitialize();

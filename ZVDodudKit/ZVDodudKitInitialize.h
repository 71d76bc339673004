#pragma once

// Initialises the comic kit above its model, and everything below: idempotent.

void ZVDodudKitInitialize();

#pragma once

// The comic model's start-up: the graphics kit's (and through it the foundation's), then
// every stored class of the model with the class registry (element classes also with
// their class operations), so that documents can make only those. Idempotent and
// thread-safe; the application and the test programs call it before any document is
// read or written.

void ZVDodudModelInitialize();

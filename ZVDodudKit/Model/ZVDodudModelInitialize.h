#pragma once

// The comic model's start-up: the graphics and GPU kits' (and through them the
// foundation's), the filter classes that filter chains name, then every stored class of
// the model with the class registry (element classes also with their class operations),
// so that documents can make only those. Idempotent and thread-safe; the application and
// the test programs call it before any document is read or written.

void ZVDodudModelInitialize();

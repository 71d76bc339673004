#pragma once

// The foundation kit's start-up: every class and coder registration the kit makes.
// Idempotent and thread-safe; the initialiser of each kit above calls it first, and the
// programs (the application, the test mains) call only the initialiser of their top kit.
void ZVFoundationInitialize();

#pragma once

// The application's widget kit: the kits below it, then the kit's interface files (the
// exporter picker, the exporters' option views and the export progress sheet).
// Idempotent; main thread.
void ToonfoldUIInitialize();

#pragma once

// The document kit's start-up: the comic model's, then the registered values of the
// settings documents read, and the shared document controller's comic types and
// factory. Idempotent and thread-safe.

void ToonfoldDocumentsInitialize();

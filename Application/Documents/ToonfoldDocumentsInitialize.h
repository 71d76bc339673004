#pragma once

// The document kit's start-up: the comic model's, then the registered values of the
// settings documents read. Idempotent and thread-safe.

void ToonfoldDocumentsInitialize();

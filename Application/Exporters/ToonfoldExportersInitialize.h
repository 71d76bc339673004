#pragma once

// The exporters' initialiser: the model's, then the exporter classes made known to the
// registry by name. Idempotent.
void ToonfoldExportersInitialize();

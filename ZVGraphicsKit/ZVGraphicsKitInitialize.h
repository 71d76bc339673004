#pragma once

// The graphics kit's start-up: the foundation's, then every class and coder
// registration of this kit (the stored picture, representation and gradient classes,
// the layers' element name, the graphics values of the XML format). A document read
// before it has run drops these objects, so programs call it before anything else.
// Idempotent and thread-safe.
void ZVGraphicsKitInitialize();

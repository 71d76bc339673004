#pragma once

// The script inspector's form "HVScriptInspector", built in code.

namespace ZVDodudKit {

// Registers the form with platform::InterfaceRegistry (the kit's initialiser calls it).
void registerScriptInspectorInterface();

}  // namespace ZVDodudKit

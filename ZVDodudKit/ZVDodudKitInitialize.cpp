/*
 * Runs the start-up steps once per process, model first and the kit's own registrations last.
 */
#include <ZVDodudKit/ZVDodudKitInitialize.h>

#include <ZVAppKit/ZVAppKitInitialize.h>
#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitInterface.h>
#include <ZVDodudKit/AppKit/Interfaces/DodudKitInterfaces.h>
#include <ZVDodudKit/AppKit/ScriptEditing/ScriptInspectorInterface.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <mutex>

void ZVDodudKitInitialize()
{
    static std::once_flag once;
    // Concurrent callers wait until the first finishes; if a step throws, the next call starts
    // again from the top.
    std::call_once(once, [] {
        ZVDodudModelInitialize();
        ZVAppKitInitialize();
        ZVDodudKit::registerInterfaces();
        ZVDodudKit::registerScriptInspectorInterface();
        HVEditorAppKitInterface::registerAffordanceClasses();
    });
}

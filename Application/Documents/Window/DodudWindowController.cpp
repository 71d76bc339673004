/*
 * Defines the interface's destructor, its one virtual member not inline.
 */
#include <Application/Documents/Window/DodudWindowController.h>

namespace ToonfoldDocuments {

DodudWindowController::~DodudWindowController() = default;

}  // namespace ToonfoldDocuments

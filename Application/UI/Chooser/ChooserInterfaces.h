#pragma once

// The interface files of the template browser ("TemplateViewController"), the chooser
// window ("TemplateWindowController") and the start-comic sheet ("MakeDodud"), built
// in code and registered by name.

namespace ToonfoldUI {

void registerChooserInterfaces();

}  // namespace ToonfoldUI

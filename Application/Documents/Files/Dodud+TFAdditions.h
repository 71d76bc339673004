#pragma once

// What the application asks of a comic beyond the model: the table of its texts to
// translate, which a saved template carries beside it for its translators.

#include <Platform/Core/StringsFile.h>

class Dodud;

namespace ToonfoldDocuments {

// localizableStrings: every text element's plain text and every lettering's text,
// over the comic's elements and their sub-elements, each as both key and value.
platform::StringsFile::Table localizableStrings(const Dodud& dodud);

}  // namespace ToonfoldDocuments

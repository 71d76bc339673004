#pragma once

// A question the document puts to the user (an application-modal alert): a title, a
// message, its buttons in order and the one that answers when nobody is asked. The
// document hands it to the process's question presenter (DodudDocument::askQuestion);
// the interface layer installs one that shows the alert, tests install one that answers.
// Without a presenter the default button answers.

#include <QString>
#include <QStringList>

namespace ToonfoldDocuments {

struct DocumentQuestion {
    enum class Style { Informational, Warning, Critical };

    QString title;
    QString message;
    QStringList buttons;      // localized, in the order the alert shows them
    int defaultButton = 0;    // index into buttons
    Style style = Style::Warning;
};

}  // namespace ToonfoldDocuments

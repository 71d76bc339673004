#include <ZVAppKit/Interfaces/PanelInterfaces.h>

#include <ZVAppKit/Find/ZVFindPanel.h>

#include <Platform/Text/Font.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVAppKit {

namespace {

// The kit's interface font, as its custom-drawn controls draw (one pixel per point).
QFont interfaceFont()
{
    const double size = platform::Font::systemFontSizeForControlSize(0);
    QFont font = platform::Font::systemFontOfSize(size).qfont();
    font.setPixelSize(int(size));
    return font;
}

// "ZVFindPanel": the two fields above a row of buttons, the result message at the left
// of the row. Return in either field finds the next match.
void buildFindPanel(platform::InterfaceLoader& load)
{
    auto* panel = new ZVFindPanel();
    panel->setWindowTitle(load.localized(QStringLiteral("Find")));
    auto* content = new QWidget();
    content->setFont(interfaceFont());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);

    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    auto* findLabel = new QLabel(load.localized(QStringLiteral("Find:")));
    auto* replaceLabel = new QLabel(load.localized(QStringLiteral("Replace with:")));
    findLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    replaceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* findField = new QLineEdit();
    auto* replaceField = new QLineEdit();
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(findField, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(replaceField, 1, 1);
    column->addLayout(fields);

    auto* results = new QLabel();
    results->setMinimumWidth(90);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addWidget(results, 1);
    auto button = [&](const QString& title, void (ZVFindPanel::*action)(QObject*)) {
        // A button title's "&" marks a mnemonic; these titles mean the character.
        auto* b = new QPushButton(load.localized(title).replace(u'&', QStringLiteral("&&")));
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, panel, [panel, b, action] { (panel->*action)(b); });
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("Replace All"), &ZVFindPanel::replaceAll);
    button(QStringLiteral("Replace"), &ZVFindPanel::replace);
    button(QStringLiteral("Replace & Find"), &ZVFindPanel::replaceAndFindNext);
    button(QStringLiteral("Previous"), &ZVFindPanel::findPrevious);
    button(QStringLiteral("Next"), &ZVFindPanel::findNext)->setDefault(true);
    column->addLayout(row);

    for (QLineEdit* field : {findField, replaceField})
        QObject::connect(field, &QLineEdit::returnPressed, panel, [panel] { panel->findNext(); });

    panel->setContentView(content);
    panel->resize(content->sizeHint().expandedTo(QSize(520, 0)));
    panel->_findTextField = findField;
    panel->_replaceTextField = replaceField;
    panel->_resultsField = results;
    load.addTopLevelObject(panel);
    panel->awakeFromNib();
}

}  // namespace

void registerPanelInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVFindPanel"), buildFindPanel);
}

}  // namespace ZVAppKit

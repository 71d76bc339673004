/*
 * Joins the page-range widgets to an exporter that they hold only weakly. The exporter's state is
 * the one that counts: a click or keystroke is passed to it first, and refresh() then reads
 * everything back into the widgets. The signals used come from the user's actions and not from
 * setChecked or setText, so refresh() can't set off another round.
 */
#include <Application/UI/Exporters/PageRangeControls.h>

#include <Application/UI/Exporters/PageThumbnailView.h>

#include <Platform/Core/Bundle.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace ToonfoldUI {

namespace {

// The English text is itself the key, and localizedString gives the key back when the table has no
// entry for it.
QString localized(const char* text)
{
    return platform::Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// The validator knows no page count and lets 0 through; bringing the number into the document's
// range is the exporter's part. The field has no parent until the row layout takes it in.
QLineEdit* pageField()
{
    auto* field = new QLineEdit();
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(52);
    // Digits only: what the exporter reads is the field's leading number.
    field->setValidator(new QIntValidator(0, 999999, field));
    return field;
}

}  // namespace

PageRangeControls::PageRangeControls(const std::shared_ptr<Exporter>& exporter, QWidget* parent)
    : QWidget(parent),
      m_exporter(exporter),
      m_allPages(new QRadioButton(localized("All"))),
      m_range(new QRadioButton(localized("From:"))),
      m_from(pageField()),
      m_to(pageField()),
      m_fromImage(new PageThumbnailView()),
      m_toImage(new PageThumbnailView())
{
    // The button ids are the PageMode values, so the id of a click is cast straight back to a mode
    // below.
    auto* group = new QButtonGroup(this);
    group->addButton(m_allPages, int(Exporter::PageMode::AllPages));
    group->addButton(m_range, int(Exporter::PageMode::Range));

    auto* choices = new QGridLayout();
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setHorizontalSpacing(6);
    choices->setVerticalSpacing(8);
    choices->addWidget(m_allPages, 0, 0, 1, 4);
    choices->addWidget(m_range, 1, 0);
    choices->addWidget(m_from, 1, 1);
    choices->addWidget(new QLabel(localized("to:")), 1, 2);
    choices->addWidget(m_to, 1, 3);
    choices->setColumnStretch(4, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addLayout(choices, 1);
    row->addWidget(m_fromImage, 0, Qt::AlignVCenter);
    row->addWidget(m_toImage, 0, Qt::AlignVCenter);

    QObject::connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (auto exporter = m_exporter.lock())
            exporter->choosePagesMode(Exporter::PageMode(id));
        refresh();
    });
    QObject::connect(m_from, &QLineEdit::textEdited, this,
                     [this](const QString& text) { fieldEdited(Exporter::PageField::From, text); });
    QObject::connect(m_to, &QLineEdit::textEdited, this,
                     [this](const QString& text) { fieldEdited(Exporter::PageField::To, text); });
    refresh();
}

void PageRangeControls::fieldEdited(Exporter::PageField field, const QString& text)
{
    if (auto exporter = m_exporter.lock())
        exporter->controlTextDidChange(field, text);
    refresh();
}

void PageRangeControls::refresh()
{
    const std::shared_ptr<Exporter> exporter = m_exporter.lock();
    if (!exporter) {
        // An expired weak pointer never recovers, so the controls stay disabled, showing their
        // last state.
        setEnabled(false);
        return;
    }
    const bool range = exporter->pageMode() == Exporter::PageMode::Range;
    // An exclusive group refuses to uncheck its checked button, so in a change to a range the
    // first call does nothing and the second moves the mark.
    m_allPages->setChecked(!range);
    m_range->setChecked(range);
    m_from->setEnabled(exporter->rangeFieldsEnabled());
    m_to->setEnabled(exporter->rangeFieldsEnabled());
    // Only a changed text is set again, so the cursor stays where the user types.
    const QString from = exporter->fieldText(Exporter::PageField::From);
    const QString to = exporter->fieldText(Exporter::PageField::To);
    if (m_from->text() != from)
        m_from->setText(from);
    if (m_to->text() != to)
        m_to->setText(to);
    m_fromImage->setImage(exporter->fromPageImage());
    m_toImage->setImage(exporter->toPageImage());
}

}  // namespace ToonfoldUI

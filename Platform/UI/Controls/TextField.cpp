#include <Platform/UI/Controls/TextField.h>

#include <Platform/Text/StringDrawing.h>

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace platform {

TextField::TextField(QWidget* parent) : TextField(std::make_unique<TextFieldCell>(), parent) {}

TextField::TextField(std::unique_ptr<TextFieldCell> cell, QWidget* parent) : Control(std::move(cell), parent)
{
    setEditable(textFieldCell()->isEditable());
}

TextField::~TextField()
{
    // The editor goes first, without ending the editing: its focus-out would call back
    // into a field that is half destroyed.
    if (m_editor) {
        QObject::disconnect(m_editor, nullptr, this, nullptr);
        delete m_editor.data();
    }
}

void TextField::setEditable(bool flag)
{
    textFieldCell()->setEditable(flag);
    setFocusPolicy(flag ? Qt::StrongFocus : Qt::NoFocus);
}

QSize TextField::sizeHint() const
{
    const Size text = drawingSize(textFieldCell()->attributedTitle());
    return QSize(std::max(60, int(std::ceil(text.width + 8))), std::max(20, int(std::ceil(text.height + 6))));
}

void TextField::beginEditing()
{
    if (m_editor || !textFieldCell()->isEditable() || !isEnabled())
        return;
    auto* editor = new QLineEdit(this);
    editor->setFrame(false);
    editor->setAttribute(Qt::WA_TranslucentBackground);
    editor->setAutoFillBackground(false);
    // The cell's points are the widget's pixels.
    QFont font = textFieldCell()->font().qfont();
    font.setPixelSize(std::max(1, int(std::lround(textFieldCell()->font().pointSize()))));
    editor->setFont(font);
    editor->setText(textFieldCell()->stringValue());
    m_editor = editor;
    placeEditor();
    applyEditorColours();
    QObject::connect(editor, &QLineEdit::editingFinished, this, [this] { endEditing(true); });
    editor->show();
    editor->selectAll();
    editor->setFocus(Qt::OtherFocusReason);
    textFieldCell()->setShowsFirstResponder(true);
    update();
}

void TextField::endEditing(bool commit)
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    m_editor = nullptr;
    if (commit)
        textFieldCell()->setStringValue(editor->text());
    QObject::disconnect(editor, nullptr, this, nullptr);
    // The focus comes back to the field itself (hiding the editor would hand it on as a
    // Tab does, which would begin editing again).
    if (editor->hasFocus() || window()->focusWidget() == editor)
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    textFieldCell()->setShowsFirstResponder(hasFocus());
    update();
    if (commit)
        sendAction();
}

void TextField::placeEditor()
{
    if (!m_editor)
        return;
    // The cell's text rectangle, in widget coordinates (the control is flipped).
    const QRectF r = convertRectToWidget(textFieldCell()->titleRectForBounds(bounds()));
    m_editor->setGeometry(r.toAlignedRect());
}

void TextField::applyEditorColours()
{
    if (!m_editor)
        return;
    const auto rgba = textFieldCell()->textColor().rgbaColor();
    if (!rgba)
        return;
    const QColor text = QColor::fromRgbF(float(rgba->r), float(rgba->g), float(rgba->b), float(rgba->a));
    QPalette p = m_editor->palette();
    if (p.color(QPalette::Text) == text && p.color(QPalette::Base).alpha() == 0)
        return;
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(p);
}

void TextField::drawRect(const Rect& dirtyRect)
{
    Control::drawRect(dirtyRect);
    // The cell may change its text colour as it draws (while being edited): the editor
    // follows it.
    applyEditorColours();
}

void TextField::mouseDown(const Event& event)
{
    if (textFieldCell()->isEditable() && isEnabled()) {
        beginEditing();
        return;
    }
    Control::mouseDown(event);
}

void TextField::mouseDragged(const Event& event)
{
    if (textFieldCell()->isEditable())
        return;
    Control::mouseDragged(event);
}

void TextField::mouseUp(const Event& event)
{
    if (textFieldCell()->isEditable())
        return;
    Control::mouseUp(event);
}

void TextField::focusInEvent(QFocusEvent* event)
{
    Control::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        beginEditing();
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    // The field editor taking the focus does not end the field's first-responder status.
    if (m_editor) {
        View::focusOutEvent(event);
        return;
    }
    Control::focusOutEvent(event);
}

void TextField::resizeEvent(QResizeEvent* event)
{
    Control::resizeEvent(event);
    placeEditor();
}

}  // namespace platform

/*
 * Loads the bar's view during construction, answers visibility and height from that view, and on
 * close unbinds the controls before forgetting the document.
 */
#include <ZVAppKit/FormatBar/ZVFormatBar.h>

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

ZVFormatBar::ZVFormatBar(const QString& nibName, platform::Responder* document) : _document(document), _nibName(nibName)
{
    loadNib();
}

bool ZVFormatBar::isVisible() const
{
    return _view && _view->parentWidget();
}

float ZVFormatBar::formatBarHeight() const
{
    return _view ? float(_view->height()) : 0.0f;
}

void ZVFormatBar::close()
{
    if (_view)
        ZVAppKit::removeSubviewBindings(*_view);
    _document = nullptr;
}

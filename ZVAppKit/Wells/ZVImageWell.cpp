/*
 * A button whose value is picked from the shared image palette. A press saves the current value
 * and opens the palette, and later drags and releases are forwarded to it while it serves this
 * well. The palette reads its items through this class, which passes the requests to the delegate,
 * and reports a pick through setSelection. That stores the value and then notifies the bound
 * object.
 */
#include <ZVAppKit/Wells/ZVImageWell.h>

#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>
#include <ZVAppKit/Wells/ZVImagePalette.h>
#include <ZVAppKit/Wells/ZVImageWellDelegate.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Images/Image.h>

using platform::Value;

ZVImageWell::ZVImageWell(QWidget* parent) : platform::Button(parent) {}

const QStringList& ZVImageWell::exposedBindingNames()
{
    static const QStringList names{QStringLiteral("representedObject")};
    return names;
}

Value ZVImageWell::valueForKey(QStringView key) const
{
    if (key == u"representedObject")
        return m_representedObject;
    throw platform::UndefinedKeyError(QStringLiteral("ZVImageWell"), key);
}

void ZVImageWell::setValueForKey(const Value& value, QStringView key)
{
    if (key != u"representedObject")
        throw platform::UndefinedKeyError(QStringLiteral("ZVImageWell"), key);
    setRepresentedObject(value);
    // Needed because setRepresentedObject returns without a redraw when the value is equal or the
    // content is not displayed.
    setNeedsDisplay();
}

void ZVImageWell::setRepresentedObject(const Value& object)
{
    if (object == m_representedObject)
        return;
    // The assignment runs inside the change call, so that observers of the key are told of it.
    changeValueForKey(u"representedObject", [&] { m_representedObject = object; });
    if (!m_displayContent || !m_delegate)
        return;
    // Position 0 sets the title only, 1 the picture only, and 2, for example, sets both.
    if (m_imagePosition != 0)
        setImage(m_delegate->imageWellImageForRepresentedObject(*this, object));
    if (m_imagePosition != 1)
        setTitle(m_delegate->imageWellTitleForRepresentedObject(*this, object));
    setNeedsDisplay();
}

void ZVImageWell::setSelection(std::size_t index)
{
    // No item, or no delegate to ask, gives the value saved at the press, which undoes a selection
    // made while dragging.
    const Value object = index == ZVImageBrowser::NotFound || !m_delegate
                             ? m_savedRepresentedObject
                             : m_delegate->imageWellRepresentedObjectForItemAtIndex(*this, index);
    setRepresentedObject(object);
    // Runs even when the value was equal; setRepresentedObject by itself does not write to the
    // bound object.
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("representedObject"));
}

void ZVImageWell::mouseDown(const platform::Event& event)
{
    if (!isEnabled())
        return;
    // Save before the palette opens, as each selection in it overwrites the current value.
    m_savedRepresentedObject = m_representedObject;
    // The highlight stays on until closeImagePalette removes it.
    cell()->setHighlighted(true);
    setNeedsDisplay();
    ZVImagePalette::sharedImagePaletteForImageWell(this).showImagePaletteWithEvent(event);
}

void ZVImageWell::mouseDragged(const platform::Event& event)
{
    // Asks for the existing palette so that a stray drag neither creates one nor changes the well
    // it serves.
    ZVImagePalette* palette = ZVImagePalette::existingSharedImagePalette();
    if (palette && palette->selectedWell() == this)
        palette->wellDragged(event);
}

void ZVImageWell::mouseUp(const platform::Event& event)
{
    ZVImagePalette* palette = ZVImagePalette::existingSharedImagePalette();
    if (palette && palette->selectedWell() == this)
        palette->wellReleased(event);
}

std::size_t ZVImageWell::numberOfItemsInImageBrowser(ZVImageBrowser&)
{
    return m_delegate ? m_delegate->numberOfItemsInImageWell(*this) : 0;
}

std::shared_ptr<platform::Image> ZVImageWell::imageBrowserImageForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    return m_delegate ? m_delegate->imageWellImageForItemAtIndex(*this, index) : nullptr;
}

QString ZVImageWell::imageBrowserLabelForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    return m_delegate ? m_delegate->imageWellLabelForItemAtIndex(*this, index) : QString();
}

std::optional<bool> ZVImageWell::imageBrowserItemAtIndexIsDraggable(ZVImageBrowser&, std::size_t index)
{
    return m_delegate ? m_delegate->imageWellItemAtIndexIsDraggable(*this, index) : false;
}

#pragma once

// A button that picks its value, bound under "representedObject", from the shared
// image palette: a press opens the palette beside the well; dragging into it picks by
// the release over an item, a quick click leaves it open until the next click, and a
// press held longer than a second closes it at the release. The value at the press is
// kept, so a pick that ends on no item puts it back. With displayContent on, the
// button shows the value's picture and title (by its image position).

#include <ZVAppKit/Browser/ZVImageBrowserDataSource.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>

#include <Platform/Core/Value.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Controls/Button.h>

#include <QStringList>

class ZVImageWellDelegate;

class ZVImageWell : public platform::Button,
                    public platform::KeyValueHost,
                    public ZVImageBrowserDataSource,
                    public ZVImageBrowserDelegate {
public:
    explicit ZVImageWell(QWidget* parent = nullptr);

    static const QStringList& exposedBindingNames();
    QStringList exposedBindings() const override { return exposedBindingNames(); }
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;

    ZVImageWellDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZVImageWellDelegate* delegate) { m_delegate = delegate; }
    bool displayContent() const { return m_displayContent; }
    void setDisplayContent(bool flag) { m_displayContent = flag; }
    // The platform's cell image position: 0 no picture, 1 the picture only, else both.
    unsigned imagePosition() const { return m_imagePosition; }
    void setImagePosition(unsigned position) { m_imagePosition = position; }

    const platform::Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const platform::Value& object);
    const platform::Value& savedRepresentedObject() const { return m_savedRepresentedObject; }
    // The palette's pick: the saved value for no item, else the item's object; written
    // back through the binding.
    void setSelection(std::size_t index);

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

    std::size_t numberOfItemsInImageBrowser(ZVImageBrowser& browser) override;
    std::shared_ptr<platform::Image> imageBrowserImageForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    QString imageBrowserLabelForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    std::optional<bool> imageBrowserItemAtIndexIsDraggable(ZVImageBrowser& browser, std::size_t index) override;

private:
    ZVImageWellDelegate* m_delegate = nullptr;
    platform::Value m_representedObject;
    platform::Value m_savedRepresentedObject;
    bool m_displayContent = false;
    unsigned m_imagePosition = 1;
};

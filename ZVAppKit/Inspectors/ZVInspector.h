#pragma once

// One tab of an inspector panel: a pane loaded from its own interface file that shows
// and edits the document of the main window. Subclasses name the file, the tab's
// identifier, icon and title, and bind their controls to key paths that begin with
// "document" on the inspector's runtime object (keyValueObject), which announces every
// change of the document.
//
// Main thread only.

#include <Platform/Core/Value.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Events/Responder.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {
class Image;
}

class ZVInspector : public platform::Responder, public platform::KeyValueHost {
public:
    inline static const QString DocumentKey = QStringLiteral("document");

    ZVInspector() = default;
    // Frees the interface file's top-level objects.
    ~ZVInspector() override;

    // A new inspector of the class with its interface file loaded (the inspector is the
    // file's owner). A file that cannot be loaded is logged; the inspector then has no view.
    template <class Inspector>
    static std::shared_ptr<Inspector> inspector()
    {
        auto made = std::make_shared<Inspector>();
        made->loadInterfaceFile();
        return made;
    }

    platform::Responder* document() const { return _document; }
    // Stores the document (not owned) when it differs and announces it. An override
    // calls this first, then refreshes itself.
    virtual void setDocument(platform::Responder* document);

    QWidget* view() const { return _view; }
    virtual std::shared_ptr<platform::Image> tabIcon() const { return {}; }
    virtual QString tabTitle() const { return QStringLiteral("Default Tab Name"); }
    virtual QString nibName() const { return {}; }
    virtual QString identifier() const { return {}; }

    std::vector<QObject*> topLevelObjects() const;
    void setTopLevelObjects(std::vector<QPointer<QObject>> objects);

    // "document": the document's runtime object (nil without one).
    platform::Value valueForKey(QStringView key) const override;
    void setValueForKey(const platform::Value& value, QStringView key) override;

    // The outlet the interface file connects (the pane's root view).
    QPointer<QWidget> _view;

protected:
    void loadInterfaceFile();

private:
    platform::Responder* _document = nullptr;
    std::vector<QPointer<QObject>> _topLevelObjects;
};

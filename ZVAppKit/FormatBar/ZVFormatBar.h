#pragma once

// The controller of a document window's format bar: it owns the bar's interface file
// (the root view is an outlet of the file) and the document the bar's controls edit.
// The bar is visible exactly while its root view is in a view tree.
//
// Main thread only.

#include <ZVAppKit/Controllers/ZVNibController.h>

#include <QPointer>
#include <QString>
#include <QWidget>

class ZVFormatBar : public ZVNibController {
public:
    // Keeps the name and the document (not owned) and loads the interface file.
    ZVFormatBar(const QString& nibName, platform::Responder* document);

    QString nibName() const override { return _nibName; }
    QWidget* view() const { return _view; }
    platform::Responder* document() const { return _document; }

    bool isVisible() const;
    // The root view's height; 0 without one.
    float formatBarHeight() const;

    // Lets go of the bindings of the bar's controls and of the document. The interface
    // file's objects stay until the controller goes.
    void close() override;

    // The outlet the interface file connects.
    QPointer<QWidget> _view;

private:
    platform::Responder* _document = nullptr;
    QString _nibName;
};

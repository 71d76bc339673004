#pragma once

// The floating panel that lists the warnings met while a document was read (problems
// that did not stop it from opening): one dictionary per warning, whose values the
// table shows under its column identifiers ("type", "description"). The panel can be
// toggled and cleared; a resolve button stays in it only when a subclass wants it, and
// the subclass resolves the selected warning.
//
// A subclass with outlets of its own constructs the base with DeferLoading and calls
// loadWarningsPanel itself (a base cannot fill a subclass's outlets while it is being
// constructed).
//
// Main thread only.

#include <ZVAppKit/Controllers/ZVNibController.h>

#include <Platform/Core/Value.h>
#include <Platform/UI/Controls/TableView.h>
#include <Platform/UI/Windows/Window.h>

#include <QPointer>
#include <QPushButton>

#include <vector>

class ZVDocumentWarningsController : public ZVNibController, public platform::TableViewDataSource {
public:
    inline static const QString ClearAllDocumentWarningsAction = QStringLiteral("clearAllDocumentWarnings:");
    inline static const QString ResolveWarningAction = QStringLiteral("resolveWarning:");

    struct DeferLoading {};
    // Keeps a copy of the warnings, loads the panel and centres it on the screen; the
    // panel is not shown yet.
    explicit ZVDocumentWarningsController(std::vector<platform::ValueMap> warnings);
    ZVDocumentWarningsController(std::vector<platform::ValueMap> warnings, DeferLoading);
    ~ZVDocumentWarningsController() override;

    // "ZVDocumentWarningsController"; a subclass with an interface file of its own names it.
    QString nibName() const override { return QStringLiteral("ZVDocumentWarningsController"); }

    std::vector<platform::ValueMap>& warnings() { return _warnings; }
    const std::vector<platform::ValueMap>& warnings() const { return _warnings; }

    // The table's data source.
    int numberOfRowsInTableView(platform::TableView& tableView) override;
    platform::Value objectValueForTableColumn(platform::TableView& tableView, const QString& columnIdentifier,
                                              int row) override;

    void clearAllDocumentWarnings(QObject* sender);
    // Resolves the selected warning; nothing here.
    virtual void resolveWarning(QObject* /*sender*/) {}
    // Whether the panel keeps its resolve button; asked once, when the panel is loaded.
    virtual bool shouldRevealResolveWarningButton() const { return false; }
    // After the interface file is loaded: takes the resolve button out of the panel
    // unless it is wanted. A subclass calls this first, then sets the button up.
    virtual void awakeFromNib();

    // Ordered out when visible, else to the front without taking the keyboard.
    void toggleVisibility();
    bool isVisible() const;
    void close() override;

    // Outlets the interface file connects.
    QPointer<platform::Window> _documentWarningsPanel;
    QPointer<platform::TableView> _documentWarningsTable;
    QPointer<QPushButton> _resolveWarningButton;

protected:
    // Loads the interface file, wakes the controller and centres the panel.
    void loadWarningsPanel();

private:
    std::vector<platform::ValueMap> _warnings;
};

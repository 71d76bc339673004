/*
 * Feeds a list of warning dictionaries to a table in a floating panel and registers the clear and
 * resolve actions. Loading has a fixed order: the interface file fills the outlets, the table gets
 * this object as its data source, awakeFromNib drops an unwanted resolve button, and the panel is
 * centred. The outlets are QPointers that may be null, so they are tested before use.
 */
#include <ZVAppKit/Warnings/ZVDocumentWarningsController.h>

#include <Platform/UI/Windows/ScreenGeometry.h>
#include <Platform/UI/Windows/Window.h>

#include <QGuiApplication>
#include <QScreen>

ZVDocumentWarningsController::ZVDocumentWarningsController(std::vector<platform::ValueMap> warnings)
    : ZVDocumentWarningsController(std::move(warnings), DeferLoading{})
{
    // While this constructor runs, virtual calls such as awakeFromNib still reach this class's
    // versions, even when a subclass is being built.
    loadWarningsPanel();
}

ZVDocumentWarningsController::ZVDocumentWarningsController(std::vector<platform::ValueMap> warnings, DeferLoading)
    : _warnings(std::move(warnings))
{
    // Runs before the panel is loaded, because the public constructor delegates here first.
    // resolveWarning is virtual, so this one registration also reaches a subclass's override.
    registerAction(ClearAllDocumentWarningsAction, [this](QObject* sender) { clearAllDocumentWarnings(sender); });
    registerAction(ResolveWarningAction, [this](QObject* sender) { resolveWarning(sender); });
}

ZVDocumentWarningsController::~ZVDocumentWarningsController()
{
    // The table was given a pointer to this object and may outlive it.
    if (_documentWarningsTable)
        _documentWarningsTable->setDataSource(nullptr);
}

void ZVDocumentWarningsController::loadWarningsPanel()
{
    loadNib();
    if (_documentWarningsTable)
        _documentWarningsTable->setDataSource(this);
    awakeFromNib();
    if (_documentWarningsPanel) {
        const platform::Rect screen = platform::screenVisibleFrame(QGuiApplication::primaryScreen());
        const platform::Rect frame = _documentWarningsPanel->frame();
        // For a visible area centred at x 960 and a panel 400 wide, the origin's x is 760.
        _documentWarningsPanel->setFrameOrigin(platform::Point(screen.midX() - frame.width() / 2,
                                                               screen.midY() - frame.height() / 2));
    }
}

int ZVDocumentWarningsController::numberOfRowsInTableView(platform::TableView&)
{
    return int(_warnings.size());
}

platform::Value ZVDocumentWarningsController::objectValueForTableColumn(platform::TableView&, const QString& columnIdentifier,
                                                                        int row)
{
    // A row asked for after the list has shrunk gets an empty value instead of a read past the
    // end.
    if (row < 0 || std::size_t(row) >= _warnings.size())
        return {};
    return _warnings[std::size_t(row)].value(columnIdentifier);
}

void ZVDocumentWarningsController::clearAllDocumentWarnings(QObject*)
{
    // The vector is emptied before the reload, since the table reads its rows back from it.
    _warnings.clear();
    if (_documentWarningsTable)
        _documentWarningsTable->reloadData();
}

// Deleting the button also nulls its QPointer, so an override that runs afterwards must test
// _resolveWarningButton before using it.
void ZVDocumentWarningsController::awakeFromNib()
{
    // Taken out of the panel, not only hidden.
    if (!shouldRevealResolveWarningButton() && _resolveWarningButton)
        delete _resolveWarningButton.data();
}

void ZVDocumentWarningsController::toggleVisibility()
{
    if (!_documentWarningsPanel)
        return;
    if (_documentWarningsPanel->isVisible())
        _documentWarningsPanel->orderOut();
    else
        _documentWarningsPanel->orderFront();
}

bool ZVDocumentWarningsController::isVisible() const
{
    return _documentWarningsPanel && _documentWarningsPanel->isVisible();
}

void ZVDocumentWarningsController::close()
{
    // Goes further than hiding the panel: the table loses its data source, which only
    // loadWarningsPanel sets.
    if (_documentWarningsTable)
        _documentWarningsTable->setDataSource(nullptr);
    if (_documentWarningsPanel)
        _documentWarningsPanel->close();
    ZVNibController::close();
}

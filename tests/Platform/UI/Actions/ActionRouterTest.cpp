// Commands along the responder chain: a table of commands against a document window's
// responders (focus widget, its ancestor, the window, its controller, the document, the
// application's delegate) with who answers and the title, state and enabled state its
// validation gives; the main window's chain after a palette's; menus validated before
// they show and toolbars when the focus moves; a disabled item's shortcut sends nothing.

#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Views/View.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

// Who performed what, across the fixture's responders.
std::vector<std::string> performed;

// A responder of any kind with a name and commands: "name" performs and records; its
// validation comes from a table of the test.
template <class Base>
class Named : public Base {
public:
    template <class... Args>
    explicit Named(std::string name, Args&&... args) : Base(std::forward<Args>(args)...), m_name(std::move(name))
    {
    }
    void answer(const QString& action, std::function<bool(UserInterfaceItem&)> validate = {})
    {
        this->registerAction(action, [this, action](QObject*) { performed.push_back(m_name + " " + action.toStdString()); });
        if (validate)
            m_validate[action] = std::move(validate);
    }
    bool validateUserInterfaceItem(UserInterfaceItem& item) override
    {
        const auto it = m_validate.find(item.action());
        return it == m_validate.end() || it->second(item);
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::map<QString, std::function<bool(UserInterfaceItem&)>> m_validate;
};

using NamedView = Named<View>;
using NamedWindow = Named<Window>;
using NamedController = Named<WindowController>;
using NamedResponder = Named<Responder>;

std::string nameOf(Responder* r)
{
    if (auto* v = dynamic_cast<NamedView*>(r))
        return v->name();
    if (auto* w = dynamic_cast<NamedWindow*>(r))
        return w->name();
    if (auto* c = dynamic_cast<NamedController*>(r))
        return c->name();
    if (auto* d = dynamic_cast<NamedResponder*>(r))
        return d->name();
    return r ? "other" : "none";
}

// A document window: a panel holding a canvas (the focus widget), the window, its
// controller and its document; the application's delegate after them.
struct DocumentWindow {
    NamedResponder document{"document"};
    NamedWindow* window = new NamedWindow("window", Rect(100, 100, 400, 300), TitledWindowMask);
    NamedController controller{"controller", static_cast<Window*>(window)};
    NamedView* panel = new NamedView("panel");
    NamedView* canvas = new NamedView("canvas");
    bool edited = false;
    bool inspectorShown = false;
    bool rulerShown = true;

    DocumentWindow()
    {
        auto* layout = new QVBoxLayout(panel);
        layout->addWidget(canvas);
        window->setContentView(panel);
        controller.setDocument(&document);
        canvas->setFocusPolicy(Qt::StrongFocus);
        canvas->answer(QStringLiteral("copy:"));
        canvas->answer(QStringLiteral("paste:"), [](UserInterfaceItem&) { return false; });   // nothing to paste
        panel->answer(QStringLiteral("selectAll:"));
        window->answer(QStringLiteral("performClose:"));
        controller.answer(QStringLiteral("toggleInspector:"), [this](UserInterfaceItem& item) {
            item.setTitle(inspectorShown ? QStringLiteral("Hide Inspector") : QStringLiteral("Show Inspector"));
            return true;
        });
        document.answer(QStringLiteral("saveDocument:"), [this](UserInterfaceItem&) { return edited; });
        document.answer(QStringLiteral("toggleRuler:"), [this](UserInterfaceItem& item) {
            item.setState(rulerShown ? ControlState::On : ControlState::Off);
            return true;
        });
        window->show();
        canvas->setFocus();
        window->makeKeyAndOrderFront();
    }
};

struct Row {
    const char* command;
    std::string answers;   // "none": nobody
    bool enabled;
    const char* title;     // null: unchanged
    int state;             // -2: shows no state
};

TEST(ActionRouter, CommandsAgainstTheResponders)
{
    NamedResponder delegate("delegate");
    delegate.answer(QStringLiteral("newDocument:"));
    Application::sharedApplication().setDelegate(&delegate);
    DocumentWindow doc;
    ASSERT_EQ(doc.window->focusWidget(), doc.canvas);

    const Row rows[] = {
        {"copy:", "canvas", true, nullptr, -2},
        {"paste:", "canvas", false, nullptr, -2},
        {"selectAll:", "panel", true, nullptr, -2},
        {"performClose:", "window", true, nullptr, -2},
        {"toggleInspector:", "controller", true, "Show Inspector", -2},
        {"saveDocument:", "document", false, nullptr, -2},
        {"toggleRuler:", "document", true, nullptr, 1},
        {"newDocument:", "delegate", true, nullptr, -2},
        {"frobnicate:", "none", false, nullptr, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const QString command = QString::fromLatin1(row.command);
        EXPECT_EQ(nameOf(ActionRouter::shared().targetForAction(command)), row.answers);
        QAction action(QStringLiteral("Item"));
        ActionRouter::setCommand(&action, command);
        EXPECT_EQ(ActionRouter::shared().validateAction(&action), row.enabled);
        EXPECT_EQ(action.isEnabled(), row.enabled);
        EXPECT_EQ(action.text(), row.title ? QString::fromLatin1(row.title) : QStringLiteral("Item"));
        if (row.state == -2) {
            EXPECT_FALSE(action.isCheckable());
        } else {
            EXPECT_TRUE(action.isCheckable());
            EXPECT_EQ(action.isChecked(), row.state == 1);
        }
        performed.clear();
        EXPECT_EQ(ActionRouter::shared().sendAction(command, nullptr, &action), row.answers != "none");
        EXPECT_EQ(performed, row.answers == "none" ? std::vector<std::string>{}
                                                   : std::vector<std::string>{row.answers + " " + row.command});
    }

    // Validation follows the responders' state.
    doc.edited = true;
    doc.inspectorShown = true;
    doc.rulerShown = false;
    QAction save, inspector, ruler;
    ActionRouter::setCommand(&save, QStringLiteral("saveDocument:"));
    ActionRouter::setCommand(&inspector, QStringLiteral("toggleInspector:"));
    ActionRouter::setCommand(&ruler, QStringLiteral("toggleRuler:"));
    EXPECT_TRUE(ActionRouter::shared().validateAction(&save));
    ActionRouter::shared().validateAction(&inspector);
    EXPECT_EQ(inspector.text(), QStringLiteral("Hide Inspector"));
    ActionRouter::shared().validateAction(&ruler);
    EXPECT_FALSE(ruler.isChecked());

    // An explicit target answers only for itself.
    EXPECT_EQ(ActionRouter::shared().targetForAction(QStringLiteral("copy:"), &doc.document), nullptr);
    EXPECT_EQ(nameOf(ActionRouter::shared().targetForAction(QStringLiteral("saveDocument:"), &doc.document)), "document");
    Application::sharedApplication().setDelegate(nullptr);
}

TEST(ActionRouter, APaletteWithTheFocusLeavesTheMainWindowsChainAfterItsOwn)
{
    DocumentWindow doc;
    ASSERT_EQ(Application::sharedApplication().mainWindow(), doc.window);
    NamedWindow palette("palette", Rect(600, 100, 120, 200), TitledWindowMask | UtilityWindowMask, Qt::Tool);
    auto* field = new NamedView("field");
    field->setFocusPolicy(Qt::StrongFocus);
    field->answer(QStringLiteral("copy:"));
    palette.setContentView(field);
    palette.answer(QStringLiteral("paletteOnly:"));
    palette.show();
    field->setFocus();
    palette.makeKeyAndOrderFront();
    ASSERT_EQ(Application::sharedApplication().keyWindow(), &palette);
    ASSERT_EQ(Application::sharedApplication().mainWindow(), doc.window);   // a palette never takes that role

    std::vector<std::string> chain;
    for (Responder* r : ActionRouter::shared().responderChain())
        chain.push_back(nameOf(r));
    EXPECT_EQ(chain, (std::vector<std::string>{"field", "palette", "canvas", "panel", "window", "controller", "document",
                                               "other"}));   // "other": the application
    EXPECT_EQ(nameOf(ActionRouter::shared().targetForAction(QStringLiteral("copy:"))), "field");
    EXPECT_EQ(nameOf(ActionRouter::shared().targetForAction(QStringLiteral("selectAll:"))), "panel");
    EXPECT_EQ(nameOf(ActionRouter::shared().targetForAction(QStringLiteral("saveDocument:"))), "document");
    EXPECT_EQ(nameOf(ActionRouter::shared().targetForAction(QStringLiteral("paletteOnly:"))), "palette");
}

TEST(ActionRouter, MenusBeforeTheyShowToolbarsWhenTheFocusMoves)
{
    DocumentWindow doc;
    auto* other = new NamedView("other field");
    other->setFocusPolicy(Qt::StrongFocus);
    doc.panel->layout()->addWidget(other);
    other->show();

    QMenu menu;
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    QAction* save = menu.addAction(QStringLiteral("Save"));
    ActionRouter::setCommand(copy, QStringLiteral("copy:"));
    ActionRouter::setCommand(save, QStringLiteral("saveDocument:"));
    ActionRouter::shared().watchMenu(&menu);
    emit menu.aboutToShow();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    doc.edited = true;
    emit menu.aboutToShow();
    EXPECT_TRUE(save->isEnabled());

    QToolBar toolbar;
    QAction* tool = toolbar.addAction(QStringLiteral("Copy"));
    ActionRouter::setCommand(tool, QStringLiteral("copy:"));
    ActionRouter::shared().watchToolbar(&toolbar);
    doc.canvas->setFocus();
    ActionRouter::shared().validateWatchedItems();
    EXPECT_TRUE(tool->isEnabled());
    // The focus moves to a field that answers no "copy:": QApplication reports it once
    // the window is active; the router validates on that signal.
    other->setFocus();
    ActionRouter::shared().validateWatchedItems();
    EXPECT_FALSE(tool->isEnabled());

    // A disabled item's trigger (its shortcut) sends nothing.
    performed.clear();
    tool->setEnabled(true);   // as if nobody had validated it since
    tool->trigger();
    EXPECT_TRUE(performed.empty());
    EXPECT_FALSE(tool->isEnabled());
    doc.canvas->setFocus();
    ActionRouter::shared().validateWatchedItems();
    tool->trigger();
    EXPECT_EQ(performed, std::vector<std::string>{"canvas copy:"});
}

}  // namespace

/*
 * Builds two interface forms in code and records what happens to the objects of one of them.
 * registerTestForms hands both builders to the shared registry; loading a form by name then runs
 * its builder, which creates the widgets, lists the top-level ones with the loader and connects
 * outlets and actions to the owner. The counted objects write to one log shared by the whole
 * program, so a test must reset it before counting.
 */
#include <tests/ZVAppKit/Controllers/TestForms.h>

#include <ZVAppKit/Cells/ZVGradientButtonCell.h>
#include <ZVAppKit/Views/ZVGradientView.h>

#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QLabel>

namespace tftest {

FormLog& formLog()
{
    static FormLog log;
    return log;
}

namespace {

// A view or window of the counted form: says when it is told to prepare and when it goes.
template <class Base>
class Counted : public Base, public ZVAppKit::ClosePreparing {
public:
    template <class... Args>
    explicit Counted(std::string name, Args&&... args) : Base(std::forward<Args>(args)...), m_name(std::move(name))
    {
    }
    // Also runs for widgets deleted by their Qt parent, so freeing one top-level object adds its
    // whole counted subtree.
    ~Counted() override { ++formLog().freed; }
    void prepareToClose() override { formLog().prepared.push_back(m_name); }

private:
    std::string m_name;
};

void buildQuestionSheet(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, 320, 110), platform::TitledWindowMask, Qt::Dialog);
    auto* content = new ZVGradientView();
    content->setColor(platform::Color::colorWithCalibratedRed(0.33, 0.42, 0.52));
    auto* question = new QLabel(load.localized(QStringLiteral("Replace the panel's picture?")), content);
    question->setStyleSheet(QStringLiteral("color: white"));
    question->setGeometry(20, 16, 280, 24);
    auto* first = new platform::Button(std::make_unique<ZVGradientButtonCell>(), content);
    first->setTitle(load.localized(QStringLiteral("Keep")));
    first->setTag(1);
    first->setGeometry(120, 66, 88, 24);
    auto* second = new platform::Button(std::make_unique<ZVGradientButtonCell>(), content);
    second->setTitle(load.localized(QStringLiteral("Replace")));
    second->setTag(2);
    second->setGeometry(216, 66, 88, 24);
    window->setContentView(content);
    window->resize(320, 110);

    load.addTopLevelObject(window);
    load.connectOutlet(&ZVModalSheet::_window, window);
    load.connectOutlet(&QuestionSheet::_first, first);
    load.connectOutlet(&QuestionSheet::_second, second);
    // Both buttons send the same action; only their tags tell the answers apart.
    load.connectAction(first, ZVModalSheetDoneAction);
    load.connectAction(second, ZVModalSheetDoneAction);
}

// Two top-level views (the first with descendants three levels deep, one of them a
// plain widget that answers nothing) and a window whose content view would answer.
void buildCountedForm(platform::InterfaceLoader& load)
{
    auto* top = new Counted<QWidget>("top");
    auto* child = new Counted<QWidget>("child", top);
    // It appears in neither the names nor the count, yet a walk must pass through it to reach the
    // grandchild.
    auto* plain = new QWidget(child);
    auto* grandchild = new Counted<QWidget>("grandchild", plain);
    auto* great = new Counted<QWidget>("great-grandchild", grandchild);
    // A sibling of child: a breadth-first walk would name it third, a depth-first one fifth.
    new Counted<QWidget>("second child", top);
    auto* second = new Counted<QWidget>("second top");
    auto* window = new Counted<platform::Window>("window", platform::Rect(0, 0, 100, 100), platform::TitledWindowMask);
    // Not listed as top-level: it goes with its window, the eighth counted object.
    window->setContentView(new Counted<QWidget>("content"));

    load.addTopLevelObject(top);
    load.addTopLevelObject(second);
    load.addTopLevelObject(window);
    load.connectOutlet(&CountedFormOwner::_topView, top);
    load.connectOutlet(&CountedFormOwner::_greatGrandchild, great);
}

}  // namespace

void registerTestForms()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    // Both forms are registered together, so finding the first stands for both and repeated calls
    // do nothing.
    if (!registry.hasInterface(kQuestionSheet)) {
        registry.registerInterface(kQuestionSheet, buildQuestionSheet);
        registry.registerInterface(kCountedForm, buildCountedForm);
    }
}

}  // namespace tftest

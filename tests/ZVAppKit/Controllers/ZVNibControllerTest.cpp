// Interface files and the controllers that own them: every registered form builds for
// its owner and fills the owner's outlets; a controller frees its top-level objects
// exactly once (at close, or when freed without a close); close tells the objects to
// prepare depth first, parents before children, without visiting a window's content.

#include <tests/ZVAppKit/Controllers/TestForms.h>

#include <ZVAppKit/About/ZVAboutController.h>
#include <ZVAppKit/About/ZVAppController.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>
#include <ZVAppKit/Browser/ZVImageCollectionPalette.h>
#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Controllers/ZVModalSheet.h>
#include <ZVAppKit/Controllers/ZVNibController.h>
#include <ZVAppKit/Controllers/ZVProgressIndicatorController.h>
#include <ZVAppKit/Colors/ZVColorPaletteController.h>
#include <ZVAppKit/DateEditor/ZVDateEditorPanelController.h>
#include <ZVAppKit/Find/ZVFindPanel.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>
#include <ZVAppKit/Gradients/GradientComboPalette.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Gradients/ZVGradientsPalette.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>
#include <ZVAppKit/Network/ZVBugReporter.h>
#include <ZVAppKit/Network/ZVMailingListController.h>
#include <ZVAppKit/Network/ZVNewVersionController.h>
#include <ZVAppKit/Warnings/ZVDocumentWarningsController.h>
#include <ZVAppKit/Wells/ZVImagePalette.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tftest;

namespace {

// Gives each test the registered forms and an empty log. The log outlives a test, so without the
// reset the counts of freed objects would add up from one test to the next.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestForms();
        // Assigns over the shared log in place, which clears both the names and the count; the
        // forms stay registered between tests.
        formLog() = FormLog();
    }
};

// A controller whose interface file is the progress form, but of another class: the
// form's outlets belong to the progress controller.
class OtherOwner : public ZVNibController {
public:
    // The load has to start in this class's own constructor: while a base constructor runs, a
    // virtual call does not yet reach the override of nibName below, so the base would not see
    // this name.
    OtherOwner() { loadNib(); }
    QString nibName() const override { return QStringLiteral("ZVProgressIndicatorController"); }
};

// Pairs each form name with a check that builds the form through its real owner, then walks the
// registry and runs the matching check. A failed ASSERT inside a check returns from that lambda
// only, so the loop goes on to the next form and the trace names the one that failed.
TEST_F(ControllerTest, EveryRegisteredFormBuildsAndFillsItsOutlets)
{
    // Each form, built for its owner: the outlets it must fill.
    const std::map<QString, std::function<void()>> forms = {
        {QStringLiteral("ZVProgressIndicatorController"),
         [] {
             auto progress = ZVProgressIndicatorController::progressIndicatorForWindow(nullptr);
             ASSERT_TRUE(progress->window());
             EXPECT_EQ(progress->window(), progress->_progressWindow.data());
             // The link must run both ways: the controller knows its window, and the window leads
             // back to the same controller.
             EXPECT_EQ(progress->window()->windowController(), progress.get());
             EXPECT_TRUE(progress->_progressIndicator);
             EXPECT_TRUE(progress->_timeRemainingField);
             EXPECT_TRUE(progress->_cancelButton);
             // A filled outlet alone could point to a stray widget; being a descendant of the
             // window proves the button was placed in this form's own tree. The checks below use
             // the same test for their forms.
             EXPECT_TRUE(progress->_progressWindow->isAncestorOf(progress->_cancelButton));
         }},
        {QStringLiteral("ZVNewVersion"),
         [] {
             // Called directly, with an empty argument, so that the shared controller exists
             // before the next line asks for it.
             ZVNewVersionController::_showNewVersionControllerOnMainThread({});
             ZVNewVersionController* controller = ZVNewVersionController::sharedNewVersionController();
             ASSERT_TRUE(controller && controller->window());
             EXPECT_EQ(controller->window()->windowController(), controller);
             EXPECT_TRUE(controller->_icon && controller->_summaryField && controller->_bodyText);
             EXPECT_TRUE(controller->_dontTellCheckbox);
             EXPECT_TRUE(controller->window()->isAncestorOf(controller->_dontTellCheckbox));
             QCoreApplication::processEvents();   // the window shows on the next pass
             controller->close();
         }},
        {QStringLiteral("ZVBugReporter"),
         [] {
             // A shared object held by reference: it outlives this check, which therefore does not
             // close it, unlike the controllers built locally here.
             ZVBugReporter& reporter = ZVBugReporter::sharedBugReporter();
             ASSERT_TRUE(reporter.window());
             EXPECT_EQ(reporter.window()->windowController(), &reporter);
             EXPECT_TRUE(reporter._bugReportTextView && reporter._contactNameTextField);
             EXPECT_TRUE(reporter._contactEmailAddressTextField && reporter._sendSystemInfo);
             // ASSERT rather than EXPECT, because the next line dereferences the sheet and would
             // crash on an empty outlet.
             ASSERT_TRUE(reporter._progressSheet && reporter._progressIndicator);
             EXPECT_TRUE(reporter._progressSheet->isAncestorOf(reporter._progressIndicator));
         }},
        {QStringLiteral("ZVMailingList"),
         [] {
             ZVMailingListController& controller = ZVMailingListController::sharedMailingListController();
             ASSERT_TRUE(controller.window());
             EXPECT_EQ(controller.window()->windowController(), &controller);
             EXPECT_TRUE(controller._joinButton && controller._emailField && controller._emailConfirmField);
             EXPECT_TRUE(controller._welcomeField && controller._descriptionField);
         }},
        {QStringLiteral("ZVAbout"),
         [] {
             ZVAboutController about;
             ASSERT_TRUE(about.window());
             EXPECT_EQ(about.window()->windowController(), &about);
             EXPECT_TRUE(about._colorView && about._appNameField && about._copyrightField);
             EXPECT_TRUE(about._versionField && about._iconView);
             EXPECT_TRUE(about._colorView->isAncestorOf(about._versionField));
         }},
        {QStringLiteral("LicenseAgreement"),
         [] {
             ZVAppController app;
             app.showLicenseAgreement();
             ASSERT_TRUE(app._pdfWindow);
             EXPECT_TRUE(app._pdfWindow->isVisible());
             app.agreementAccepted();
             // Clears the preference after the agreement was accepted, so that no value under this
             // key stays in the standard defaults for later tests.
             platform::UserDefaults::standard().removeObject(ZVLicenseAcceptedPreference);
         }},
        {QStringLiteral("ZVGradientPanel"),
         [] {
             ZVGradientPanel* panel = ZVGradientPanel::sharedGradientPanel();
             ASSERT_TRUE(panel);
             EXPECT_TRUE(panel->_colorEditor && panel->_positionEditor && panel->_segmentCtrl);
             EXPECT_TRUE(panel->_reverseButton);
             EXPECT_FALSE(panel->_saveButton);   // removed when the panel is loaded
             EXPECT_EQ(panel->_colorEditor->delegate(), panel);
             EXPECT_TRUE(panel->isAncestorOf(panel->_positionEditor));
         }},
        {QStringLiteral("GradientsPalette"),
         [] {
             // No well is passed: the palette must build its window and grid without one to serve.
             // The other shared palettes are asked for in the same way.
             ZVGradientsPalette& palette = ZVGradientsPalette::sharedGradientsPaletteForGradientWell(nullptr);
             ASSERT_TRUE(palette.window() && palette.gradientsGrid());
             EXPECT_TRUE(palette.window()->isAncestorOf(palette.gradientsGrid()));
             // The grid reports to the palette itself, so the delegate must be this very object
             // and not merely be set.
             EXPECT_EQ(palette.gradientsGrid()->delegate(), &palette);
         }},
        {QStringLiteral("ZVGradientComboPalette"),
         [] {
             GradientComboPalette& palette = GradientComboPalette::sharedGradientsPaletteForGradientWell(nullptr);
             ASSERT_TRUE(palette.window() && palette.gradientsGrid() && palette.colorsGrid());
             EXPECT_TRUE(palette.window()->isAncestorOf(palette.colorsGrid()));
             EXPECT_EQ(palette.colorsGrid()->delegate(), &palette);
         }},
        {QStringLiteral("ZVColorPaletteController"),
         [] {
             ZVColorPaletteController& palette = ZVColorPaletteController::sharedColorPaletteForColorWell(nullptr);
             ASSERT_TRUE(palette.window() && palette.colorGrid());
             EXPECT_TRUE(palette.window()->isAncestorOf(palette.colorGrid()));
             EXPECT_EQ(palette.colorGrid()->delegate(), &palette);
         }},
        {QStringLiteral("ZVInspectorPanel"),
         [] {
             auto panel = std::make_shared<ZVInspectorPanel>();
             // Construction and loading are two steps here; init has to succeed before the window
             // and outlets below can be read.
             ASSERT_TRUE(panel->init());
             EXPECT_EQ(panel->window(), panel->panelWindow.data());
             EXPECT_EQ(panel->window()->windowController(), panel.get());
             ASSERT_TRUE(panel->_tabBar);
             // The tab bar keeps its own pointer to the panel, a second link that the form's
             // loading must have set besides the outlet.
             EXPECT_EQ(panel->_tabBar->_panel, panel.get());
             EXPECT_TRUE(panel->panelWindow->isAncestorOf(panel->_tabBar));
         }},
        {QStringLiteral("ZVDocumentWarningsController"),
         [] {
             ZVDocumentWarningsController controller({});
             ASSERT_TRUE(controller._documentWarningsPanel && controller._documentWarningsTable);
             EXPECT_TRUE(controller._documentWarningsPanel->isAncestorOf(controller._documentWarningsTable));
             EXPECT_FALSE(controller._resolveWarningButton);   // removed when the panel is loaded
             controller.close();
         }},
        {QStringLiteral("ZVImageCollectionPalette"),
         [] {
             ZVImageCollectionPalette palette;
             ASSERT_TRUE(palette.window() && palette.imagesSelector() && palette.collectionsPopUp());
             EXPECT_EQ(palette.window()->windowController(), &palette);
             EXPECT_TRUE(palette.window()->isAncestorOf(palette.imagesSelector()));
             EXPECT_EQ(palette.imagesSelector()->delegate(), &palette);
             // The pop-up has to carry its action as well as fill its outlet, or choosing another
             // collection would send something else.
             EXPECT_EQ(palette.collectionsPopUp()->action(), ZVImageCollectionPaletteCollectionChangedAction);
         }},
        {QStringLiteral("ImagePalette"),
         [] {
             ZVImagePalette& palette = ZVImagePalette::sharedImagePaletteForImageWell(nullptr);
             ASSERT_TRUE(palette.window() && palette.imagesView());
             EXPECT_TRUE(palette.window()->isAncestorOf(palette.imagesView()));
             EXPECT_EQ(palette.imagesView()->delegate(), &palette);
         }},
        {QStringLiteral("ZVFindPanel"),
         [] {
             ZVFindPanel* panel = ZVFindPanel::sharedFindPanel();
             ASSERT_TRUE(panel);
             EXPECT_TRUE(panel->_findTextField && panel->_replaceTextField && panel->_resultsField);
             EXPECT_TRUE(panel->isAncestorOf(panel->_resultsField));
         }},
        {QStringLiteral("ZVDateEditorPanelController"),
         [] {
             ZVDateEditorPanelController& editor = ZVDateEditorPanelController::sharedZVDateEditorPanelController();
             ASSERT_TRUE(editor._window && editor._menu && editor._calendarView);
             EXPECT_TRUE(editor._window->isAncestorOf(editor._calendarView));
             // The menu is not checked as part of the window; what ties it to the editor is its
             // target.
             EXPECT_EQ(editor._menu->target(), &editor);
         }},
        {kQuestionSheet,
         [] {
             QuestionSheet sheet(kQuestionSheet);
             ASSERT_TRUE(sheet._window);
             ASSERT_TRUE(sheet._first && sheet._second);
             EXPECT_EQ(sheet._first->tag(), 1);
             EXPECT_EQ(sheet._second->tag(), 2);
             EXPECT_EQ(sheet._first->action(), ZVModalSheetDoneAction);
             EXPECT_EQ(sheet._first->target(), &sheet);
             // The window is the only top-level object. The buttons are its descendants and go
             // with it, so listing them too would put them up for freeing twice.
             EXPECT_EQ(sheet.topLevelObjects(), std::vector<QObject*>{sheet._window.data()});
             sheet.close();
         }},
        {kCountedForm,
         [] {
             CountedFormOwner owner;
             EXPECT_TRUE(owner._topView);
             EXPECT_TRUE(owner._greatGrandchild);
             // Three objects are listed: the two top views and the window. The nested widgets and
             // the window's content view do not count here.
             EXPECT_EQ(owner.topLevelObjects().size(), 3u);
         }},
    };
    std::map<QString, bool> covered;
    for (const QString& name : platform::InterfaceRegistry::shared().interfaceNames()) {
        SCOPED_TRACE(name.toStdString());
        const auto it = forms.find(name);
        // Stops the whole test, since the iterator could not be dereferenced on the next line. A
        // newly registered form therefore needs an entry in the map above.
        ASSERT_NE(it, forms.end()) << "a registered form without a case here";
        it->second();
    }
    // The loop proves that each registered name has a case; equal sizes prove the reverse. With
    // the 18 cases above, a form dropped from the registry would leave 17 names against 18 and
    // fail here.
    EXPECT_EQ(platform::InterfaceRegistry::shared().interfaceNames().size(), forms.size());
}

TEST_F(ControllerTest, TopLevelObjectsAreFreedOnceAtClose)
{
    {
        CountedFormOwner owner;
        // A guarded pointer turns null when its widget is destroyed, so it can be tested after the
        // close, where a raw pointer would dangle.
        QPointer<QWidget> top = owner._topView;
        owner.close();
        // Five from the first top view (itself, child, grandchild, great-grandchild, second
        // child), one for the second top view, two for the window and its content view. The plain
        // widget is freed too but adds nothing.
        EXPECT_EQ(formLog().freed, 8);   // the three top-level objects and what they hold
        EXPECT_FALSE(top);
        EXPECT_TRUE(owner.isClosed());
        EXPECT_TRUE(owner.topLevelObjects().empty());
        owner.close();   // a second close finds nothing
    }
    EXPECT_EQ(formLog().freed, 8);   // freeing the closed controller frees nothing more
}

TEST_F(ControllerTest, AControllerFreedWithoutCloseFreesItsObjectsOnce)
{
    {
        // The owner goes at the end of this inner block, so the log can be read after its
        // destructor has run.
        CountedFormOwner owner;
    }
    EXPECT_EQ(formLog().freed, 8);
    EXPECT_TRUE(formLog().prepared.empty());   // only close prepares
}

TEST_F(ControllerTest, ObjectsFreedElsewhereAreNotFreedAgain)
{
    CountedFormOwner owner;
    delete owner._topView.data();   // the top view and its five descendants that count
    // Top, child, grandchild, great-grandchild and second child; Qt deletes the descendants
    // together with their parent.
    EXPECT_EQ(formLog().freed, 5);
    // The controller must notice that one of its three objects is gone. It frees the other two,
    // adding the second top view, the window and its content view: 5 + 3 = 8.
    owner.close();
    EXPECT_EQ(formLog().freed, 8);
}

TEST_F(ControllerTest, CloseTellsTheObjectsToPrepareDepthFirst)
{
    CountedFormOwner owner;
    owner.close();
    // The order matters as much as the names: the branch under child is finished before second
    // child is told, and the three top-level objects follow the order in which the form listed
    // them.
    EXPECT_EQ(formLog().prepared,
              (std::vector<std::string>{"top", "child", "grandchild", "great-grandchild", "second child", "second top",
                                        "window"}));   // not the window's content view
}

TEST_F(ControllerTest, NoFileOrAnotherOwnersFileConnectsNothing)
{
    // The base class used directly, with no form named: loading must leave the list empty instead
    // of failing.
    ZVNibController none;
    none.loadNib();
    EXPECT_TRUE(none.topLevelObjects().empty());

    ZVModalSheet missing(QStringLiteral("NoSuchInterface"));
    EXPECT_FALSE(missing._window);
    EXPECT_TRUE(missing.topLevelObjects().empty());
    // Has to return at once: no timer here clicks or closes anything, so a local loop once entered
    // would have nothing in this test to end it.
    EXPECT_EQ(missing.runWithMainWindow(nullptr), 0);   // nothing to run

    OtherOwner other;
    // The form's one top-level object is still built and owned by this controller, which frees it
    // when it goes, even though the outlets name another class.
    EXPECT_EQ(other.topLevelObjects().size(), 1u);   // built, its outlets left alone
}

}  // namespace

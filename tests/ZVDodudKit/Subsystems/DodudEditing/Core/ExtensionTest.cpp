/*
 * Checks the reshape, smooth and sharpen commands of an editor's extension, and the frame and font
 * that a text controller reports. Each reshape case takes an element from a small comic, makes an
 * editor for it, ties an extension to that editor and calls the commands directly. Results are
 * read back from the editor's affordance tags or from the element's own path, so the tests see
 * effects and not calls. The last case leaves extensions aside and compares the text controller
 * with the caption and the page strip.
 */
#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVEditorReshapeExtension.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVTextEditingController.h>

#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Text/Caption.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace editingtest;

namespace {

class ExtensionTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        delegate = std::make_shared<TestToolDelegate>(world.strip);
    }

    // The extension is tied to the editor but not installed on it, so the caller holds it. In a
    // call such as extensionFor(e)->startReshape(nullptr) it dies at the end of the statement, and
    // what it did has to survive in the editor.
    std::shared_ptr<HVEditorReshapeExtension> extensionFor(const std::shared_ptr<HVElementEditor>& editor)
    {
        auto extension = std::make_shared<HVEditorReshapeExtension>();
        extension->initWithOperator(editor);
        return extension;
    }
    // The comic's drawn shape, bent: a straight line is edited by its end points alone.
    std::shared_ptr<Shape> drawnShape() const
    {
        // Takes the first shape in element order that has a user shape, passing over library
        // shapes; the result is null when page 0 has none.
        for (const auto& element : world.page(0)->elements())
            if (auto shape = std::dynamic_pointer_cast<Shape>(element); shape && shape->hasUserShape()) {
                if (shape->path()->isStraightLine()) {
                    // The middle node makes the bend: at x 450 the line between the end points is
                    // at y 730, while the node sits at 680. The comic's own shape is changed, so a
                    // second call in the same test finds it already bent.
                    auto bent = std::make_shared<::Path>();
                    for (const Point p : {Point(400, 700), Point(450, 680), Point(500, 760)})
                        bent->addNode(PathNode::nodeWithPoint(p));
                    shape->replacePath(bent);
                }
                return shape;
            }
        return nullptr;
    }

    // Declared before the delegate, which is built from its strip, and therefore destroyed after
    // it.
    EditingComic world;
    AffordanceRegistryScope registry;
    std::shared_ptr<TestToolDelegate> delegate;
};

TEST_F(ExtensionTest, StartAndEndReshapeInEitherOrder)
{
    auto editor = makeEditor(drawnShape(), delegate);
    auto extension = extensionFor(editor);
    ASSERT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN", "RSHP(off)"}));
    // Ending before anything was started must leave the editor in a state from which a start still
    // switches resize and rotation off and reshape on.
    extension->endReshape(nullptr);
    extension->startReshape(nullptr);
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR(off)", "ROTN(off)", "RSHP"}));
    extension->endReshape(nullptr);
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN", "RSHP(off)"}));

    // Without reshape handles the others still go off; a library shape becomes a path.
    auto stampEditor = makeEditor(world.first<Stamp>(0), delegate);
    extensionFor(stampEditor)->startReshape(nullptr);
    EXPECT_EQ(affordanceTags(*stampEditor), (QStringList{"RSZR(off)", "ROTN(off)"}));
    auto library = world.first<Shape>(0);
    // Without this check the last expectation could hold for a shape that never needed converting.
    ASSERT_FALSE(library->hasUserShape());
    auto libraryEditor = makeEditor(library, delegate);
    extensionFor(libraryEditor)->startReshape(nullptr);
    EXPECT_TRUE(library->hasUserShape());
}

TEST_F(ExtensionTest, SmoothAndSharpenHandTheOutlineBack)
{
    auto shape = drawnShape();
    auto editor = makeEditor(shape, delegate);
    auto extension = extensionFor(editor);
    // Holding the old path keeps its address in use, so the comparison after smoothing cannot be
    // fooled by a new path allocated at the same place.
    const std::shared_ptr<const ::Path> before = shape->path();
    extension->smoothPath(nullptr);
    ASSERT_NE(shape->path(), before);
    for (const auto& node : shape->path()->nodes())
        EXPECT_EQ(node->type(), PathNode::FullCurve);
    // Sharpening starts from nodes just proven to be full curves, so finding corners afterwards
    // shows that the types really changed.
    extension->sharpenPath(nullptr);
    for (const auto& node : shape->path()->nodes())
        EXPECT_EQ(node->type(), PathNode::Corner);
    // An element without an outline of its own is left alone.
    auto stampEditor = makeEditor(world.first<Stamp>(0), delegate);
    // There is nothing to compare here: the call passes by returning normally.
    extensionFor(stampEditor)->smoothPath(nullptr);
}

TEST_F(ExtensionTest, CommandsOfferedByElementKind)
{
    auto letteringEditor = makeEditor(world.first<Lettering>(0), delegate);
    auto shapeEditor = makeEditor(drawnShape(), delegate);
    auto letteringExtension = extensionFor(letteringEditor);
    auto shapeExtension = extensionFor(shapeEditor);
    // The base extension is never tied to an operator and must still answer, refusing each action
    // in the table.
    auto base = std::make_shared<HVOperatorExtension>();
    struct Case {
        const char* action;
        bool lettering;
        bool shape;
    };
    // Reshaping is offered for lettering as well as shapes, smoothing and sharpening for the shape
    // alone, and copy: stands for a command that neither extension takes.
    const Case cases[] = {
        {"smoothPath:", false, true},
        {"sharpenPath:", false, true},
        {"startReshape:", true, true},
        {"endReshape:", true, true},
        {"copy:", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(letteringExtension->canPerformAction(QString::fromLatin1(c.action), nullptr), c.lettering);
        EXPECT_EQ(shapeExtension->canPerformAction(QString::fromLatin1(c.action), nullptr), c.shape);
        EXPECT_FALSE(base->canPerformAction(QString::fromLatin1(c.action), nullptr));
    }
    EXPECT_TRUE(base->menuItems().isEmpty());
}

TEST_F(ExtensionTest, NoInterfaceOfThisProgramGivesAnExtension)
{
    auto editor = makeEditor(drawnShape(), delegate);
    EXPECT_EQ(editor->extension(), nullptr);
    EXPECT_EQ(HVElementEditorFactory::extensionForElementEditor(*editor), nullptr);
}

TEST_F(ExtensionTest, TheTextControllerAnswersTheElementsFrameAndFont)
{
    auto caption = world.first<Caption>(0);
    auto editor = HVElementEditorFactory::editorForElement(caption, delegate);
    auto neutral = std::make_shared<HVElementEditorInterface>();
    // The interface has to know the editor before the controller is made, because the controller
    // is given only the element and the interface and must find the editor from them.
    neutral->initWithOperator(editor);
    editor->setPlatformInterface(neutral);
    auto controller = HVTextEditingController::textEditingControllerForElement(caption, neutral);
    EXPECT_EQ(controller->editor(), editor);
    EXPECT_EQ(controller->frameForTextView(), caption->frame());

    // The out parameter is optional: a null pointer gives the same font as the call below that
    // asks for the fit.
    const Value font = controller->fontForTextViewDoesFit(nullptr);
    EXPECT_FALSE(font.isNil());
    EXPECT_EQ(font, caption->valueForKey(StyleFontFont));
    // Starts false so that a true result can only come from the call.
    bool fits = false;
    EXPECT_EQ(controller->fontForTextViewDoesFit(&fits), font);
    EXPECT_TRUE(fits);
    EXPECT_TRUE(controller->colorForTextView().isNil());

    // Through the test interface the frame lands in the view, by the page's offset.
    auto panel = world.first<ArtPanel>(1);
    auto panelEditor = makeEditor(panel, delegate);
    auto viewController = HVTextEditingController::textEditingControllerForElement(
        panel, std::static_pointer_cast<HVElementEditorInterface>(panelEditor->platformInterface()));
    EXPECT_EQ(viewController->frameForTextView(), world.strip->fromPage(panel->frame(), world.page(1)));
}

}  // namespace

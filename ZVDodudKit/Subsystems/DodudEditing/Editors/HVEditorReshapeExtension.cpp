/*
 * Carries out the outline commands on the element of an editor. Smoothing and sharpening share
 * editPath, which edits a copy of the path, hands it back to the element and asks for a redraw.
 * Starting and ending a reshape switch handle sets that HVElementEditor has already built, found
 * by tag. The link to the editor is weak, so each command fetches it anew and does nothing once it
 * is gone.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVEditorReshapeExtension.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Text/Caption.h>

#include <functional>

namespace {

// The element's outline as a copy to edit, and the way back into the element.
struct EditablePath {
    // Null when the element has no outline to edit; replace is then empty too and must not be
    // called.
    std::shared_ptr<Path> path;
    std::function<void(const std::shared_ptr<Path>&)> replace;
};

// The element's own path stays untouched until replace runs. The lambda holds a shared pointer, so
// the element lives as long as the EditablePath does.
template <class T>
EditablePath editablePathOf(const std::shared_ptr<T>& element)
{
    if (!element->path())
        return {};
    return {platform::copyOf(*element->path()), [element](const std::shared_ptr<Path>& p) { element->replacePath(p); }};
}

// The calls below pass a more exact pointer type, so they pick the template above and do not
// recurse into this overload.
EditablePath editablePathOf(const std::shared_ptr<Element>& element)
{
    if (auto shape = std::dynamic_pointer_cast<Shape>(element))
        return editablePathOf(shape);
    if (auto panel = std::dynamic_pointer_cast<Panel>(element))
        return editablePathOf(panel);
    if (auto caption = std::dynamic_pointer_cast<Caption>(element))
        return editablePathOf(caption);
    if (auto lettering = std::dynamic_pointer_cast<Lettering>(element)) {
        if (!lettering->path())
            return {};
        // Lettering takes the new path by reference instead of by shared pointer, so the template
        // does not fit it.
        return {platform::copyOf(*lettering->path()), [lettering](const std::shared_ptr<Path>& p) { lettering->replacePath(*p); }};
    }
    return {};
}

void editPath(HVElementEditor* editor, void (Path::*edit)())
{
    if (!editor || !editor->element())
        return;
    EditablePath editable = editablePathOf(editor->element());
    if (!editable.path)
        return;
    (editable.path.get()->*edit)();
    editable.replace(editable.path);
    editor->setNeedsDisplay();
}

// Lettering and other kinds are left as they are, and a null element fails each cast and falls
// through.
void makeShapeEditable(const std::shared_ptr<Element>& element)
{
    if (auto shape = std::dynamic_pointer_cast<Shape>(element))
        shape->makeShapeEditable();
    else if (auto panel = std::dynamic_pointer_cast<Panel>(element))
        panel->makeShapeEditable();
    else if (auto caption = std::dynamic_pointer_cast<Caption>(element))
        caption->makeShapeEditable();
}

// A missing handle set is no error: the reshape handles, for one, are built just for some
// elements.
void enableAffordance(HVElementEditor& editor, std::int64_t tag, bool enabled)
{
    if (const std::shared_ptr<HVOperatorAffordance> affordance = editor.affordanceWithTag(tag))
        affordance->setEnabled(enabled);
}

// Keeps the two sets exclusive. HVElementEditor adds the reshape handles disabled, so resize and
// rotation are the starting set.
void setReshaping(HVElementEditor& editor, bool reshaping)
{
    enableAffordance(editor, HVEditorReshapeAffordanceTag, reshaping);
    enableAffordance(editor, HVOperatorResizeAffordanceTag, !reshaping);
    enableAffordance(editor, HVEditorRotationAffordanceTag, !reshaping);
}

}  // namespace

const platform::ClassInfo& HVEditorReshapeExtension::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVEditorReshapeExtension, HVOperatorExtension>("HVEditorReshapeExtension").build();
    return info;
}

std::shared_ptr<HVElementEditor> HVEditorReshapeExtension::editor() const
{
    return std::dynamic_pointer_cast<HVElementEditor>(operator_());
}

void HVEditorReshapeExtension::smoothPath(QObject*)
{
    // The temporary shared pointer lives until the whole statement ends, which keeps the editor
    // alive during the edit.
    editPath(editor().get(), &Path::smooth);
}

void HVEditorReshapeExtension::sharpenPath(QObject*)
{
    editPath(editor().get(), &Path::sharpen);
}

void HVEditorReshapeExtension::startReshape(QObject*)
{
    const std::shared_ptr<HVElementEditor> owner = editor();
    if (!owner)
        return;
    // Asked before and after the switch because disabled handles do not count in the extent: this
    // call covers the old handles, the last one the new.
    owner->setNeedsDisplay();
    // Comes before the handle switch, since a change in hasUserShape() can make the editor rebuild
    // its handles with the reshape set disabled, which would undo the switch.
    makeShapeEditable(owner->element());
    setReshaping(*owner, true);
    owner->setNeedsDisplay();
}

void HVEditorReshapeExtension::endReshape(QObject*)
{
    const std::shared_ptr<HVElementEditor> owner = editor();
    if (!owner)
        return;
    owner->setNeedsDisplay();
    // Swaps the handles back, but a shape made editable by startReshape is not converted back.
    setReshaping(*owner, false);
    owner->setNeedsDisplay();
}

bool HVEditorReshapeExtension::canPerformAction(const QString& action, QObject*)
{
    if (action == u"smoothPath:" || action == u"sharpenPath:") {
        const std::shared_ptr<HVElementEditor> owner = editor();
        // Without an editor or element the answer is yes, and editPath then returns without doing
        // anything.
        return !(owner && owner->element() && owner->element()->isKindOfClass(Lettering::staticClassInfo()));
    }
    return action == u"startReshape:" || action == u"endReshape:";
}

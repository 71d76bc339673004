/*
 * Raises a picture while it is dragged, then on release fits it to the panel it landed in and
 * gives it a new depth or its old one. startMove records the old panel, the old z-order index and
 * whether it really raised the picture; endEditing relies on those three fields, so the two work
 * as a pair around one drag. The fitting is left to _adjustCenterAndSizeWithPanel, which works on
 * the model element directly.
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVImageEditor.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <atomic>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// One floor for every image editor; atomic, so a resize can read it while another thread sets it.
std::atomic<float> minimumResolution{0};

}  // namespace

const platform::ClassInfo& HVImageEditor::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVImageEditor, HVElementEditor>("HVImageEditor").build();
    return info;
}

float HVImageEditor::minimumDPI()
{
    return minimumResolution.load();
}

void HVImageEditor::setMinimumDPI(float dpi)
{
    minimumResolution.store(dpi);
}

std::shared_ptr<Image> HVImageEditor::imageElement() const
{
    return std::dynamic_pointer_cast<Image>(element());
}

bool HVImageEditor::maintainAspectRatio() const
{
    const std::shared_ptr<Image> image = imageElement();
    return image && image->maintainAspectRatio();
}

void HVImageEditor::updateAffordancesForUnlockedElement()
{
    HVElementEditor::updateAffordancesForUnlockedElement();
    addAffordance(imageParameterAffordance());
}

bool HVImageEditor::startMove(Point point)
{
    const bool answer = HVElementEditor::startMove(point);
    // Cleared before the early return below: without a page no index is recorded, and endEditing
    // must not then move the picture to a stale one.
    _didChangeElementZOrder = false;
    const std::shared_ptr<Image> image = imageElement();
    const std::shared_ptr<Page> onPage = image ? image->page() : nullptr;
    if (!onPage)
        return answer;
    _previousZIndex = onPage->zOrderIndexOfElement(*image);
    _previousPanel = image->panel();
    const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate();
    // With no delegate the picture is raised. One that is already frontmost is not moved and
    // leaves the flag false, so endEditing has no order to restore.
    const bool keepTopmost = !d || d->elementEditorShouldKeepImageTopmostDuringDrag(*this);
    if (keepTopmost && _previousZIndex != onPage->frontmostZOrderIndex()) {
        onPage->moveElement(image, onPage->frontmostZOrderIndex());
        _didChangeElementZOrder = true;
    }
    return answer;
}

void HVImageEditor::resizeToSize(Size size, bool withSubElements)
{
    const std::shared_ptr<Image> image = imageElement();
    // A refusal drops the whole request, sub-elements included. An element that is not an image
    // skips the test and goes to the base.
    if (image && image->isLessThanDPI(double(minimumDPI()), size))
        return;
    HVElementEditor::resizeToSize(size, withSubElements);
}

void HVImageEditor::endEditing()
{
    const std::shared_ptr<Image> image = imageElement();
    const std::shared_ptr<Page> onPage = image ? image->page() : nullptr;
    if (image && onPage) {
        std::shared_ptr<Panel> s = image->panel();
        const std::shared_ptr<Panel> previous = _previousPanel.lock();
        const Element::ElementList clipped = s ? onPage->imagesClippedByPanel(s) : Element::ElementList();
        // Kept apart from clipped, which is not updated when a picture is removed below: count
        // decides whether the new picture may shrink, clipped.size() how its depth is found.
        std::size_t count = clipped.size();

        // The state is read before the base's endEditing runs at the end. A drop into the same
        // panel, or outside any panel, needs no fitting.
        if (s && state() == HVElementEditorStateMoving && s != previous) {
            if (count < 2) {
                _adjustCenterAndSizeWithPanel(s, false);
            } else {
                bool cancel = false;
                const std::shared_ptr<HVElementEditorDelegate> d = editorDelegate();
                // With no delegate, replace and cancel both stay false and the pictures share the
                // panel.
                const bool replace = d && d->elementEditorShouldReplaceExistingImageInPanel(*this, s, &cancel, true);
                if (cancel) {
                    // Clearing s as well sends the z-order step below to the branch that restores
                    // the index from before the drag.
                    image->setPanel(nullptr);
                    s = nullptr;
                } else {
                    if (replace) {
                        // The picture that was there, never the one just dropped.
                        for (const auto& other : clipped) {
                            if (other == image)
                                continue;
                            if (const std::shared_ptr<Dodud> comic = onPage->dodud())
                                comic->removeElement(other, onPage);
                            else
                                onPage->deleteElement(other);
                            --count;
                            break;
                        }
                    }
                    // With two clipped pictures, a replacement brings count to 1 and the new one
                    // may fill the panel; without it count stays 2 and the new one is fitted
                    // smaller.
                    _adjustCenterAndSizeWithPanel(s, count > 1);
                }
            }
        }

        if (_didChangeElementZOrder) {
            if (s && s != previous) {
                std::uint64_t index = 0;
                if (clipped.size() < 2) {
                    const std::uint64_t panelIndex = onPage->zOrderIndexOfElement(*s);
                    // A panel at index 4 gives 5, directly above it; a panel not found in the
                    // page's order sends the picture to the front.
                    index = panelIndex == Page::NotFound ? onPage->frontmostZOrderIndex() : panelIndex + 1;
                } else {
                    for (const auto& other : clipped) {
                        const std::uint64_t i = onPage->zOrderIndexOfElement(*other);
                        if (i != Page::NotFound && i > index)
                            index = i + 1;
                    }
                }
                onPage->moveElement(image, index);
            } else {
                onPage->moveElement(image, _previousZIndex);
            }
        }
    }
    _didChangeElementZOrder = false;
    HVElementEditor::endEditing();
}

void HVImageEditor::_adjustCenterAndSizeWithPanel(const std::shared_ptr<Panel>& panel, bool canShrink)
{
    const std::shared_ptr<Image> image = imageElement();
    if (!image || !panel)
        return;
    Rect target = panel->frame();
    // The inset applies to both sides: a panel of 100 by 50 loses 20 and 10 at each edge, leaving
    // a target of 60 by 30 around the same centre.
    if (canShrink)
        target = target.insetBy(target.size.width * 0.2, target.size.height * 0.2);
    Rect fitted(image->frame().origin, image->size());
    if (ZVAreaOfRect(fitted) > ZVAreaOfRect(target) || !image->alreadyAutoSized())
        fitted = ZVFitRectInRect(fitted, target, true);
    if (!canShrink && image->alreadyAutoSized())
        return;
    image->moveToPoint(ZVCenterOfRect(fitted));
    // Called on the element, not on this editor, so the minimum-resolution test in resizeToSize
    // above is not applied to the automatic fit.
    image->resizeToSize(fitted.size);
    image->setAlreadyAutoSized(true);
}

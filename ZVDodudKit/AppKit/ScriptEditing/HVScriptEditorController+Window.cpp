/*
 * Joins the script controller to its view, rulers and alerts. The set-up runs from the inside out:
 * text storage, layout manager, document view, rulers, and last the delegate and the link that let
 * view and controller talk to each other. Loading text goes to the controller first, and only a
 * refusal brings up a sheet.
 */
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorController+Window.h>

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorVerticalRuler.h>
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptRulerView.h>
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptView.h>
#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptEditorController.h>

#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <Platform/Text/TextContainer.h>
#include <Platform/UI/Panels/AlertSheet.h>
#include <Platform/UI/Scrolling/ScrollView.h>

namespace ZVDodudKit {

// The controller must already be owned by a shared_ptr, because shared_from_this is called on it.
void awakeScriptEditorFromNib(HVScriptEditorController& controller, HVScriptView& view, platform::ScrollView& scrollView)
{
    // The view lays out the controller's storage with a layout manager that justifies
    // vertically, as the thumbnail and printing lay it out.
    view.setScriptTextStorage(controller.textStorage());
    auto layoutManager = std::make_shared<ZVVerticalLayoutManager>();
    view.replaceLayoutManager(layoutManager);
    auto self = std::static_pointer_cast<HVScriptEditorController>(controller.shared_from_this());
    // This pointer shares ownership with self but points at the controller's delegate base, so
    // whoever holds it also holds the controller.
    layoutManager->setDelegate(std::shared_ptr<platform::LayoutManagerDelegate>(self, &controller));

    // The document view must be in place before the stanza ruler wakes, since awakeFromNib takes
    // its client from it.
    if (scrollView.documentView() != &view)
        scrollView.setDocumentView(&view);
    scrollView.setHasHorizontalRuler(true);
    scrollView.setHasVerticalRuler(true);
    auto* stanzas = new HVScriptEditorVerticalRuler(&scrollView, controller.scriptParser());
    scrollView.setVerticalRulerView(stanzas);
    stanzas->awakeFromNib();
    auto* tabs = new HVScriptRulerView(&scrollView, platform::RulerOrientation::Horizontal);
    tabs->setClientView(&view);
    scrollView.setHorizontalRulerView(tabs);
    // The tab ruler's zero is the container's origin plus the line padding: an origin of 10 and a
    // padding of 5 put it at 15. Without the padding the tab marks would sit to the left of the
    // text.
    scrollView.setRulersVisible(true);
    // Measured from where the lines start, as tab stops are; the view is at scale 1.
    tabs->setOriginOffset(view.textContainerOrigin().x + view.textContainer().lineFragmentPadding());
    tabs->invalidateHashMarks();

    view.setEditable(true);
    view.setScriptDelegate(&controller);
    controller.setTextView(view.scriptEditorViewLink());
}

std::shared_ptr<ZVImage> scriptThumbnailForView(const HVScriptEditorController& controller, const HVScriptView& view)
{
    return controller.thumbnail(view.backingScaleFactor());
}

std::shared_ptr<platform::AlertSheet> showScriptLoadingAlert(const platform::Error& error, HVScriptView& view)
{
    const QString button = error.userInfo().value(HVScriptEditorAlertButtonKey).toString();
    auto alert = platform::AlertSheet::alertWithMessage(error.localizedDescription(), error.localizedFailureReason(), button);
    // The handler is empty because the sheet only informs; no answer changes the script.
    alert->beginSheetModalForWindow(view.window(), [](int) {});
    return alert;
}

std::shared_ptr<platform::AlertSheet> setScriptAsTextData(HVScriptEditorController& controller, HVScriptView& view,
                                                          const QByteArray& data)
{
    platform::Error error;
    // Null means that the text was loaded, and a returned alert means that it was refused.
    if (controller.setScriptAsTextData(data, &error))
        return nullptr;
    return showScriptLoadingAlert(error, view);
}

}  // namespace ZVDodudKit

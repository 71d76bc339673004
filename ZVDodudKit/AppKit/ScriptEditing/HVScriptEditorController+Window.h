#pragma once

// The script editor controller's window half: what it does once the document window's
// views exist. The set-up gives the script view the controller's storage and a
// vertically justifying layout manager, puts the tab-stop ruler above and the stanza
// ruler beside it, and makes the controller the view's delegate (and its layout
// manager's, so the stanza ruler follows every finished layout). The thumbnail is drawn
// at the view's backing scale; text that cannot be read shows the controller's error as
// an alert sheet on the view's window.
//
// Main thread only.

#include <Platform/Core/Error.h>

#include <QByteArray>

#include <memory>

class HVScriptEditorController;
class HVScriptView;
class ZVImage;

namespace platform {
class AlertSheet;
class ScrollView;
}

namespace ZVDodudKit {

// The set-up of a controller with its view inside `scrollView` (the view becomes its
// document view when it is not yet).
void awakeScriptEditorFromNib(HVScriptEditorController& controller, HVScriptView& view, platform::ScrollView& scrollView);

// The first page's thumbnail in the view's backing pixels (1024 x 1024 at ratio 2).
std::shared_ptr<ZVImage> scriptThumbnailForView(const HVScriptEditorController& controller, const HVScriptView& view);

// Loads plain text; when it cannot be read, the error's title, message and button in
// an alert sheet on the view's window (the script stays as it was). The alert is
// answered through the sheet; it is returned for tests (null after a load).
std::shared_ptr<platform::AlertSheet> setScriptAsTextData(HVScriptEditorController& controller, HVScriptView& view,
                                                          const QByteArray& data);
// The alert of a loading error, opened on the view's window.
std::shared_ptr<platform::AlertSheet> showScriptLoadingAlert(const platform::Error& error, HVScriptView& view);

}  // namespace ZVDodudKit

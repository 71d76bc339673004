#pragma once

// What the date editor tells the one who opened it (a date token's text view).

class ZVDateEditorPanelController;

class ZVDateEditorPanelDelegate {
public:
    virtual ~ZVDateEditorPanelDelegate() = default;
    // The panel lost key status and is fading out.
    virtual void dateEditorPanelDidClose(ZVDateEditorPanelController* panel) = 0;
    // The date, the style pair or the update-on-open flag changed; read them from the panel.
    virtual void dateFormatDidChangeForDateEditor(ZVDateEditorPanelController* panel) = 0;
};

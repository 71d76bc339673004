#pragma once

// The stanza ruler beside the script: 32 points wide, no room for markers, opaque. It
// draws a separator beside every page heading and the icon of every other stanza over
// the stanza's height; a press beside a stanza selects it and a drag takes it out as a
// script fragment (the script view runs that gesture). It redraws when its parser's
// markup changes (HVScriptMarkupDidChangeNotification, which nothing posts today).
//
// Main thread only.

#include <Platform/UI/Rulers/RulerView.h>

#include <QString>

#include <memory>

class HVScriptMetaDataParser;
class HVScriptView;

inline const QString HVScriptMarkupDidChangeNotification = QStringLiteral("HVScriptMarkupDidChangeNotification");

class HVScriptEditorVerticalRuler : public platform::RulerView {
public:
    static constexpr double Thickness = 32;

    HVScriptEditorVerticalRuler(platform::ScrollView* scrollView, std::shared_ptr<HVScriptMetaDataParser> parser);
    ~HVScriptEditorVerticalRuler() override;

    // The client is the scroll view's document view (the script view).
    void awakeFromNib();
    double requiredThickness() const override { return Thickness; }
    bool isOpaque() const override { return true; }
    void drawHashMarksAndLabelsInRect(const platform::Rect& rect) override;
    // Drags out of the ruler copy.
    Qt::DropActions draggingSourceOperationMask() const { return Qt::CopyAction; }

    static QString category();

private:
    HVScriptView* scriptView() const;

    // The observer of the markup notification (the centre wants a runtime object).
    std::shared_ptr<platform::Object> _observer;
    std::weak_ptr<HVScriptMetaDataParser> _parser;
};

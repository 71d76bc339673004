#pragma once

// The editor of picture elements. A move raises the picture to the front of its page
// for the length of the drag (unless the delegate says otherwise); at its end the picture
// settles: dropped into a new panel it is fitted to it (asking the delegate first when
// the panel already holds a picture) and placed just above the panel or its pictures,
// otherwise it returns to its place in the page's order.

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <memory>

class Image;
class Panel;

class HVImageEditor : public HVElementEditor {
public:
    HVImageEditor() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The resolution below which a resize is refused, in dots per inch; 0 at start.
    static float minimumDPI();
    static void setMinimumDPI(float dpi);

    std::shared_ptr<Image> imageElement() const;
    bool maintainAspectRatio() const override;
    // The base handles, then the picture's parameter handles (no tag).
    void updateAffordancesForUnlockedElement() override;
    // Notes the panel and z-order index, then raises the picture to the front.
    bool startMove(platform::Point point) override;
    // Refused when the picture would fall below the minimum resolution.
    void resizeToSize(platform::Size size, bool withSubElements) override;
    using HVElementEditor::resizeToSize;
    // Settles a moved picture, then the base's.
    void endEditing() override;
    // Fits the picture into the panel: covering it (or its middle 60 % when it may
    // shrink), aspect kept, centred; a picture fitted before and not allowed to shrink
    // is left as it is unless it is larger than the panel.
    void _adjustCenterAndSizeWithPanel(const std::shared_ptr<Panel>& panel, bool canShrink);

private:
    std::weak_ptr<Panel> _previousPanel;
    std::uint64_t _previousZIndex = 0;
    bool _didChangeElementZOrder = false;
};

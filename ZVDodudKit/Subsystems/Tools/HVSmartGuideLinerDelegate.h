#pragma once

// Told of every area a guide was shown or hidden in, so that it is redrawn. The rect is
// in page coordinates; the comic view converts it to its own and marks it for display.

#include <Platform/Core/Geometry.h>

class HVSmartGuideLiner;

class HVSmartGuideLinerDelegate {
public:
    virtual ~HVSmartGuideLinerDelegate() = default;

    virtual void smartGuideLinerDidDirtyRect(HVSmartGuideLiner& liner, platform::Rect rect) = 0;
};

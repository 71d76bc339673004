#pragma once

// A rectangle placed on an art page (a page with artwork of its own), found again by its
// tag. The page keeps its guides in a list; nothing in the application draws or edits
// them, but they are stored, read and copied with the page. The angle and the lock are
// stored only: containsPoint asks the unturned frame.
//
// The accessors are safe from any thread: each value is read and written whole under the
// guide's lock (a point or size never comes back half old, half new).

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>

class ArtGuide : public platform::Object {
public:
    ArtGuide() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // "center", "size", "angle", "tag", "locked"; each key is read only when present, so a
    // decoded guide is zero where the document says nothing.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // A new guide of the same class given the five values through the setters.
    std::shared_ptr<platform::Object> copy() const override;

    // The rect of the size centred on the centre.
    platform::Rect frame() const;
    // The point lies in the frame (the angle is not taken into account).
    bool containsPoint(platform::Point point) const;

    platform::Point center() const;
    void setCenter(platform::Point center);
    platform::Size size() const;
    void setSize(platform::Size size);
    float angle() const;
    void setAngle(float angle);
    std::int32_t tag() const;
    void setTag(std::int32_t tag);
    bool locked() const;
    void setLocked(bool locked);

    // "center", "size", "angle", "tag", "locked".
    static QStringList undoableProperties();

protected:
    // The five values of this guide given to the other one.
    void copyGuideValuesTo(ArtGuide& guide) const;

private:
    mutable std::mutex _lock;
    platform::Point _center;
    platform::Size _size;
    float _angle = 0;
    std::int32_t _tag = 0;
    bool _locked = false;
};

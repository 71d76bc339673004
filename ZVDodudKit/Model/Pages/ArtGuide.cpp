/*
 * Holds the five values of a guide and lets them be read, changed, coded and copied under one
 * mutex. The setters change their field inside changeValueForKey, and encoding and copying go
 * through the accessors, while decoding writes the fields directly. The frame is never stored but
 * worked out from centre and size at each call.
 */
#include <ZVDodudKit/Model/Pages/ArtGuide.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>

#include <Platform/Core/Coder.h>

using platform::Point;
using platform::Size;

namespace {

constexpr char16_t CenterKey[] = u"center";
constexpr char16_t SizeKey[] = u"size";
constexpr char16_t AngleKey[] = u"angle";
constexpr char16_t TagKey[] = u"tag";
constexpr char16_t LockedKey[] = u"locked";

}  // namespace

const platform::ClassInfo& ArtGuide::staticClassInfo()
{
    // The frame has no setter; naming centre and size as its dependent keys makes a change of
    // either count as a change of the frame.
    static const platform::ClassInfo info = platform::ClassBuilder<ArtGuide, platform::Object>("ArtGuide")
        .property("center", &ArtGuide::center, &ArtGuide::setCenter)
        .property("size", &ArtGuide::size, &ArtGuide::setSize)
        .property("angle", &ArtGuide::angle, &ArtGuide::setAngle)
        .property("tag", &ArtGuide::tag, &ArtGuide::setTag)
        .property("locked", &ArtGuide::locked, &ArtGuide::setLocked)
        .property("frame", &ArtGuide::frame)
        .dependentKeys("frame", {"center", "size"})
        .build();
    return info;
}

void ArtGuide::encodeWithCoder(platform::Coder& coder) const
{
    ZVGraphicsKit::encodeZVPoint(coder, center(), CenterKey);
    ZVGraphicsKit::encodeZVSize(coder, size(), SizeKey);
    coder.encodeFloat(angle(), AngleKey);
    coder.encodeInt32(tag(), TagKey);
    coder.encodeBool(locked(), LockedKey);
}

bool ArtGuide::initWithCoder(platform::Coder& coder)
{
    // The mutex is not recursive, so the fields are assigned directly: a setter would lock it a
    // second time. An absent key leaves its field as it was.
    std::lock_guard guard(_lock);
    if (coder.containsValueForKey(CenterKey))
        _center = ZVGraphicsKit::decodeZVPointForKey(coder, CenterKey);
    if (coder.containsValueForKey(SizeKey))
        _size = ZVGraphicsKit::decodeZVSizeForKey(coder, SizeKey);
    if (coder.containsValueForKey(AngleKey))
        _angle = coder.decodeFloatForKey(AngleKey);
    if (coder.containsValueForKey(TagKey))
        _tag = coder.decodeInt32ForKey(TagKey);
    if (coder.containsValueForKey(LockedKey))
        _locked = coder.decodeBoolForKey(LockedKey);
    return true;
}

std::shared_ptr<platform::Object> ArtGuide::copy() const
{
    // A derived guide that kept this method would be copied as a plain ArtGuide.
    auto guide = std::make_shared<ArtGuide>();
    copyGuideValuesTo(*guide);
    return guide;
}

void ArtGuide::copyGuideValuesTo(ArtGuide& guide) const
{
    // Each getter has released this guide's lock before the setter takes the other's, so the two
    // are never held together.
    guide.setCenter(center());
    guide.setSize(size());
    guide.setAngle(angle());
    guide.setTag(tag());
    guide.setLocked(locked());
}

platform::Rect ArtGuide::frame() const
{
    // Both fields are read under one lock, so no setter can come in between. Centre (50, 40) and
    // size 20 × 10 give the origin (40, 35).
    std::lock_guard guard(_lock);
    return ZVMakeRectFromCenterAndSize(_center, _size);
}

bool ArtGuide::containsPoint(Point point) const
{
    return frame().contains(point);
}

Point ArtGuide::center() const
{
    std::lock_guard guard(_lock);
    return _center;
}

void ArtGuide::setCenter(Point center)
{
    // The lock is taken inside the change only; an observer calling center() while it was held
    // would block on its own thread.
    changeValueForKey(u"center", [&] {
        std::lock_guard guard(_lock);
        _center = center;
    });
}

Size ArtGuide::size() const
{
    std::lock_guard guard(_lock);
    return _size;
}

void ArtGuide::setSize(Size size)
{
    changeValueForKey(u"size", [&] {
        std::lock_guard guard(_lock);
        _size = size;
    });
}

float ArtGuide::angle() const
{
    std::lock_guard guard(_lock);
    return _angle;
}

void ArtGuide::setAngle(float angle)
{
    changeValueForKey(u"angle", [&] {
        std::lock_guard guard(_lock);
        _angle = angle;
    });
}

std::int32_t ArtGuide::tag() const
{
    std::lock_guard guard(_lock);
    return _tag;
}

void ArtGuide::setTag(std::int32_t tag)
{
    changeValueForKey(u"tag", [&] {
        std::lock_guard guard(_lock);
        _tag = tag;
    });
}

bool ArtGuide::locked() const
{
    std::lock_guard guard(_lock);
    return _locked;
}

void ArtGuide::setLocked(bool locked)
{
    changeValueForKey(u"locked", [&] {
        std::lock_guard guard(_lock);
        _locked = locked;
    });
}

QStringList ArtGuide::undoableProperties()
{
    // The frame is left out because it follows from centre and size.
    return {QStringLiteral("center"), QStringLiteral("size"), QStringLiteral("angle"), QStringLiteral("tag"),
            QStringLiteral("locked")};
}

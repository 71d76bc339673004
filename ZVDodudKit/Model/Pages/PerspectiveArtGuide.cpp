/*
 * Holds the values of a perspective guide and makes them observable, undoable, codable and
 * copyable. Each setter writes its field inside changeValueForKey, under the same key that coding
 * uses. The property names in the class info and in undoableProperties repeat those keys, so a new
 * value has to be added in all these places and in copy. Decoding writes the fields directly,
 * while reset and copy go through the setters.
 */
#include <ZVDodudKit/Model/Pages/PerspectiveArtGuide.h>

#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>

#include <Platform/Core/Coder.h>

namespace {

// These strings are stored in documents. If one is renamed, decoding finds no value under the new
// key and skips it without an error.
constexpr char16_t XRotKey[] = u"xRot";
constexpr char16_t YRotKey[] = u"yRot";
constexpr char16_t ZRotKey[] = u"zRot";
constexpr char16_t OffsetKey[] = u"offset";
constexpr char16_t FovKey[] = u"fov";
constexpr char16_t TypeKey[] = u"type";

// Matches the initial value of _fov in the class, so that reset returns to the field of view of a
// new guide; change both together.
constexpr float StartingFieldOfView = 53;

}  // namespace

const platform::ClassInfo& PerspectiveArtGuide::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<PerspectiveArtGuide, ArtGuide>("PerspectiveArtGuide")
        .property("xRot", &PerspectiveArtGuide::xRot, &PerspectiveArtGuide::setXRot)
        .property("yRot", &PerspectiveArtGuide::yRot, &PerspectiveArtGuide::setYRot)
        .property("zRot", &PerspectiveArtGuide::zRot, &PerspectiveArtGuide::setZRot)
        .property("offset", &PerspectiveArtGuide::offset, &PerspectiveArtGuide::setOffset)
        .property("fov", &PerspectiveArtGuide::fov, &PerspectiveArtGuide::setFov)
        .property("type", &PerspectiveArtGuide::type, &PerspectiveArtGuide::setType)
        .build();
    return info;
}

void PerspectiveArtGuide::encodeWithCoder(platform::Coder& coder) const
{
    ArtGuide::encodeWithCoder(coder);
    coder.encodeFloat(_xRot, XRotKey);
    coder.encodeFloat(_yRot, YRotKey);
    coder.encodeFloat(_zRot, ZRotKey);
    ZVGraphicsKit::encodeZVPoint(coder, _offset, OffsetKey);
    coder.encodeFloat(_fov, FovKey);
    coder.encodeInt32(_type, TypeKey);
}

bool PerspectiveArtGuide::initWithCoder(platform::Coder& coder)
{
    // If the base fails, decoding stops before any of this class's fields is touched.
    if (!ArtGuide::initWithCoder(coder))
        return false;
    // Documents have always been read into a zeroed guide: a missing field of view is 0.
    _fov = 0;
    // Each key is tested first, so an absent one leaves its field alone; in a newly made guide
    // that means 0.
    if (coder.containsValueForKey(XRotKey))
        _xRot = coder.decodeFloatForKey(XRotKey);
    if (coder.containsValueForKey(YRotKey))
        _yRot = coder.decodeFloatForKey(YRotKey);
    if (coder.containsValueForKey(ZRotKey))
        _zRot = coder.decodeFloatForKey(ZRotKey);
    if (coder.containsValueForKey(OffsetKey))
        _offset = ZVGraphicsKit::decodeZVPointForKey(coder, OffsetKey);
    if (coder.containsValueForKey(FovKey))
        _fov = coder.decodeFloatForKey(FovKey);
    if (coder.containsValueForKey(TypeKey))
        _type = coder.decodeInt32ForKey(TypeKey);
    return true;
}

std::shared_ptr<platform::Object> PerspectiveArtGuide::copy() const
{
    auto guide = std::make_shared<PerspectiveArtGuide>();
    copyGuideValuesTo(*guide);
    guide->setXRot(_xRot);
    guide->setYRot(_yRot);
    guide->setZRot(_zRot);
    guide->setOffset(_offset);
    guide->setFov(_fov);
    // setType does not call reset, so the rotations copied above survive it.
    guide->setType(_type);
    return guide;
}

// Keeps the type and derives the rotations from it. The values are cleared first, so nothing of an
// earlier kind remains: a type 3 guide with xRot 10 and zRot 20 ends at -45, 45 and 0.
void PerspectiveArtGuide::reset()
{
    setFov(StartingFieldOfView);
    setOffset(platform::Point(0, 0));
    setXRot(0);
    setYRot(0);
    setZRot(0);
    switch (_type) {
    case 1:
        setYRot(45);
        break;
    case 2:
        setXRot(45);
        setYRot(45);
        break;
    case 3:
        setXRot(-45);
        setYRot(45);
        break;
    // Type 0 and unknown types stay without rotation.
    default:
        break;
    }
}

void PerspectiveArtGuide::setXRot(float degrees)
{
    changeValueForKey(XRotKey, [&] { _xRot = degrees; });
}

void PerspectiveArtGuide::setYRot(float degrees)
{
    changeValueForKey(YRotKey, [&] { _yRot = degrees; });
}

void PerspectiveArtGuide::setZRot(float degrees)
{
    changeValueForKey(ZRotKey, [&] { _zRot = degrees; });
}

void PerspectiveArtGuide::setOffset(platform::Point offset)
{
    changeValueForKey(OffsetKey, [&] { _offset = offset; });
}

void PerspectiveArtGuide::setFov(float degrees)
{
    changeValueForKey(FovKey, [&] { _fov = degrees; });
}

void PerspectiveArtGuide::setType(std::int32_t type)
{
    // Changes only the number; the rotations stay as they are until reset is called.
    changeValueForKey(TypeKey, [&] { _type = type; });
}

QStringList PerspectiveArtGuide::undoableProperties()
{
    QStringList keys = {QStringLiteral("xRot"), QStringLiteral("yRot"), QStringLiteral("zRot"),
                        QStringLiteral("offset"), QStringLiteral("fov"),  QStringLiteral("type")};
    // The base's list is static and hidden by this one, so it has to be appended explicitly.
    keys << ArtGuide::undoableProperties();
    return keys;
}

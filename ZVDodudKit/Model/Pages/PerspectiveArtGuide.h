#pragma once

// An art guide that stands for a perspective grid: three rotations, an offset, a field of
// view and the kind of grid (0 to 3), which reset turns into the kind's starting
// rotations. Its own accessors are plain (not locked), as the guide's owner edits it from
// one thread.

#include <ZVDodudKit/Model/Pages/ArtGuide.h>

class PerspectiveArtGuide : public ArtGuide {
public:
    // A new guide: field of view 53, every other value 0.
    PerspectiveArtGuide() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The guide's keys, then "xRot", "yRot", "zRot", "offset", "fov", "type". Decoding
    // starts from zero, not from a new guide: a document without "fov" gives 0.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // A new guide given the five guide values and then the six of its own.
    std::shared_ptr<platform::Object> copy() const override;

    // Field of view 53, offset (0, 0), no rotation; then type 1 turns 45 degrees about y,
    // type 2 45 about x and y, type 3 -45 about x and 45 about y.
    void reset();

    float xRot() const { return _xRot; }
    void setXRot(float degrees);
    float yRot() const { return _yRot; }
    void setYRot(float degrees);
    float zRot() const { return _zRot; }
    void setZRot(float degrees);
    platform::Point offset() const { return _offset; }
    void setOffset(platform::Point offset);
    float fov() const { return _fov; }
    void setFov(float degrees);
    std::int32_t type() const { return _type; }
    void setType(std::int32_t type);

    // "xRot", "yRot", "zRot", "offset", "fov", "type", then the guide's.
    static QStringList undoableProperties();

private:
    float _xRot = 0;
    float _yRot = 0;
    float _zRot = 0;
    platform::Point _offset;
    float _fov = 53;
    std::int32_t _type = 0;
};

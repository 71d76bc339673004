#pragma once

// A passive read-out of an operator (the size or angle text shown while dragging), and
// the base of its interactive handle sets (HVOperatorAffordance). It refers to its
// operator weakly; whoever makes it registers that link with ZVReferrerCenter under
// "operator", so the property reads nil once the operator is gone.
//
// Made in two steps, as every referrer is: std::make_shared (or the class record's
// createInstance), then initWithOperator. A disabled decoration or affordance is
// neither drawn, nor hit, nor counted in its operator's extent. Coordinates are the
// operator's page coordinates.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class HVOperator;

class HVOperatorDecoration : public platform::Object {
public:
    HVOperatorDecoration() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Stores the operator; enabled, type and tag 0, location (0, 0).
    virtual void initWithOperator(const std::shared_ptr<HVOperator>& anOperator);

    // The area it draws in (page coordinates); the zero rect here.
    virtual platform::Rect extent() const;
    virtual void draw() {}

    // "operator" is a C++ keyword: the accessor has a trailing underscore, the
    // key-value coding key is "operator".
    std::shared_ptr<HVOperator> operator_() const { return _operator.lock(); }
    void setOperator(const std::shared_ptr<HVOperator>& anOperator);
    std::int64_t tag() const { return _tag; }
    void setTag(std::int64_t tag);
    // Handed to the platform's bestLocationForDecorationType when the operator places
    // its read-outs.
    std::int64_t type() const { return _type; }
    void setType(std::int64_t type);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    platform::Point location() const;
    void setLocation(platform::Point location);

    // "<description> tag: <tag> type: <type> location: {x, y} extent: {{x, y}, {w, h}}"
    QString description() const override;

private:
    std::weak_ptr<HVOperator> _operator;
    bool _enabled = true;
    std::int64_t _type = 0;
    std::int64_t _tag = 0;
    mutable std::mutex _locationLock;
    platform::Point _location;
};

#pragma once

// Where one closed subpath crosses another: the subpath parameter on the subpath
// that holds the record, the parameter on the other one, and a traversal mark for
// the walk that merges outlines. The other subpath is linked weakly.

#include <Platform/Core/Object.h>

#include <QString>

#include <cstddef>
#include <memory>

class ZVBezierSubpath;

class ZVBezierSubpathIntersection : public platform::Object {
public:
    enum class Order { Ascending, Same, Descending };

    ZVBezierSubpathIntersection(float param, float otherParam, const std::shared_ptr<ZVBezierSubpath>& otherSubpath);
    static std::shared_ptr<ZVBezierSubpathIntersection>
    pathIntersectionWithParameter(float param, float otherParam, const std::shared_ptr<ZVBezierSubpath>& otherSubpath);

    float param() const { return _param; }
    float otherParam() const { return _otherParam; }
    // The other subpath; null once it is gone.
    std::shared_ptr<ZVBezierSubpath> otherSubpath() const { return _otherSubpath.lock(); }
    // Identity of the other subpath, valid for comparisons even after it is gone.
    const ZVBezierSubpath* otherSubpathIdentity() const { return _otherIdentity; }
    bool visited() const { return _visited; }
    void setVisited(bool visited) { _visited = visited; }

    // By param: Ascending when this record's param is the smaller.
    Order compareWithIntersection(const ZVBezierSubpathIntersection& other) const;
    // Equal when both parameters are exactly equal and the other subpath is the same.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    QString description() const override;

private:
    float _param;
    float _otherParam;
    std::weak_ptr<ZVBezierSubpath> _otherSubpath;
    const ZVBezierSubpath* _otherIdentity;
    bool _visited = false;
};

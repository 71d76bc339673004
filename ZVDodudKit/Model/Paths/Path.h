#pragma once

// A user-drawn outline kept as an ordered list of nodes (PathNode), so that an editor can
// move nodes, drag their handles, insert and delete nodes and turn corners into curves
// and back. Shapes, panels and captions hold their user outline as a Path, lettering its
// deform nodes; drawing, bounds and hit testing use the vector path the nodes make
// (bezierPath), which is built when first asked for and kept until a node changes or the
// node list does.
//
// There is one path class. Where the model hands a path out that must not change (a
// panel's path), it hands out a std::shared_ptr<const Path> and keeps its own copy; an
// editor changes a copy of its own and hands that back. copy() always makes a new path
// with new nodes. Documents of older versions store editable paths under the class name
// "MutablePath"; the kit reads them as Path (ZVDodudModelInitialize).
//
// Nodes keep their identity inside the path: editing changes the nodes in place, and the
// operations that take a node find it by identity. The node list is the to-many
// property "nodes": insertions and removals are announced with their indexes and nodes,
// so observers (and whoever records undo from them) see each one.
//
// A path has no lock: one thread at a time (even reading the outline fills the cache).

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PathNode;
class ZVBezierPath;

class Path : public platform::Object {
public:
    using NodeList = std::vector<std::shared_ptr<PathNode>>;

    // init: an empty open path.
    Path();
    // initWithRect: a closed path of four Corners at (min x, min y), (max x, min y),
    // (max x, max y) and (min x, max y).
    explicit Path(const platform::Rect& rect);
    // initWithStartPoint:endPoint: an open path of two Corners.
    Path(platform::Point start, platform::Point end);
    // New nodes with the other path's values, the same flags, no outline yet.
    Path(const Path& other);
    ~Path() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override;
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // "class: Path address: <0x...> rc: 1 bounds: {{x, y}, {w, h}} nodes: n closed: YES"
    QString description() const override;

    // --- Converters

    // The first subpath of a vector path as Corner nodes that get their handles from the
    // curves between them; a closing element closes the path (dropping a last node that
    // repeats the first). FullCurve nodes whose handles are not on one line through the
    // location are not colinear. The result is not editable.
    static std::shared_ptr<Path> pathFromBezierPath(const ZVBezierPath& path);
    // The closed outline of the eight-point form of older documents and page layouts:
    // corners at the even indexes, edge points at the odd ones; the count says which
    // points are taken (3 or less: 0, 2, 4; 4: 0, 2, 4, 6; 5: and 1; 6: and 3; 7: and 5;
    // 8 or more: all), always in index order.
    static std::shared_ptr<Path> pathFromLegacyPointArray(const std::array<platform::Point, 8>& points,
                                                          std::int64_t count);

    // --- Flags (stored, coded and copied)

    bool editable() const { return _editable; }
    void setEditable(bool editable) { _editable = editable; }
    bool closed() const { return _closed; }
    // Opening or closing a path changes its outline, which is built anew.
    void setClosed(bool closed);

    // --- The outline

    // The vector path of the nodes (see the class comment); empty without nodes. The
    // object is the path's cache: it stays valid until the path changes.
    std::shared_ptr<const ZVBezierPath> bezierPath() const;
    // The outline's tight bounds; the zero rect without nodes.
    platform::Rect bounds() const;
    // The outline's control-point bounds; an open path whose last node is a SemiCurveIn
    // or FullCurve adds the rect from that node's location to its controlPoint2.
    platform::Rect controlPointBounds() const;
    // Within 5 points of the outline.
    bool isUnderPoint(platform::Point point) const;
    // Exactly two nodes, both Corners.
    bool isStraightLine() const;
    // Where a node made at the location goes in the list: always at the front.
    std::size_t indexForNewNodeAtLocation(platform::Point) const { return 0; }

    // --- Nodes

    // The list itself: read it, change it only through the operations below.
    const NodeList& nodes() const { return _nodes; }
    // The two primitives of the to-many property "nodes"; both make the outline stale.
    // A null node or an index beyond the list is a programming error (std::invalid_argument,
    // std::out_of_range).
    void insertObjectInNodesAtIndex(std::shared_ptr<PathNode> node, std::size_t index);
    void removeObjectFromNodesAtIndex(std::size_t index);
    void insertNode(std::shared_ptr<PathNode> node, std::size_t index) { insertObjectInNodesAtIndex(std::move(node), index); }
    void addNode(std::shared_ptr<PathNode> node) { insertObjectInNodesAtIndex(std::move(node), _nodes.size()); }
    // Removes that very node; nothing when the path does not hold it.
    void deleteNode(const PathNode& node);
    // More than two nodes are left to delete from (whatever node is asked about).
    bool canDeleteNode(const PathNode&) const { return _nodes.size() > 2; }
    // The next (previous) node by identity; the first follows the last and the last
    // precedes the first, closed or not. A node the path does not hold is a programming
    // error (std::invalid_argument).
    std::shared_ptr<PathNode> nodeAfterNode(const PathNode& node) const;
    std::shared_ptr<PathNode> nodeBeforeNode(const PathNode& node) const;
    // The direction in degrees (ZVAngleBetweenPoints, single precision) in which the
    // outline leaves (reaches) the node: along its own handle when its type uses one,
    // else along the neighbour's handle when that one's type uses it, else along the
    // line to the neighbour. Shapes orient their arrowheads with it.
    float angleLeadingFromNode(const PathNode& node) const;
    float angleLeadingToNode(const PathNode& node) const;

    // --- Editing

    void offsetByDelta(platform::Point delta);
    void applyTransform(const ZVAffineTransform& transform);
    // Makes the node a smooth FullCurve whose handles run parallel to the chord between
    // its neighbours, each a quarter of the chord at most and shortened in steps of a
    // hundredth of the chord until it is at most half the distance to its neighbour.
    void convertNodeToFullCurve(PathNode& node);
    // Every node that is not a FullCurve becomes one (convertNodeToFullCurve).
    void smooth();
    // Every node becomes a Corner; the control points stay stored.
    void sharpen();

private:
    // Whether the cached outline is stale; clears the dirty flags of the nodes it finds.
    bool _dirty() const;
    std::size_t indexOfNode(const PathNode& node) const;   // the size when absent

    NodeList _nodes;
    bool _closed = false;
    bool _editable = false;
    mutable std::shared_ptr<ZVBezierPath> _cachedPath;
    mutable bool _cacheDirty = false;
};

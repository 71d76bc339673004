#pragma once

// An index path: the positions that lead to a node of a tree of nested lists. It is a
// value (kind Custom, type name "NSIndexPath"), immutable once made.

#include <Platform/Core/Value.h>

#include <QList>

#include <cstdint>
#include <memory>

namespace platform {

class IndexPath final : public CustomValue {
public:
    explicit IndexPath(QList<std::uint64_t> indexes = {}) : m_indexes(std::move(indexes)) {}
    static Value value(QList<std::uint64_t> indexes) { return Value(std::make_shared<IndexPath>(std::move(indexes))); }

    const QList<std::uint64_t>& indexes() const { return m_indexes; }
    qsizetype length() const { return m_indexes.size(); }

    QString typeName() const override;
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

private:
    QList<std::uint64_t> m_indexes;
};

}  // namespace platform

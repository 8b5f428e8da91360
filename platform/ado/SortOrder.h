#pragma once
// The Sort property's language and the stable in-memory sort it drives.

#include "platform/ado/RowSource.h"

#include <QStringView>

#include <vector>

namespace ado {

// A sort order: "F1, F2 DESC", names plain or in [brackets], each optionally
// followed by ASC or DESC. Nulls come first ascending (last descending), text
// ignores case, and rows that compare equal keep their stored order.
class SortOrder {
public:
    struct Key {
        int column = -1;
        ColumnKind kind = ColumnKind::Text;
        bool descending = false;
    };

    SortOrder() = default;
    // A blank text gives the empty order (the stored order). Throws
    // vb::RuntimeError 3001 for a malformed text, 3265 for an unknown field.
    static SortOrder compile(QStringView text, const RowSource& columns);

    bool isEmpty() const { return keys_.empty(); }
    const std::vector<Key>& keys() const { return keys_; }

    // Puts the row ids into this order (stable; the ids usually come in
    // stored order, which ties keep).
    void apply(const RowSource& rows, std::vector<qsizetype>& ids) const;

private:
    std::vector<Key> keys_;
};

} // namespace ado

// Filter, Sort, Find, Clone, Bookmark, Resync and disconnect of the
// client-cursor Recordset.

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetClientCursor.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QSqlQuery>

namespace ado {

void Recordset::initClientCursor()
{
    if (!cursor_)
        cursor_ = std::make_unique<ClientCursorState>();
}

void Recordset::rebuildView()
{
    resetView();
}

void Recordset::clientCursorRowAdded(int rowIndex)
{
    view_.push_back(rowIndex);
}

vb::Value Recordset::filter() const
{
    return cursor_ ? cursor_->filter : vb::Value(0);
}

void Recordset::setFilter(const vb::Value& filter)
{
    requireOpen();
    initClientCursor();
    if (filter.isString() && !filter.stringValue().trimmed().isEmpty())
        throw vb::RuntimeError(adErrInvalidArgument,
                               QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                               QStringLiteral("ADODB.Recordset"));
    cursor_->filter = filter.isString() ? vb::Value(0) : filter;
    rebuildView();
    pos_ = view_.empty() ? 0 : 0;
    emit filtered();
}

QString Recordset::sort() const
{
    return cursor_ ? cursor_->sort : QString();
}

void Recordset::setSort(const QString& sort)
{
    requireOpen();
    initClientCursor();
    cursor_->sort = sort;
    rebuildView();
    emit sorted();
}

void Recordset::find(const QString&, long, int, const vb::Value&)
{
    requireOpen();
    throw vb::RuntimeError(adErrFeatureNotAvailable,
                           QStringLiteral("Current provider does not support the necessary interface for Find."),
                           QStringLiteral("ADODB.Recordset"));
}

std::shared_ptr<Recordset> Recordset::clone(int lockType) const
{
    requireOpen();
    auto copy = std::make_shared<Recordset>();
    copy->store_ = store_;
    copy->connection_ = connection_;
    copy->cursorLocation_ = cursorLocation_;
    copy->cursorType_ = cursorType_;
    copy->lockType_ = lockType == adLockReadOnly ? adLockReadOnly : lockType_;
    copy->readOnlyClone_ = lockType == adLockReadOnly;
    copy->initClientCursor();
    copy->rebuildView();
    copy->pos_ = 0;
    return copy;
}

vb::Value Recordset::bookmark() const
{
    requireCurrent();
    return vb::Value(double(currentRow()->id));
}

void Recordset::setBookmark(const vb::Value& bookmark)
{
    requireOpen();
    const quint64 id = quint64(vb::CDbl(bookmark));
    for (size_t i = 0; i < view_.size(); ++i) {
        if (store_->rows[size_t(view_[i])].id == id) {
            pos_ = long(i);
            emit moveComplete();
            return;
        }
    }
    throw vb::RuntimeError(adErrInvalidArgument,
                           QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                           QStringLiteral("ADODB.Recordset"));
}

void Recordset::resync()
{
    requireOpen();
    if (!connection_)
        throw vb::RuntimeError(adErrIllegalOperation, QStringLiteral("Operation is not allowed in this context."),
                               QStringLiteral("ADODB.Recordset"));
    const QString source = store_->source;
    auto connection = connection_;
    const int cursorType = cursorType_, lockType = lockType_;
    open(source, connection, cursorType, lockType);
    emit requeried();
}

void Recordset::disconnect()
{
    connection_.reset();
}

long Recordset::recordCount() const
{
    requireOpen();
    return long(view_.size());
}

long Recordset::absolutePosition() const
{
    requireOpen();
    if (view_.empty())
        return -1;
    if (pos_ < 0)
        return -2;
    if (pos_ >= long(view_.size()))
        return -3;
    return pos_ + 1;
}

void Recordset::setAbsolutePosition(long position)
{
    requireOpen();
    if (position < 1 || position > long(view_.size()))
        throw vb::RuntimeError(adErrInvalidArgument,
                               QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                               QStringLiteral("ADODB.Recordset"));
    pos_ = position - 1;
    emit moveComplete();
}

} // namespace ado

/*
 * Converts between the CR LF text of a stored field and the LF text of a QPlainTextEdit, and trims
 * entries that pass the typing limit. The limit and the loaded text live as dynamic properties on
 * the box, and a child object of the box watches its changes, so nothing has to be kept or freed
 * by the editor. Reading back compares the box with the remembered text to decide whether the
 * stored form can be returned as it was.
 */
#include "Gantro/editors/EditorMultiLineText.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace mdlGantroEditors {

namespace {

const char* const kLimitProperty = "gantroStoredTypingLimit";
const char* const kLoadedShownProperty = "gantroLoadedShown";
const char* const kLoadedStoredProperty = "gantroLoadedStored";

QString shownForm(const QString& stored)
{
    // CR LF goes first: replacing single CRs before it would turn each pair into two line breaks.
    QString shown = stored;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// Watches the box's text and cuts an entry that passes the limit.
class MultiLineLimiter : public QObject {
public:
    explicit MultiLineLimiter(QPlainTextEdit& box) : QObject(&box), box_(&box), before_(box.toPlainText())
    {
        connect(&box, &QPlainTextEdit::textChanged, this, &MultiLineLimiter::onChanged);
    }

    void resetBaseline() { before_ = box_->toPlainText(); }

private:
    void onChanged()
    {
        // Removing the excess below raises textChanged again; busy_ keeps that nested call from
        // trimming a second time.
        if (busy_ || !box_)
            return;
        const int limit = box_->property(kLimitProperty).toInt();
        const QString now = box_->toPlainText();
        const int cap = qMax(limit, EditorStoredLength(before_));
        if (limit <= 0 || EditorStoredLength(now) <= cap) {
            before_ = now;
            return;
        }
        // The entry: what lies between the common start and the common end
        // of the text before and the text now.
        int start = 0;
        const int shorter = int(qMin(now.size(), before_.size()));
        while (start < shorter && now.at(start) == before_.at(start))
            ++start;
        // Stopping at shorter - start keeps the common end from overlapping the common start. From
        // "aa" to "aaa" start is 2 and end stays 0, so the entry is one "a".
        int end = 0;
        while (end < shorter - start && now.at(now.size() - 1 - end) == before_.at(before_.size() - 1 - end))
            ++end;
        const QString entry = now.mid(start, now.size() - start - end);
        const int rest = EditorStoredLength(now) - EditorStoredLength(entry);
        // Keeps as much of the front of the entry as fits. With limit 10, pasting "x", LF, "y"
        // after 8 characters gives rest 8: "x" makes 9, the break would make 11, so only "x"
        // stays.
        int keep = 0;
        int used = rest;
        while (keep < entry.size()) {
            const int cost = entry.at(keep) == QLatin1Char('\n') ? 2 : 1;
            if (used + cost > cap)
                break;
            used += cost;
            ++keep;
        }
        busy_ = true;
        QTextCursor cursor(box_->document());
        cursor.setPosition(start + keep);
        cursor.setPosition(start + int(entry.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        box_->setTextCursor(cursor);
        busy_ = false;
        before_ = box_->toPlainText();
    }

    QPointer<QPlainTextEdit> box_;
    QString before_;
    bool busy_ = false;
};

MultiLineLimiter* limiterOf(const QPlainTextEdit& box)
{
    // The limiter declares no meta-object of its own: found by its C++ type.
    for (QObject* c : box.children())
        if (auto* limiter = dynamic_cast<MultiLineLimiter*>(c))
            return limiter;
    return nullptr;
}

} // namespace

int EditorStoredLength(const QString& shown)
{
    return int(shown.size() + shown.count(QLatin1Char('\n')));
}

void EditorSetMultiLineTypingLimit(QPlainTextEdit& box, int maxLength)
{
    // The limiter reads this property at each change, so a later call needs no second limiter, and
    // 0 stops the cutting.
    box.setProperty(kLimitProperty, qMax(0, maxLength));
    if (!limiterOf(box))
        new MultiLineLimiter(box);
}

int EditorMultiLineTypingLimit(const QPlainTextEdit& box)
{
    return box.property(kLimitProperty).toInt();
}

void EditorLoadMultiLineText(QPlainTextEdit& box, const QString& stored)
{
    const QString shown = shownForm(stored);
    box.setProperty(kLoadedStoredProperty, stored);
    box.setProperty(kLoadedShownProperty, shown);
    box.setPlainText(shown);
    if (MultiLineLimiter* limiter = limiterOf(box))
        limiter->resetBaseline();
}

QString EditorMultiLineText(const QPlainTextEdit& box)
{
    const QString shown = box.toPlainText();
    const QVariant loadedShown = box.property(kLoadedShownProperty);
    // An edit that is undone by hand also matches here, so a stored text with lone LF breaks comes
    // back unconverted.
    if (loadedShown.isValid() && loadedShown.toString() == shown)
        return box.property(kLoadedStoredProperty).toString();
    QString stored = shown;
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return stored;
}

} // namespace mdlGantroEditors

/*
 * Makes identifier text from Qt's random UUIDs; an exception is reported and, like a null UUID,
 * gives the empty text.
 */
#include "base/mdlWyBaseWinAPI.h"

#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"

#include <QUuid>

namespace mdlWyBaseWinAPI {

QString CreateUUID(bool noDashes, quint8 length)
{
    try {
        const QUuid uuid = QUuid::createUuid();
        if (uuid.isNull())
            return QString();
        QString text = uuid.toString(QUuid::WithoutBraces).toUpper();
        if (text.size() != 36)
            return QString();
        if (noDashes)
            text.remove(QLatin1Char('-'));
        // The cut follows the dash removal, so length 10 gives ten digits with noDashes, otherwise
        // eight, a dash and one.
        if (length > 0)
            text = text.left(length);
        return text;
    } catch (const std::exception&) {
        mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), QStringLiteral("CreateUUID"), vb::Value::missing(),
                                        vb::Value(true), true);
        return QString();
    }
}

} // namespace mdlWyBaseWinAPI

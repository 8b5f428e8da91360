/*
 * Asks for a folder in a loop that only an accepted path or an empty answer ends.
 */
#include "Gantro/common/GantroFolderEntry.h"

#include "platform/ui/Prompt.h"

namespace mdlGantroCommon {

bool FolderEntryIsAccepted(const QString& trimmedAnswer)
{
    return trimmedAnswer.startsWith(QLatin1Char('/'));
}

QString FolderEntryPrompt(const QString& prompt, const QString& defaultText)
{
    QString current = defaultText;
    for (;;) {
        const QString answer = ui::InputBox(prompt, QStringLiteral("Folder Entry"), current).trimmed();
        if (answer.isEmpty())
            return QString();
        if (FolderEntryIsAccepted(answer))
            return answer;
        ui::MsgBox(QStringLiteral("Illegal entry!\r\nPlease try again!"), ui::vbExclamation);
        // The rejected answer becomes the next default: after "data" the box shows "data" again,
        // to be corrected into "/data".
        current = answer;
    }
}

} // namespace mdlGantroCommon

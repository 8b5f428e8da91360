// The Help menu: the operator's guide and the About box.

#include "Gantro/shell/frmGantroMain.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/shell/frmGantroAbout.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "platform/os/DocumentOpener.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString frmGantroMain::HelpDocumentPath()
{
    const QString name = mdlGantroCommon::HelpDocumentName.isEmpty() ? QStringLiteral("GantroHelp.pdf")
                                                                     : mdlGantroCommon::HelpDocumentName;
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void frmGantroMain::HelpDocumentShow()
{
    const QString path = HelpDocumentPath();
    // The desktop reports success for a missing file and shows its own
    // error later, so a missing guide is caught here. It is told as the
    // missing file it is: a document viewer would not help.
    if (!QFileInfo(path).isFile()) {
        ui::MsgBox(QStringLiteral("Unable to load help document\r\nThe file '") + path
                       + QStringLiteral("' is missing.\r\nAsk your administrator to install it again."),
                   ui::vbExclamation);
        return;
    }
    // The guide is there: when the opener says no program took it, the
    // desktop has none for PDF documents. The answer may come after this
    // returns (the opener is not waited for).
    os::openDocument(path, [path] {
        ui::MsgBox(mdlGantroMain::DocumentNoProgramText(QStringLiteral("help"), path, QStringLiteral("PDF documents")),
                   ui::vbExclamation);
    });
}

void frmGantroMain::AboutShow()
{
    // The refresh timer keeps running under the About box: housekeeping,
    // booking-out and the refresh after a scan go on while it is open.
    frmGantroAbout about(this);
    ui::ModalDialogRequest request;
    request.dialog = &about;
    ui::modalDialog(request);
}

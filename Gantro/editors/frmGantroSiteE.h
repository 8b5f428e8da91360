#pragma once
// The site list editor "Edit Sites" ("View Sites" read-only): an
// administrator renames the installation's sites in a grid bound to an
// updatable recordset on Sites and adds new ones with "Add new site". Each
// edited row is written by the recordset when the grid updates it, stamped
// with the operator and the time. There is no OK, Cancel or save question,
// only Close; sites are never deleted here. Opened through LaunchSiteEdit.
//
// An edit still open when the operator closes (Close, the close box,
// Escape) or adds a site is committed first: the cell's text goes through
// the site-name test (a refused name is dropped without a message), then the
// row is written. A row the database refuses (another desk changed it since
// it was read) is reported in a box, the rows are read again so the grid
// shows what is stored, and a Close whose row was refused leaves the dialog
// open so the operator sees it.

#include "Gantro/editors/EditorCloseSequence.h"
#include "platform/vb/Value.h"

class QAction;
class QGroupBox;
class QMenuBar;

namespace ui {
class DataControl;
class DataGrid;
}
namespace WySolvaneUIGizmos10 {
class ActionStrip;
}

namespace mdlGantroEditors {

class frmGantroSiteE : public EditorDialog {
    Q_OBJECT
public:
    // Creates the window and runs its load handler: the caption, the grid
    // (read-only until ReadOnly is set False), "Add new site" enabled for an
    // administrator.
    explicit frmGantroSiteE(QWidget* parent = nullptr);
    ~frmGantroSiteE() override;

    // Stores the site and moves the grid to it.
    vb::Value SiteID() const { return siteId_; }
    void setSiteID(const vb::Value& id);
    bool DataChanged() const { return dataChanged_; }
    void setDataChanged(bool on) { dataChanged_ = on; }
    // The stored flag for an administrator (level 90 or more); True for
    // everyone else. Setting it sets the caption and reloads the grid.
    bool ReadOnly() const;
    void setReadOnly(bool on);

    // The strip's Close: commits an open edit, then hides (unless its row
    // was refused).
    void CloseClicked();
    // "Add new site".
    void AddSite();

    // The site-name test: 1 to 32 characters, blanks counting, nothing trimmed.
    static bool SiteNameAcceptable(const vb::Value& name);
    // "SiteName #" + the ID with digits grouped by the regional separator.
    static QString SiteNameForNewSite(qint32 siteId);

    ui::DataGrid* grid() const { return tgdSites_; }
    ui::DataControl* dataControl() const { return datSites_; }
    QAction* addSiteAction() const { return mnuAddSite_; }

protected:
    void closeBoxRequested() override;

private:
    void SitesDataRefresh();
    void SitesDataLoad();
    void SitesGridInit();
    void SitesGridPosition(const vb::Value& siteId);
    // Commits an open edit and writes the row in edit; False when the
    // database refused the row.
    bool commitOpenEdit();
    void onUpdateError(long number, const QString& description);
    // Shows the pending refusal and reads the rows again; False when there
    // was none.
    bool handleRefusedRow();
    QString caption() const;

    vb::Value siteId_ = vb::Value::null();
    bool dataChanged_ = false;
    bool readOnly_ = true;
    bool refusalPending_ = false;
    QString refusalDescription_;

    QMenuBar* menuBar_ = nullptr;
    QAction* mnuAddSite_ = nullptr;
    QWidget* client_ = nullptr;
    QGroupBox* fmeSites_ = nullptr;
    ui::DataControl* datSites_ = nullptr;
    ui::DataGrid* tgdSites_ = nullptr;
    WySolvaneUIGizmos10::ActionStrip* strip_ = nullptr;
};

} // namespace mdlGantroEditors

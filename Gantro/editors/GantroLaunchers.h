#pragma once
// The launchers of the editors: each creates its dialog, hands it its input
// properties, shows it modally over the caller's window (through the prompt
// seam's modal-dialog request, so tests fill the real dialog), reads its
// outputs and deletes it, and tells the caller whether anything was saved.
// A run-time error on the way is reported under the launcher's name and
// also answers True, so that the caller reloads its data.

#include "platform/vb/Value.h"

class QWidget;

namespace mdlGantroEditors {

// The company editor for companyId (Null, or an ID not above 0: a new
// company). True when it saved; newCompanyId (when given) is first set to
// Null, and after a save holds the saved company's ID as a Long.
bool LaunchCompanyEdit(const vb::Value& companyId, QWidget* owner, vb::Value* newCompanyId = nullptr);

// The site chooser with siteId selected. selectedSiteId is first set to 0;
// True when the operator took a site with OK, and then selectedSiteId holds
// it when it is above 0.
bool LaunchSiteChanger(const vb::Value& siteId, QWidget* owner, qint32& selectedSiteId);

// The site list editor, editable (the operator's rights decide), showing
// siteId. True when a site was changed or added.
bool LaunchSiteEdit(const vb::Value& siteId, QWidget* owner);

} // namespace mdlGantroEditors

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

// The employee editor for employeeId (Null, or an ID not above 0: a new
// employee), read-only when asked (the operator's rights may make it
// read-only anyway). True when it saved anything; when a new employee was
// created and newEmployeeId is given, it then holds the new ID as a Long
// (it is left untouched otherwise).
bool LaunchEmployeeAE(const vb::Value& employeeId, bool readOnly, QWidget* owner,
                      vb::Value* newEmployeeId = nullptr);

// The host list editor with hostId selected (Null: none). hostIdOut (when
// given) is first set to Null and then to the host the editor was opened
// for as a Long (0 for Null). True when a host was added or an employee
// saved from it.
bool LaunchHostEdit(const vb::Value& hostId, QWidget* owner, vb::Value* hostIdOut = nullptr);

} // namespace mdlGantroEditors

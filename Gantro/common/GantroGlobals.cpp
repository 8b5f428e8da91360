#include "Gantro/common/GantroGlobals.h"

namespace mdlGantroCommon {

mdlWyADOUtils::ADOConnectionInfo MainConnection;
AppSettings CurrentSettings;
qint32 CurrentSiteID = 0;
mdlGantroEntities::EmpSecurityEntity CurrentUserSecurity;
mdlGantroEntities::EmployeeEntity CurrentUserEmployee;
QString HelpDocumentName;
QString LicenceDocumentName;

void GlobalsInit() {}
void EndRun() {}
EndRunHandler setEndRunHandler(EndRunHandler) { return {}; }
QString ProgramFolder() { return {}; }
QString GantroLogFolder() { return {}; }
void GlobalsResetForTests() {}

} // namespace mdlGantroCommon

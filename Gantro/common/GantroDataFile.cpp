#include "Gantro/common/GantroDataFile.h"

namespace mdlGantroCommon {

QString DataFileName() { return QStringLiteral("GantroDAT.MDB"); }
bool MainDBOpen(mdlWyADOUtils::ADOConnectionInfo&, bool, const vb::Value&) { return false; }
void MainDBConnectionReset(mdlWyADOUtils::ADOConnectionInfo&) {}

} // namespace mdlGantroCommon

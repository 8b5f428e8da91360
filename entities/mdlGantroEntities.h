#pragma once
// The entity data layer, module mdlGantroEntities: every stored entity read
// into its record, created and changed through the common frame. Callers
// include this one header; each entity keeps its own file pair.

#include "entities/EntityFrame.h"

#include "entities/BadgeEntity.h"
#include "entities/BookingEntity.h"
#include "entities/CompanyEntity.h"
#include "entities/HostEntity.h"
#include "entities/HistoricEntity.h"
#include "entities/VisitEntity.h"
#include "entities/EmployeeEntity.h"
#include "entities/EmpSecurityEntity.h"
#include "entities/VisitorEntity.h"

// What the database takes from the network services: their settings (database file, image folder,
// compression of received files), the filing lock, the received-data and transferred-series records
// and the service's log.
#pragma once

#include "DicomNetSettings.h"
#include "MCNetData.h"
#include "MCServiceLog.h"
#include "MCTransferredSeries.h"

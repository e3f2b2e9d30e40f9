// What the module may use of the platform's application framework: the object model, the dialog
// engine, the UI toolkit with introspection, message catalogs, selection, the edit and reorder
// interfaces, and the commands a module offers in a front end's menus.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Framework/QORCatalog.h"
#include "Framework/QORCollections.h"
#include "Framework/QORDiagnostics.h"
#include "Framework/QORDialog.h"
#include "Framework/QORDictionary.h"
#include "Framework/QORExtensions.h"
#include "Framework/QORSYP.h"
#include "Framework/QORSelection.h"
#include "Framework/QORStrings.h"
#include "Framework/QORTypes.h"
#include "Framework/QORUserCommands.h"
#include "Framework/QORVid.h"

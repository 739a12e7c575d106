// The MIB database store: loads the whole MIB model from the database and writes back its flagged changes.
#pragma once

#include "DbTools.h"
#include "ToolsMIB.h"

// Replaces the whole model with the database contents; loaded items have all change flags clear.
void LoadMibNodes(TMibNodes& nodes, TQorConnection& connection);
// Writes the New, Changed and Deleted items of modules, macros, data types and nodes in one transaction. Flags
// are cleared and deleted items dropped from the model only once it commits; on a failure everything is rolled
// back, the model is left as it was, and the error is raised. A failed data-type statement is skipped and that
// item keeps its flags. A model without flagged items costs no statement.
void SaveMibNodes(TMibNodes& nodes, TQorConnection& connection);
// Deletes every row of the five MIB tables in one transaction; the in-memory model is the caller's to reset.
void ClearMibDatabase(TQorConnection& connection);

// The per-list steps of LoadMibNodes and SaveMibNodes; each save step alone is also one transaction.
void LoadMibModules(TMibModuleList& modules, TQorConnection& connection);
void LoadMibMacros(TMibMacroList& macros, TQorConnection& connection);
void LoadDataTypes(TDataTypes& dataTypes, TQorConnection& connection);
void SaveMibModules(TMibModuleList& modules, TQorConnection& connection);
void SaveMibMacros(TMibMacroList& macros, TQorConnection& connection);
void SaveDataTypes(TDataTypes& dataTypes, TQorConnection& connection);

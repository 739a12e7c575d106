// The MIB database store.
#include "DbMibNodes.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// Every statement here reads or writes only rows with USERID 0, apart from the select-all loaders
// for modules, dependencies, macros and data types.
const QString InsertModuleSQL = QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values (:modname, 0)");
const QString InsertDependencySQL =
    QStringLiteral("INSERT INTO MIB_MODULE_DEPENDENCIES (MODULENAME, DEPENDSON, USERID) values (:modname, :depon, 0)");
const QString DeleteDependenciesSQL =
    QStringLiteral("DELETE FROM MIB_MODULE_DEPENDENCIES WHERE MODULENAME = :name and USERID = 0");
const QString DeleteModuleSQL = QStringLiteral("DELETE FROM MIB_MODULES WHERE MODULENAME = :name and USERID = 0");
const QString InsertMacroSQL =
    QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values (:modname, 0, :name)");
const QString DeleteMacroSQL =
    QStringLiteral("DELETE FROM MIB_MACROS WHERE MODULENAME = :modname and NAME = :name and USERID = 0");
const QString InsertDataTypeSQL = QStringLiteral("INSERT INTO MIB_DATA_TYPES (MODULENAME, USERID, BASICNAME, "
                                                 "ASSIGNEDNAME) values (:modname, 0, :basname, :assname)");
const QString DeleteDataTypeSQL =
    QStringLiteral("DELETE FROM MIB_DATA_TYPES WHERE MODULENAME = :name and ASSIGNEDNAME = :assname and USERID = 0");
const QString InsertNodeSQL = QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID) values (:oid, 0)");
const QString UpdateNodeSQL = QStringLiteral(
    "UPDATE SNMP_NODES SET PARENTID = :pid, NAME = :name, DESCRIPTION = :desc, SYNTAX = :syn, ACCESS = :acc, "
    "STATUS = :stat, MIBNAME = :mibname, DEFVAL = :defval, INDEXES = :indexes, MODULENAME = :modname, "
    "NODETYPE = :nt, DATATYPE = :dt WHERE OID = :oid and USERID = 0");
const QString DeleteNodeSQL = QStringLiteral("DELETE FROM SNMP_NODES WHERE OID = :oid and USERID = 0");
const QString SelectModulesSQL = QStringLiteral("SELECT * FROM MIB_MODULES");
const QString SelectDependenciesSQL = QStringLiteral("SELECT * FROM MIB_MODULE_DEPENDENCIES");
const QString SelectMacrosSQL = QStringLiteral("SELECT * FROM MIB_MACROS");
const QString SelectDataTypesSQL = QStringLiteral("SELECT * FROM MIB_DATA_TYPES");
const QString SelectNodesSQL = QStringLiteral("SELECT * FROM SNMP_NODES WHERE USERID = 0");

// ClearMibDatabase runs these in this order, so dependency rows go before the module rows they
// name.
const QString ClearStatements[] = {QStringLiteral("DELETE FROM MIB_MODULE_DEPENDENCIES"),
                                   QStringLiteral("DELETE FROM MIB_DATA_TYPES"),
                                   QStringLiteral("DELETE FROM MIB_MACROS"), QStringLiteral("DELETE FROM MIB_MODULES"),
                                   QStringLiteral("DELETE FROM SNMP_NODES")};

// Replacing the text makes TQorQuery::Current pick or build the prepared statement for it, so each
// call also resets which parameters ParamByName can find.
void SetSQL(TQorQuery& query, const QString& text)
{
    query.SQL.clear();
    query.SQL << text;
}

// What a save does to the model, held back until its transaction has committed.
class TSaveEffects {
public:
    // Effects run in the order they were added, which is the order of the save steps.
    void Add(std::function<void()> effect) { FEffects.push_back(std::move(effect)); }
    // Apply is called only after Commit has returned. If a step or the commit throws, the effects
    // are dropped with this object and the model keeps its flags.
    void Apply()
    {
        for (auto& effect : FEffects)
            effect();
        FEffects.clear();
    }

private:
    std::vector<std::function<void()>> FEffects;
};

// Drops the items of a collection that are in doomed, from the last to the first.
template <class Collection, class Item> void RemoveItems(Collection& list, const std::unordered_set<Item*>& doomed)
{
    // Skipping the walk when nothing is doomed keeps saves with no deletions from touching the
    // list.
    if (doomed.empty())
        return;
    // The walk goes from last to first, so Delete(i) shifts only items already checked.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (doomed.count(list.Items(i)))
            list.Delete(i);
}

// A module flagged New gets one MIB_MODULES row plus one dependency row per item of DependsOn. A
// Deleted one loses its dependency rows first, then its module row. The list itself is changed
// only through the deferred effect.
void SaveModulesStep(TMibModuleList& modules, TQorQuery& query, TSaveEffects& effects)
{
    std::vector<TMibModule*> stored;
    std::unordered_set<TMibModule*> dropped;
    for (int i = 0; i < modules.Count(); ++i) {
        TMibModule* m = modules.Items(i);
        if (m->New) {
            SetSQL(query, InsertModuleSQL);
            query.ParamByName(QStringLiteral("modname")).SetAsString(m->Name);
            query.ExecSQL();
            QString rest = m->DependsOn;
            QString dep;
            // DependsOn is walked as a comma list: each pass takes one name into dep and writes
            // one row. For "A,B" two dependency rows are written.
            while (!rest.isEmpty()) {
                CutToken(rest, QStringLiteral(","), true, dep);
                SetSQL(query, InsertDependencySQL);
                query.ParamByName(QStringLiteral("modname")).SetAsString(m->Name);
                query.ParamByName(QStringLiteral("depon")).SetAsString(dep);
                query.ExecSQL();
            }
            // Pointers are collected rather than flags cleared now, so a rollback leaves New set
            // and the next save inserts again.
            stored.push_back(m);
        } else if (m->Deleted) {
            SetSQL(query, DeleteDependenciesSQL);
            query.ParamByName(QStringLiteral("name")).SetAsString(m->Name);
            query.ExecSQL();
            SetSQL(query, DeleteModuleSQL);
            query.ParamByName(QStringLiteral("name")).SetAsString(m->Name);
            query.ExecSQL();
            dropped.insert(m);
        }
    }
    // A stored module is no longer new and a deleted one is gone: saving again must neither insert the rows
    // twice nor delete the rows of a module loaded again under the same name.
    effects.Add([&modules, stored, dropped] {
        for (TMibModule* m : stored)
            m->New = false;
        RemoveItems(modules, dropped);
    });
}

void SaveMacrosStep(TMibMacroList& macros, TQorQuery& query, TSaveEffects& effects)
{
    std::vector<TMibMacro*> stored;
    std::unordered_set<TMibMacro*> dropped;
    // The walk goes backwards here, but nothing is removed during it, so the direction does not
    // change the result.
    for (int i = macros.Count() - 1; i >= 0; --i) {
        TMibMacro* m = macros.Items(i);
        if (m->New) {
            SetSQL(query, InsertMacroSQL);
            query.ParamByName(QStringLiteral("modname")).SetAsString(m->ModuleName);
            query.ParamByName(QStringLiteral("name")).SetAsString(m->Name);
            query.ExecSQL();
            stored.push_back(m);
        } else if (m->Deleted) {
            SetSQL(query, DeleteMacroSQL);
            query.ParamByName(QStringLiteral("modname")).SetAsString(m->ModuleName);
            query.ParamByName(QStringLiteral("name")).SetAsString(m->Name);
            query.ExecSQL();
            dropped.insert(m);
        }
    }
    effects.Add([&macros, stored, dropped] {
        for (TMibMacro* m : stored)
            m->New = false;
        RemoveItems(macros, dropped);
    });
}

// Predefined assignments are never written or removed. Everything else follows the same
// New/Deleted pattern as modules, but each item is guarded on its own.
void SaveDataTypesStep(TDataTypes& dataTypes, TQorQuery& query, TSaveEffects& effects)
{
    std::vector<TDataTypeAssignment*> stored;
    std::unordered_set<TDataTypeAssignment*> dropped;
    for (int i = dataTypes.Count() - 1; i >= 0; --i) {
        TDataTypeAssignment* t = dataTypes.Items(i);
        if (t->IsPredefined)
            continue;
        // A data type that cannot be written is skipped and keeps its flags; Firebird undoes the failed statement
        // alone, so the transaction goes on.
        try {
            if (t->New) {
                SetSQL(query, InsertDataTypeSQL);
                query.ParamByName(QStringLiteral("modname")).SetAsString(t->ModuleName);
                query.ParamByName(QStringLiteral("basname")).SetAsString(t->BasicName);
                query.ParamByName(QStringLiteral("assname")).SetAsString(t->Assignment);
                query.ExecSQL();
                stored.push_back(t);
            } else if (t->Deleted) {
                SetSQL(query, DeleteDataTypeSQL);
                query.ParamByName(QStringLiteral("name")).SetAsString(t->ModuleName);
                query.ParamByName(QStringLiteral("assname")).SetAsString(t->Assignment);
                query.ExecSQL();
                dropped.insert(t);
            }
        } catch (const Exception&) {
            // A failed item is not recorded in stored or dropped, so its New or Deleted flag
            // survives for the next save.
            continue;
        }
    }
    effects.Add([&dataTypes, stored, dropped] {
        for (TDataTypeAssignment* t : stored)
            t->New = false;
        RemoveItems(dataTypes, dropped);
    });
}

// A node may need an insert and then an update in the same pass: the insert only creates the keyed
// row, and the update fills every other column.
void SaveNodesStep(TMibNodes& nodes, TQorQuery& query, TSaveEffects& effects)
{
    std::vector<TMibNode*> inserted;
    std::vector<TMibNode*> updated;
    std::unordered_set<TMibNode*> dropped;
    for (int i = nodes.Count() - 1; i >= 0; --i) {
        TMibNode* node = nodes.Nodes(i);
        // Nodes with no flag set cost no statement.
        if (!node->New && !node->Changed && !node->Deleted)
            continue;
        // A node created and deleted before any save never reached the table, so it is only
        // dropped from the model.
        if (node->New && node->Deleted) {
            dropped.insert(node);
            continue;
        }
        // The row is always addressed by the OID field, also for a node re-keyed "<OID>-DELETED" by an unload.
        if (node->New) {
            SetSQL(query, InsertNodeSQL);
            query.ParamByName(QStringLiteral("oid")).SetAsString(node->OID);
            query.ExecSQL();
            inserted.push_back(node);
        }
        // The update writes all columns from the node, including NodeType and DataType as their
        // integer values.
        if (node->Changed) {
            SetSQL(query, UpdateNodeSQL);
            query.ParamByName(QStringLiteral("pid")).SetAsString(node->ParentID);
            query.ParamByName(QStringLiteral("name")).SetAsString(node->Name);
            query.ParamByName(QStringLiteral("desc")).SetAsString(node->Desc);
            query.ParamByName(QStringLiteral("syn")).SetAsString(node->Syntax);
            query.ParamByName(QStringLiteral("acc")).SetAsString(node->Access);
            query.ParamByName(QStringLiteral("stat")).SetAsString(node->Status);
            query.ParamByName(QStringLiteral("mibname")).SetAsString(node->MIBName);
            query.ParamByName(QStringLiteral("defval")).SetAsString(node->DefVal);
            query.ParamByName(QStringLiteral("indexes")).SetAsString(node->Indexes);
            query.ParamByName(QStringLiteral("modname")).SetAsString(node->ModuleName);
            query.ParamByName(QStringLiteral("nt")).SetAsInteger(qint32(node->NodeType));
            query.ParamByName(QStringLiteral("dt")).SetAsInteger(qint32(node->DataType));
            query.ParamByName(QStringLiteral("oid")).SetAsString(node->OID);
            query.ExecSQL();
            updated.push_back(node);
        } else if (node->Deleted) {
            SetSQL(query, DeleteNodeSQL);
            query.ParamByName(QStringLiteral("oid")).SetAsString(node->OID);
            query.ExecSQL();
            dropped.insert(node);
        }
    }
    // The node list is walked by hand because TMibNodes exposes Nodes(i) rather than the Items(i)
    // that RemoveItems uses.
    effects.Add([&nodes, inserted, updated, dropped] {
        for (TMibNode* n : inserted)
            n->New = false;
        for (TMibNode* n : updated)
            n->Changed = false;
        if (dropped.empty())
            return;
        for (int i = nodes.Count() - 1; i >= 0; --i)
            if (dropped.count(nodes.Nodes(i)))
                nodes.Delete(i);
    });
}

// This checks the same flags the steps act on, predefined data types excepted, so SaveMibNodes can
// return before opening a transaction when there is nothing to write.
bool HasFlaggedItems(TMibNodes& nodes)
{
    for (int i = 0; i < nodes.Modules.Count(); ++i)
        if (nodes.Modules.Items(i)->New || nodes.Modules.Items(i)->Deleted)
            return true;
    for (int i = 0; i < nodes.Macros.Count(); ++i)
        if (nodes.Macros.Items(i)->New || nodes.Macros.Items(i)->Deleted)
            return true;
    for (int i = 0; i < nodes.DataTypes.Count(); ++i) {
        const TDataTypeAssignment* t = nodes.DataTypes.Items(i);
        if (!t->IsPredefined && (t->New || t->Deleted))
            return true;
    }
    for (int i = 0; i < nodes.Count(); ++i) {
        const TMibNode* n = nodes.Nodes(i);
        if (n->New || n->Changed || n->Deleted)
            return true;
    }
    return false;
}

// Runs one save step in its own transaction and applies its effects once committed.
template <class List, class Step> void SaveInTransaction(List& list, TQorConnection& connection, Step step)
{
    // The query is declared before the transaction, so on an exception the transaction rolls back
    // before the query is destroyed.
    TQorQuery query(&connection);
    TSaveEffects effects;
    TQorTransaction transaction(connection);
    // If the step throws, Commit and Apply are skipped and the transaction's destructor rolls
    // back.
    step(list, query, effects);
    transaction.Commit();
    effects.Apply();
}

} // namespace

// ---- load ----

void LoadMibModules(TMibModuleList& modules, TQorConnection& connection)
{
    // The list is emptied before reading, so the result holds only what the table holds.
    modules.Clear();
    TQorQuery query(&connection);
    SetSQL(query, SelectModulesSQL);
    query.Open();
    while (!query.Eof()) {
        modules.Add()->Name = query.FieldByName(QStringLiteral("MODULENAME")).AsString();
        query.Next();
    }
    query.Close();

    // Dependencies are read in a second pass, once every module exists to attach them to.
    SetSQL(query, SelectDependenciesSQL);
    query.Open();
    while (!query.Eof()) {
        // A dependency row whose MODULENAME matches no loaded module is ignored.
        TMibModule* m = modules.GetModule(query.FieldByName(QStringLiteral("MODULENAME")).AsString());
        // RegisterDependency skips a name the list already holds in any letter case.
        if (m)
            m->RegisterDependency(query.FieldByName(QStringLiteral("DEPENDSON")).AsString());
        query.Next();
    }
    query.Close();
}

void LoadMibMacros(TMibMacroList& macros, TQorConnection& connection)
{
    macros.Clear();
    TQorQuery query(&connection);
    SetSQL(query, SelectMacrosSQL);
    query.Open();
    while (!query.Eof()) {
        TMibMacro* m = macros.Add();
        m->ModuleName = query.FieldByName(QStringLiteral("MODULENAME")).AsString();
        m->Name = query.FieldByName(QStringLiteral("NAME")).AsString();
        query.Next();
    }
    query.Close();
}

void LoadDataTypes(TDataTypes& dataTypes, TQorConnection& connection)
{
    dataTypes.Clear();
    TQorQuery query(&connection);
    SetSQL(query, SelectDataTypesSQL);
    query.Open();
    while (!query.Eof()) {
        TDataTypeAssignment* t = dataTypes.Add();
        t->ModuleName = query.FieldByName(QStringLiteral("MODULENAME")).AsString();
        t->BasicName = query.FieldByName(QStringLiteral("BASICNAME")).AsString();
        t->Assignment = query.FieldByName(QStringLiteral("ASSIGNEDNAME")).AsString();
        query.Next();
    }
    query.Close();
}

// The predefined items are added first, then modules, macros and data types, and the nodes last,
// each loader replacing its list's contents.
void LoadMibNodes(TMibNodes& nodes, TQorConnection& connection)
{
    nodes.Clear();
    nodes.AddPredefined();
    LoadMibModules(nodes.Modules, connection);
    LoadMibMacros(nodes.Macros, connection);
    LoadDataTypes(nodes.DataTypes, connection);

    TQorQuery query(&connection);
    SetSQL(query, SelectNodesSQL);
    query.Open();
    // The enumerators index both columnNames and column, so the two must stay in the same order.
    enum {
        OID,
        PARENTID,
        NAME,
        DESCRIPTION,
        SYNTAX,
        ACCESS,
        STATUS,
        MIBNAME,
        DEFVAL,
        INDEXES,
        MODULENAME,
        NODETYPE,
        DATATYPE,
        ColumnCount
    };
    static const char* const columnNames[ColumnCount] = {"OID",        "PARENTID", "NAME",    "DESCRIPTION", "SYNTAX",
                                                         "ACCESS",     "STATUS",   "MIBNAME", "DEFVAL",      "INDEXES",
                                                         "MODULENAME", "NODETYPE", "DATATYPE"};
    int column[ColumnCount];
    for (int c = 0; c < ColumnCount; ++c) {
        // Each column is looked up once by name. A missing one raises the usual "Field ... not
        // found" error through FieldByName before any row is read.
        column[c] = query.FieldIndex(QString::fromLatin1(columnNames[c]));
        if (column[c] < 0)
            query.FieldByName(QString::fromLatin1(columnNames[c])); // raises the missing-field error
    }

    // Rows come in no particular order, and the model adds fast only in key order: read all, sort, then add.
    std::vector<TMibNode> rows;
    while (!query.Eof()) {
        TMibNode row;
        row.OID = query.Fields(column[OID]).AsString();
        row.ParentID = query.Fields(column[PARENTID]).AsString();
        row.Name = query.Fields(column[NAME]).AsString();
        row.Desc = query.Fields(column[DESCRIPTION]).AsString();
        row.Syntax = query.Fields(column[SYNTAX]).AsString();
        row.Access = query.Fields(column[ACCESS]).AsString();
        row.Status = query.Fields(column[STATUS]).AsString();
        row.MIBName = query.Fields(column[MIBNAME]).AsString();
        row.DefVal = query.Fields(column[DEFVAL]).AsString();
        row.Indexes = query.Fields(column[INDEXES]).AsString();
        row.ModuleName = query.Fields(column[MODULENAME]).AsString();
        row.NodeType = TNodeType(query.Fields(column[NODETYPE]).AsInteger());
        row.DataType = TDataType(query.Fields(column[DATATYPE]).AsInteger());
        rows.push_back(std::move(row));
        query.Next();
    }
    query.Close();
    // Example: rows read as 1.3, 1.1, 1.2 are added as 1.1, 1.2, 1.3.
    std::sort(rows.begin(), rows.end(),
              [](const TMibNode& a, const TMibNode& b) { return CompareText(a.OID, b.OID) < 0; });
    for (TMibNode& row : rows) {
        TMibNode* node = nodes.AddNode(row.OID);
        // AddNode gives the new node its ID. The whole row is then moved over the node, so the ID
        // is saved first and put back after.
        const qint32 id = node->ID;
        *node = std::move(row);
        node->ID = id;
    }
}

// ---- save ----

void SaveMibModules(TMibModuleList& modules, TQorConnection& connection)
{
    SaveInTransaction(modules, connection, SaveModulesStep);
}

void SaveMibMacros(TMibMacroList& macros, TQorConnection& connection)
{
    SaveInTransaction(macros, connection, SaveMacrosStep);
}

void SaveDataTypes(TDataTypes& dataTypes, TQorConnection& connection)
{
    SaveInTransaction(dataTypes, connection, SaveDataTypesStep);
}

void SaveMibNodes(TMibNodes& nodes, TQorConnection& connection)
{
    // An unflagged model returns here without starting a transaction.
    if (!HasFlaggedItems(nodes))
        return;
    // All four steps share one query and one effects list, so either every step's rows commit
    // together or none do.
    TQorQuery query(&connection);
    TSaveEffects effects;
    TQorTransaction transaction(connection);
    // Modules go first and nodes last. The effects are applied in this same order after the
    // commit.
    SaveModulesStep(nodes.Modules, query, effects);
    SaveMacrosStep(nodes.Macros, query, effects);
    SaveDataTypesStep(nodes.DataTypes, query, effects);
    SaveNodesStep(nodes, query, effects);
    // A failing commit throws before Apply, so no flag is cleared and no item is dropped.
    transaction.Commit();
    effects.Apply();
}

void ClearMibDatabase(TQorConnection& connection)
{
    TQorQuery query(&connection);
    TQorTransaction transaction(connection);
    // Any failed DELETE throws, and the transaction's destructor then rolls back every table
    // cleared so far.
    for (const QString& statement : ClearStatements) {
        SetSQL(query, statement);
        query.ExecSQL();
    }
    transaction.Commit();
}

// The in-memory MIB model: the object tree as a flat OID-keyed collection, plus modules, data types and macros.
#pragma once

#include "ItemCollection.h"
#include "KeyIndex.h"
#include "ToolsUtils.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <memory>
#include <vector>

class EInvalidMibField : public Exception {
public:
    using Exception::Exception;
};

class EMibNodeNotFound : public Exception {
public:
    using Exception::Exception;
};

enum TNodeType { ntUnknown = 0, ntNull = 1, ntObjectType = 2, ntTrap = 3 };
enum TDataType { dtUnknown = 0, dtSequence = 1 };

class TMibModule {
public:
    QString Name;
    QString DependsOn;
    bool New = false;
    bool Deleted = false;

    void Assign(const TMibModule& source);
    bool DependencyExists(const QString& moduleName) const;
    void RegisterDependency(const QString& moduleName);
};

class TMibModuleList : public TItemCollection<TMibModule> {
public:
    void Assign(const TMibModuleList& source) { AssignItems(source); }
    TMibModule* GetModule(const QString& name) const;
    bool ModuleExists(const QString& name) const { return GetModule(name) != nullptr; }
    // Raises for a module (or a module it imports from) that is not loaded.
    void GetDependencyList(const QString& name, QString& depList) const;
    // The loaded modules that depend on name, directly or through others.
    QString GetDependantList(const QString& name) const;

private:
    void CollectDependencies(const QString& name, QString& depList, bool raiseMissing) const;
};

class TMibMacro {
public:
    QString Name;
    QString ModuleName;
    bool Deleted = false;
    bool New = false;

    void Assign(const TMibMacro& source);
};

class TMibMacroList : public TItemCollection<TMibMacro> {
public:
    void Assign(const TMibMacroList& source) { AssignItems(source); }
    TMibMacro* GetMacroByName(const QString& name) const;
    bool MacroExists(const QString& name) const { return GetMacroByName(name) != nullptr; }
};

class TDataTypeAssignment {
public:
    QString BasicName;
    QString Assignment;
    QString ModuleName;
    bool IsPredefined = false;
    bool New = false;
    bool Deleted = false;

    void Assign(const TDataTypeAssignment& source);
};

// Look-ups keep a name index over the entries; entries appended after the last look-up are indexed lazily,
// so an entry's names must be filled before the next look-up and not changed afterwards.
class TDataTypes : public TItemCollection<TDataTypeAssignment> {
public:
    TDataTypes() { AddPredefined(); }

    void AddPredefined();
    void Clear();
    void Delete(int index);
    void Assign(const TDataTypes& source);
    bool KnownDataType(const QString& dataTypeName) const;
    bool IsBasicDataType(const QString& dataTypeName) const;
    QString GetBasicDataType(const QString& dataTypeName) const;

private:
    // Index of the first entry whose BasicName or Assignment is the name, or -1.
    int FirstMatch(const QString& name) const;
    int FirstBasicMatch(const QString& name) const;
    void UpdateIndex() const;
    void ResetIndex() const;

    mutable QHash<QString, int> FAnyIndex;
    mutable QHash<QString, int> FBasicIndex;
    mutable int FIndexed = 0;
};

class TMibNode {
public:
    qint32 ID = 0;
    QString OID;
    QString ParentID;
    QString Name;
    QString Desc;
    QString Syntax;
    QString Access;
    QString Status;
    QString MIBName;
    QString DefVal;
    QString Indexes;
    QString ModuleName;
    TNodeType NodeType = ntUnknown;
    TDataType DataType = dtUnknown;
    bool IsPredefined = false;
    bool New = false;
    bool Changed = false;
    bool Deleted = false;

    void Assign(const TMibNode& source) { *this = source; }
    void CheckFields() const;
};

class TMibNode;

// The dotted path of names for oid: each prefix that lookup(prefix) finds gives its node's name; only the last
// arc may lack a node and then stands as it is. Items with a space are quoted, as comma lists quote them.
// lookup(prefix, hash) gets the prefix text and its TKeyIndex hash.
template <class Lookup> QString BuildMibName(const QString& oid, Lookup lookup);

// The whole model: nodes kept under unique keys in case-insensitive order; a hash of the keys answers the
// look-ups by OID, the ordered list gives positions and iteration in key order.
class TMibNodes {
public:
    TMibNodes();
    ~TMibNodes();
    TMibNodes(const TMibNodes&) = delete;
    TMibNodes& operator=(const TMibNodes&) = delete;

    TMibMacroList Macros;
    TDataTypes DataTypes;
    TMibModuleList Modules;
    qint32 MaxID = -2;

    TMibNode* AddNode(const QString& oid);
    void AddPredefined();
    void Clear();
    void Assign(const TMibNodes& source);

    int Count() const { return int(FEntries.size() + FPending.size()); }
    TMibNode* Nodes(int index) const
    {
        Settle();
        return FEntries[size_t(index)].Node.get();
    }
    const QString& Keys(int index) const
    {
        Settle();
        return FEntries[size_t(index)].Key;
    }
    // Position of the key, or -1.
    int IndexOf(const QString& key) const;
    bool ContainsKey(QStringView key) const { return FIndex.Contains(key); }
    // The node under key, deleted or not, looked up with a hash made by TKeyIndex::Hash.
    TMibNode* FindKey(QStringView key, size_t hash) const { return FIndex.Find(key, hash); }
    // Removes the key at index and frees its node.
    void Delete(int index);

    TMibNode* GetNodeByOID(const QString& oid) const;
    TMibNode* GetNodeByName(const QString& nodeName) const;
    QString OID2MIB(const QString& oid) const;
    QString OID2MIBSafe(const QString& oid) const;
    bool MacroRegistered(const QString& macroName) const { return Macros.MacroExists(macroName); }
    bool DataTypeRegistered(const QString& name) const { return DataTypes.KnownDataType(name); }
    bool ModuleLoaded(const QString& moduleName) const { return Modules.ModuleExists(moduleName); }
    void UnloadModule(const QString& moduleName);

    // Changes with every change of the key list and is never reused by another model, so a caller can tell
    // whether an index it keeps over this model is still valid.
    quint64 Stamp() const { return FStamp; }

private:
    struct TEntry {
        QString Key;
        std::unique_ptr<TMibNode> Node;
    };
    // Position where key is or would be inserted; found tells which.
    size_t LowerBound(QStringView key, bool& found) const;
    // Sorts the nodes added out of order into the ordered list; positions are valid only after it.
    void Settle() const;
    void Touch();

    // The ordered list, and the nodes added since the last positional access that did not extend it at its
    // end: a reader adds thousands of nodes all over the tree, and one merge is cheaper than thousands of
    // insertions in the middle.
    mutable std::vector<TEntry> FEntries;
    mutable std::vector<TEntry> FPending;
    TKeyIndex FIndex;
    quint64 FStamp = 0;
};

// A name path built arc by arc: the prefix text looked up so far, its hash, and the names found.
struct TMibNamePath {
    QVarLengthArray<char16_t, 256> Prefix;
    QVarLengthArray<char16_t, 256> Names;
    size_t Hash = TKeyIndex::Seed;
    bool AllFound = true; // every prefix so far was a node

    QString NamesText() const { return QString(reinterpret_cast<const QChar*>(Names.constData()), Names.size()); }
};

// Goes on with the arcs of oid from position pos; path must hold the state after oid's text before pos.
template <class Lookup> void ContinueMibName(const QString& oid, qsizetype pos, TMibNamePath& path, Lookup lookup)
{
    auto append = [](QVarLengthArray<char16_t, 256>& list, const char16_t* item, qsizetype size) {
        bool space = false;
        for (qsizetype i = 0; i < size; ++i)
            space = space || item[i] == u' ';
        if (!list.isEmpty())
            list.append(u'.');
        if (space)
            list.append(u'"');
        list.append(item, size);
        if (space)
            list.append(u'"');
    };
    const char16_t* const text = reinterpret_cast<const char16_t*>(oid.constData());
    const qsizetype size = oid.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text[end] != u'.')
            ++end;
        const char16_t* const arc = text + pos;
        const qsizetype arcSize = end - pos;
        pos = end < size ? end + 1 : size;
        const qsizetype grown = path.Prefix.size();
        append(path.Prefix, arc, arcSize);
        path.Hash =
            TKeyIndex::Hash(QStringView(path.Prefix.constData() + grown, path.Prefix.size() - grown), path.Hash);
        if (const TMibNode* node = lookup(QStringView(path.Prefix.constData(), path.Prefix.size()), path.Hash)) {
            append(path.Names, reinterpret_cast<const char16_t*>(node->Name.constData()), node->Name.size());
        } else if (pos >= size) {
            append(path.Names, arc, arcSize);
            path.AllFound = false;
        } else {
            throw EMibNodeNotFound(QStringLiteral("Unable to convert OID to MIB name: %1").arg(oid));
        }
    }
}

template <class Lookup> QString BuildMibName(const QString& oid, Lookup lookup)
{
    TMibNamePath path;
    ContinueMibName(oid, 0, path, lookup);
    return path.NamesText();
}

// The reader's working view of the model.
#include "MibScope.h"

TMibScope::TMibScope()
{
    FOwn.Clear();
}

// With FIndexedModel cleared, the check in Reset always fails, so the index is rebuilt.
void TMibScope::Invalidate()
{
    FPaths.clear();
    FIndexedModel = nullptr;
    FModelNames.clear();
}

void TMibScope::Reset(TMibNodes& nodes)
{
    FModel = &nodes;
    FPaths.clear();
    FOwn.Clear();
    FOwnNames.clear();
    // A full copy would continue the copied model's serial numbers after one step per copied node.
    FMaxID = nodes.MaxID + nodes.Count();
    // Rebuilds only for another model or a Stamp that changed outside AddModelNode and Promote,
    // which bring FIndexedStamp up to date themselves.
    if (FIndexedModel != &nodes || FIndexedStamp != nodes.Stamp())
        IndexModel();
}

void TMibScope::IndexModel()
{
    FModelNames.clear();
    FModelNames.reserve(FModel->Count());
    for (int i = 0; i < FModel->Count(); ++i) {
        TMibNode* n = FModel->Nodes(i);
        FModelNames.insert(n->Name, n);
    }
    FIndexedModel = FModel;
    FIndexedStamp = FModel->Stamp();
}

TMibNode* TMibScope::Earliest(TMibNode* best, TMibNode* candidate)
{
    // A live node's key is its OID, so key order is the order of the OIDs.
    if (candidate->Deleted)
        return best;
    // The comparison is strict, so on equal OIDs the node found first is kept.
    if (!best || CompareText(candidate->OID, best->OID) < 0)
        return candidate;
    return best;
}

TMibNode* TMibScope::GetModelNodeByName(const QString& name) const
{
    TMibNode* best = nullptr;
    // Entries with the same key sit together in a QMultiHash, so the walk stops at the first entry
    // with another key.
    for (auto it = FModelNames.constFind(name); it != FModelNames.cend() && it.key() == name; ++it)
        best = Earliest(best, it.value());
    return best;
}

TMibNode* TMibScope::GetNodeByName(const QString& name) const
{
    TMibNode* best = GetModelNodeByName(name);
    for (auto it = FOwnNames.constFind(name); it != FOwnNames.cend() && it.key() == name; ++it)
        best = Earliest(best, it.value());
    return best;
}

TMibNode* TMibScope::GetNodeByOID(const QString& oid) const
{
    return Find(oid, TKeyIndex::Hash(oid));
}

TMibNode* TMibScope::Find(QStringView key, size_t hash) const
{
    // The reader's own nodes are consulted only when the model has no node at that key; a deleted
    // model node gives null without looking further.
    TMibNode* n = FModel->FindKey(key, hash);
    if (!n && FOwn.Count())
        n = FOwn.FindKey(key, hash);
    return n && !n->Deleted ? n : nullptr;
}

QString TMibScope::OID2MIB(const QString& oid) const
{
    return BuildMibName(oid, [this](QStringView prefix, size_t hash) { return Find(prefix, hash); });
}

QString TMibScope::OID2MIB(const QString& oid, const TMibNode& node) const
{
    return BuildMibName(oid, [&](QStringView prefix, size_t hash) -> const TMibNode* {
        // The node not yet added answers for its own OID, and that match comes before the stored
        // nodes.
        return SameText(prefix, node.OID) ? &node : Find(prefix, hash);
    });
}

QString TMibScope::OID2MIB(const QString& oid, const TMibNode& node, const QString& parentOid)
{
    // The parent's arcs must stand in the OID as they stand in the prefix text: no blank (quoted), no empty arc.
    const qsizetype n = parentOid.size();
    // For example, parentOid "1.3.6" with oid "1.3.6.1.4" qualifies, because oid[5] is the dot.
    // The loop rejects blanks, differing characters, and dots that start, end or double an arc.
    bool plainParent = n > 0 && oid.size() > n && oid[n] == QLatin1Char('.');
    for (qsizetype i = 0; plainParent && i < n; ++i) {
        const QChar c = parentOid[i];
        plainParent = c != QLatin1Char(' ') && c == oid[i] &&
                      (c != QLatin1Char('.') || (i > 0 && i + 1 < n && parentOid[i + 1] != QLatin1Char('.')));
    }
    if (!plainParent)
        return OID2MIB(oid, node);
    auto lookup = [&](QStringView prefix, size_t hash) -> const TMibNode* {
        return SameText(prefix, node.OID) ? &node : Find(prefix, hash);
    };
    // Only complete paths are cached; an incomplete one falls back to the full build on every
    // call.
    auto cached = FPaths.constFind(parentOid);
    if (cached == FPaths.cend()) {
        TMibNamePath path;
        ContinueMibName(parentOid, 0, path, lookup);
        if (!path.AllFound)
            return OID2MIB(oid, node);
        cached = FPaths.insert(parentOid, path);
    }
    // The path is copied so that extending it with the child's arcs leaves the cached parent path
    // unchanged.
    TMibNamePath path = *cached;
    ContinueMibName(oid, parentOid.size() + 1, path, lookup);
    return path.NamesText();
}

qint32 TMibScope::ReserveNode(const QString& key)
{
    // The key is checked against both the caller's model and the reader's own nodes.
    if (FModel->ContainsKey(key) || FOwn.ContainsKey(key))
        throw Exception(QStringLiteral("String list does not allow duplicates"));
    return ++FMaxID;
}

TMibNode* TMibScope::AddModelNode(const TMibNode& node)
{
    TMibNode* m = FModel->AddNode(node.OID);
    m->Assign(node);
    FModelNames.insert(m->Name, m);
    // The stamp moves with the model's own addition, so the next Reset keeps this index.
    FIndexedStamp = FModel->Stamp();
    return m;
}

TMibNode* TMibScope::AddOwnNode(const TMibNode& node)
{
    TMibNode* n = FOwn.AddNode(node.OID);
    n->Assign(node);
    FOwnNames.insert(n->Name, n);
    return n;
}

bool TMibScope::IsOwnNode(const TMibNode* node) const
{
    const int i = FOwn.IndexOf(node->OID);
    return i >= 0 && FOwn.Nodes(i) == node;
}

TMibNode* TMibScope::Promote(TMibNode* node)
{
    TMibNode* m = FModel->AddNode(node->OID);
    // The node is copied before it is removed from the index and from FOwn.
    m->Assign(*node);
    FOwnNames.remove(node->Name, node);
    FOwn.Delete(FOwn.IndexOf(node->OID));
    FModelNames.insert(m->Name, m);
    FIndexedStamp = FModel->Stamp();
    return m;
}

void TMibScope::Renamed(TMibNode* node, const QString& oldName)
{
    if (node->Name == oldName)
        return;
    // Cached paths may hold the old name, so all of them are dropped.
    FPaths.clear();
    // The node's name entry is kept in the index for the side it lives on.
    QMultiHash<QString, TMibNode*>& names = IsOwnNode(node) ? FOwnNames : FModelNames;
    names.remove(oldName, node);
    names.insert(node->Name, node);
}

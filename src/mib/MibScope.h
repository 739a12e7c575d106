// The reader's working view of the model while it reads a module: the caller's model itself plus the nodes
// that only the reader keeps (definitions without an OID value, placed objects whose parent the caller's model
// does not know). It answers like a full copy of the model taken at the start of the file would, without
// copying it, and keeps a name index so that parents are found by name in constant time.
#pragma once

#include "ToolsMIB.h"

#include <QMultiHash>

class TMibScope {
public:
    TMibScope();

    // Becomes the view of nodes; the name index over nodes survives from file to file of one batch as long as
    // the model changes only through its own operations and this reader.
    void Reset(TMibNodes& nodes);
    // Drops the name index; the next Reset builds it again.
    void Invalidate();

    TMibNode* GetNodeByOID(const QString& oid) const;
    // The first live node in key order with that name, over the model and the reader's own nodes.
    TMibNode* GetNodeByName(const QString& name) const;
    // The same look-up in the caller's model only.
    TMibNode* GetModelNodeByName(const QString& name) const;
    QString OID2MIB(const QString& oid) const;
    // OID2MIB as it would be with node (not yet added) in the view under its OID.
    QString OID2MIB(const QString& oid, const TMibNode& node) const;
    // The same for a node whose OID is parentOid, ".", and its number: a parent's path, once made, serves all
    // its children (objects of a module mostly come in runs under one parent).
    QString OID2MIB(const QString& oid, const TMibNode& node, const QString& parentOid);

    // Claims a key for a new node: raises the model's duplicate-key error when the key exists, else returns
    // the serial number the new node gets.
    qint32 ReserveNode(const QString& key);
    // Adds a copy of node under its OID to the caller's model, or to the nodes only the reader knows.
    TMibNode* AddModelNode(const TMibNode& node);
    TMibNode* AddOwnNode(const TMibNode& node);
    bool IsOwnNode(const TMibNode* node) const;
    // Moves one of the reader's nodes into the caller's model as a copy; returns the model's node.
    TMibNode* Promote(TMibNode* node);
    // Keeps the name index right after a node's Name changed.
    void Renamed(TMibNode* node, const QString& oldName);

    qint32 MaxID() const { return FMaxID; }

private:
    TMibNode* Find(QStringView key, size_t hash) const;
    static TMibNode* Earliest(TMibNode* best, TMibNode* candidate);
    void IndexModel();

    TMibNodes* FModel = nullptr;
    TMibNodes FOwn;
    qint32 FMaxID = 0;
    QMultiHash<QString, TMibNode*> FModelNames;
    QMultiHash<QString, TMibNode*> FOwnNames;
    // Complete name paths of parent OIDs (every prefix a node); a path stays right while no node is renamed.
    QHash<QString, TMibNamePath> FPaths;
    const TMibNodes* FIndexedModel = nullptr;
    quint64 FIndexedStamp = 0;
};

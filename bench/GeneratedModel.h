// A generated MIB model of realistic shape for benchmarks: tables of columns under enterprise subtrees.
#pragma once

#include "ToolsMIB.h"

#include <QStringList>

// Fills nodes with about count nodes; every node has a name, a syntax, a description and a name path.
inline void FillGeneratedModel(TMibNodes& nodes, int count, int descLength = 200)
{
    const QString desc = QString(descLength, QLatin1Char('d'));
    int made = 0;
    for (int module = 0; made < count; ++module) {
        const QString moduleName = QStringLiteral("GEN-MIB-%1").arg(module);
        const QString base = QStringLiteral("1.3.6.1.4.1.%1").arg(1000 + module);
        for (int table = 1; table <= 10 && made < count; ++table) {
            for (int column = 0; column <= 24 && made < count; ++column) {
                const QString oid = column == 0 ? QStringLiteral("%1.%2").arg(base).arg(table)
                                                : QStringLiteral("%1.%2.1.%3").arg(base).arg(table).arg(column);
                TMibNode* n = nodes.AddNode(oid);
                n->Name = QStringLiteral("gen%1t%2c%3").arg(module).arg(table).arg(column);
                n->ParentID = base;
                n->ModuleName = moduleName;
                n->Syntax = QStringLiteral("Integer32 (0..65535)");
                n->Access = QStringLiteral("read-only");
                n->Status = QStringLiteral("current");
                n->Desc = desc;
                n->MIBName = QStringLiteral("iso.org.dod.internet.private.enterprises.") + n->Name;
                n->NodeType = ntObjectType;
                n->New = true;
                n->Changed = true;
                ++made;
            }
        }
    }
}

inline QStringList GeneratedOids(const TMibNodes& nodes)
{
    QStringList oids;
    for (int i = 0; i < nodes.Count(); ++i)
        oids << nodes.Nodes(i)->OID;
    return oids;
}

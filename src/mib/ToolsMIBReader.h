// The MIB reader: one MIB module file (SMI text) into the model, with every problem collected as a line of text.
#pragma once

#include "MibScope.h"
#include "MibText.h"
#include "ToolsMIB.h"

#include <QHash>
#include <QStringList>

// Base type names that nothing resolved: kept sorted, letter case ignored, each name once.
class TUnknownDataTypes {
public:
    void Add(const QString& name);
    void Remove(const QString& name);
    void Clear() { FNames.clear(); }
    const QStringList& Names() const { return FNames; }

private:
    QStringList FNames;
};

class TMibReader {
public:
    TMibReader();

    // Reads the module in fName into nodes. Parse problems go to ParseErrors; a missing or unreadable file and
    // the model's own errors are raised.
    void LoadMibFile(const QString& fName, TMibNodes& nodes);
    // The same on text already read; fName only names the source in messages.
    void LoadMibText(const QString& text, const QString& fName, TMibNodes& nodes);

    TUnknownDataTypes UnknownDataTypes;
    TMibScope ScopeNodes;
    TMibNodes LostNodes;
    QString ModuleName;
    QStringList ParseErrors;

private:
    // Clause values of the definition being read.
    struct TClauses {
        QString Syntax;
        QString Access;
        QString Status;
        QString Desc;
        TNodeType NodeType = ntUnknown;
        TDataType DataType = dtUnknown;
    };

    void ReadModule(TTextCursor& text, const QString& fName, TMibNodes& nodes);
    void AddParseError(const QString& msg) { ParseErrors.append(msg); }
    void CheckNode(const TMibNode& node);
    void ParseImports(const QString& clause, TMibNodes& nodes);
    void RegisterMacro(const QString& macroName, TMibNodes& nodes);

    void ParseTypeAssignment(TMibNodes& nodes, TTextCursor& s, const QString& name);
    QString ReadTypeName(TTextCursor& s);
    QString ParseSyntax(const QString& typeName, TTextCursor& s, TMibNodes& nodes);
    void RegisterType(const QString& name, const QString& baseName, TTextCursor& s, TMibNodes& nodes);

    void ParseMacroInvocation(const QString& name, const QString& macroName, TMibNodes& nodes, TTextCursor& s);
    void PlaceDefinition(const QString& name, const QString& value, TMibNodes& nodes);
    void FillNode(TMibNode& node, const QString& name) const;
    void ParseOidAssignment(const QString& value, const QString& name, TMibNodes& nodes);
    void ResolveLostNodes(TMibNodes& nodes);

    TClauses FClauses;
};

// The module name and the names after each FROM of the IMPORTS clause, read without parsing the module;
// false when the text has no "DEFINITIONS ::= BEGIN" header.
bool ReadModuleImports(const QString& text, QString& moduleName, QStringList& imports);

// The basic MIB set that "Load basic MIBs" reads from the mibs folder beside the program, in reading order.
const QStringList& BasicMibFileNames();

// Files in an order where a module comes after the modules it imports from, as far as they are among the
// files; the others, unreadable files and cycles keep their given relative order. With texts, the files' texts
// as read stay there for the load that follows.
QStringList SortMibFilesByImports(const QStringList& files, QHash<QString, QString>* texts = nullptr);

// "..." unquoted: the text after the opening quote up to the closing one, "" standing for one quote; text that
// does not open with a quote, or lacks the closing one, stays as it is.
QString Unquote(const QString& text);

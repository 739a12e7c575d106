// The MIB reader. It works on the module's normalised text (single spaces, each line break written as
// space, CR, LF, space) and cuts keywords, words and delimited pieces off its front.
#include "ToolsMIBReader.h"

#include <QHash>
#include <vector>

namespace {

const QString Space = QStringLiteral(" ");
const QString LineBreak = QStringLiteral(" \r\n");

// Fills each %s with the next of a, b and c; a fourth %s is copied as written. For example,
// Fmt("Token unknown: [%s] %s", "IF-MIB", "foo") gives Token unknown: [IF-MIB] foo. Format bytes
// are read as Latin-1.
QString Fmt(const char* format, const QString& a, const QString& b = QString(), const QString& c = QString())
{
    // Message texts are filled in order, like a printf with %s; arguments are never re-scanned for markers.
    QString out;
    const QString* args[] = {&a, &b, &c};
    int next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next < 3) {
            out += *args[next++];
            ++p;
        } else {
            out += QLatin1Char(*p);
        }
    }
    return out;
}

// One reservation, so the three pieces are copied with one allocation.
QString Concat(QStringView a, QStringView b, QStringView c)
{
    QString out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

} // namespace

// ---- unknown data types ----

void TUnknownDataTypes::Add(const QString& name)
{
    // FNames stays sorted in CompareText order with no two names equal under it; the binary search
    // finds the place, and a name already present is ignored.
    auto it = std::lower_bound(FNames.begin(), FNames.end(), name,
                               [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    if (it != FNames.end() && CompareText(*it, name) == 0)
        return;
    FNames.insert(it, name);
}

void TUnknownDataTypes::Remove(const QString& name)
{
    auto it = std::lower_bound(FNames.begin(), FNames.end(), name,
                               [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    if (it != FNames.end() && CompareText(*it, name) == 0)
        FNames.erase(it);
}

// Only text that opens with a quote changes: a doubled quote stands for one, and the result ends
// at the first single closing quote, dropping whatever follows. For example, the text "a""b" x
// gives a"b.
QString Unquote(const QString& text)
{
    if (!text.startsWith(QLatin1Char('"')))
        return text;
    QString result;
    const QStringView view(text);
    qsizetype from = 1;
    for (;;) {
        const qsizetype quote = view.indexOf(QLatin1Char('"'), from);
        if (quote < 0)
            return text; // no closing quote
        result += view.mid(from, quote - from);
        if (quote + 1 < view.size() && view[quote + 1] == QLatin1Char('"')) {
            result += QLatin1Char('"');
            from = quote + 2;
        } else {
            return result;
        }
    }
}

// Only the head is normalised, not the whole file. False means no header; true with an empty list
// means no IMPORTS clause, which is searched case-sensitively. Each pass drops the symbols up to
// FROM and keeps the next word, so a, b FROM M1 c FROM M2 gives M1 and M2; text after the last
// module yields an empty name, which is skipped, as are repeats.
bool ReadModuleImports(const QString& text, QString& moduleName, QStringList& imports)
{
    TTextCursor s(NormalizeMibHead(text));
    bool found = false;
    moduleName = Trim(s.CutToken(u"DEFINITIONS ::= BEGIN", true, false, &found));
    imports.clear();
    if (!found)
        return false;
    s.CutToken(u" IMPORTS ", true, true, &found);
    if (!found)
        return true;
    TTextCursor clause(s.CutToken(u";"));
    while (!clause.IsEmpty()) {
        clause.CutToken(u" FROM ");
        clause.Trim();
        const QString name = clause.CutToken(u" ");
        if (!name.isEmpty() && !imports.contains(name))
            imports.append(name);
    }
    return true;
}

const QStringList& BasicMibFileNames()
{
    // Built on first use; every call returns the same list.
    static const QStringList names = {QStringLiteral("SNMPv2-SMI"),
                                      QStringLiteral("SNMPv2-TC"),
                                      QStringLiteral("SNMPv2-TM"),
                                      QStringLiteral("SNMPv2-CONF"),
                                      QStringLiteral("SNMPv2-MIB"),
                                      QStringLiteral("RFC1155-SMI"),
                                      QStringLiteral("RFC-1212"),
                                      QStringLiteral("RFC1213-MIB"),
                                      QStringLiteral("SNMP-FRAMEWORK-MIB.mib"),
                                      QStringLiteral("IANAifType-MIB"),
                                      QStringLiteral("if-mib"),
                                      QStringLiteral("HOST-RESOURCES-MIB"),
                                      QStringLiteral("NETWORK-SERVICES-MIB")};
    return names;
}

// Each file is placed after the files it imports: a file is ready once every listed module it
// imports is placed, and each round takes the earliest ready file. Imports of modules outside
// files, and of a file's own module, are ignored; when two files declare one module, the first
// claims it. With A importing B, the order is B, A. texts, when given, keeps each read text so the
// caller need not read it again.
QStringList SortMibFilesByImports(const QStringList& files, QHash<QString, QString>* texts)
{
    const int n = int(files.size());
    QStringList names(n);
    std::vector<QStringList> imports(static_cast<size_t>(n));
    QHash<QString, int> byName;
    for (int i = 0; i < n; ++i) {
        try {
            const QString text = LoadTextFromFile(files[i]);
            ReadModuleImports(text, names[i], imports[size_t(i)]);
            if (texts)
                texts->insert(files[i], text);
        } catch (const Exception&) {
            // Unreadable files keep their place; the load reports them.
        }
        if (!names[i].isEmpty() && !byName.contains(names[i]))
            byName.insert(names[i], i);
    }
    std::vector<std::vector<int>> deps(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (const QString& m : imports[size_t(i)]) {
            const int j = byName.value(m, -1);
            if (j >= 0 && j != i)
                deps[size_t(i)].push_back(j);
        }
    std::vector<bool> placed(static_cast<size_t>(n), false);
    QStringList order;
    for (int round = 0; round < n; ++round) {
        int pick = -1;
        for (int i = 0; i < n && pick < 0; ++i) {
            if (placed[size_t(i)])
                continue;
            bool ready = true;
            for (int j : deps[size_t(i)])
                ready = ready && placed[size_t(j)];
            if (ready)
                pick = i;
        }
        for (int i = 0; i < n && pick < 0; ++i)
            if (!placed[size_t(i)])
                pick = i; // a cycle: the earliest file goes first
        placed[size_t(pick)] = true;
        order.append(files[pick]);
    }
    return order;
}

// ---- the module ----

TMibReader::TMibReader()
{
    // The lost-node list starts without entries, so parked definitions are all it holds.
    LostNodes.Clear();
}

void TMibReader::LoadMibFile(const QString& fName, TMibNodes& nodes)
{
    LoadMibText(LoadTextFromFile(fName), fName, nodes);
}

void TMibReader::LoadMibText(const QString& text, const QString& fName, TMibNodes& nodes)
{
    // ScopeNodes is set up over nodes before reading; when reading throws, it is invalidated and
    // the error passes on to the caller.
    TTextCursor s(NormalizeMibText(text));
    try {
        ScopeNodes.Reset(nodes);
        ReadModule(s, fName, nodes);
    } catch (...) {
        ScopeNodes.Invalidate();
        throw;
    }
}

void TMibReader::CheckNode(const TMibNode& node)
{
    // A field over its length limit becomes a parse error instead of ending the load.
    try {
        node.CheckFields();
    } catch (const Exception& e) {
        AddParseError(e.Message());
    }
}

void TMibReader::ReadModule(TTextCursor& text, const QString& fName, TMibNodes& nodes)
{
    bool found = false;
    ModuleName = Trim(text.CutToken(u"DEFINITIONS ::= BEGIN", true, false, &found));
    if (!found || ModuleName.isEmpty()) {
        // Without the header line nothing here reads as a module; registering one would only store garbage.
        ModuleName.clear();
        AddParseError(Fmt(found ? "Module name missing before \"DEFINITIONS ::= BEGIN\": %s"
                                : "Module header \"DEFINITIONS ::= BEGIN\" not found: %s",
                          fName));
        return;
    }
    // ModuleLoaded ignores modules flagged deleted, so an unloaded module can be read again.
    if (nodes.ModuleLoaded(ModuleName)) {
        AddParseError(Fmt("Module already loaded: %s", ModuleName));
        return;
    }
    // Per-module state is cleared only once the header checks pass, and the module is registered
    // before its body so ParseImports can find it by name.
    UnknownDataTypes.Clear();
    LostNodes.Clear();
    TMibModule* module = nodes.Modules.Add();
    module->Name = ModuleName;
    module->New = true;

    while (!text.IsEmpty()) {
        text.Trim();
        const QString w1 = Trim(text.CutToken(u" "));
        // Every statement starts with a word: END closes the module, IMPORTS and EXPORTS run to
        // their semicolon, and otherwise the second word sets a macro definition, a module
        // identity, a type assignment, an OBJECT IDENTIFIER value and a macro invocation apart.
        if (w1 == QLatin1String("END"))
            break;
        if (w1 == QLatin1String("IMPORTS")) {
            ParseImports(text.CutToken(u";"), nodes);
            continue;
        }
        if (w1 == QLatin1String("EXPORTS")) {
            text.CutToken(u";");
            continue;
        }
        text.Trim();
        const QString w2 = Trim(text.CutToken(u" "));
        const QString key = UpperCase(w2);
        if (key == QLatin1String("MACRO")) {
            // Normalisation writes each line break as space, CR, LF, space, so this skips to an
            // END that ends its line.
            text.CutToken(u"END \r\n");
            RegisterMacro(w1, nodes);
        } else if (key == QLatin1String("MODULE-IDENTITY")) {
            ParseMacroInvocation(w1, w2, nodes, text);
        } else if (key == QLatin1String("::=")) {
            ParseTypeAssignment(nodes, text, w1);
        } else if (key == QLatin1String("OBJECT")) {
            const QString w3 = text.CutToken(u" ");
            if (UpperCase(w3) == QLatin1String("IDENTIFIER")) {
                // After IDENTIFIER come ::= and the braced value, cut off in that order.
                text.CutToken(u" ");
                text.CutToken(u"{");
                ParseOidAssignment(Trim(text.CutToken(u"}")), w1, nodes);
            }
        } else if (nodes.MacroRegistered(w2)) {
            // The reader's macro list is the model's: both get every macro a module defines.
            ParseMacroInvocation(w1, w2, nodes, text);
        } else {
            AddParseError(Fmt("Token unknown: [%s] %s", ModuleName, w2));
        }
    }

    // Only names still unknown at END are reported, since RegisterType removes a name used before
    // its definition. Of the nodes left parked, only the first in key order is named.
    for (const QString& name : UnknownDataTypes.Names())
        AddParseError(Fmt("Data type unknown: [%s] %s", ModuleName, name));
    ResolveLostNodes(nodes);
    if (LostNodes.Count() > 0)
        AddParseError(Fmt("Unable to find node: [%s] %s", ModuleName, LostNodes.Nodes(0)->MIBName));
}

void TMibReader::ParseImports(const QString& clause, TMibNodes& nodes)
{
    TTextCursor r(clause);
    while (!r.IsEmpty()) {
        // The same clause shape as in ReadModuleImports. Every module named is recorded as a
        // dependency, loaded or not; a missing one is also reported.
        r.CutToken(u" FROM ");
        r.Trim();
        const QString dependency = r.CutToken(u" ");
        TMibModule* module = nodes.Modules.GetModule(ModuleName);
        if (!module)
            throw Exception(Fmt("Internal error: module reference not found: %s", ModuleName));
        module->RegisterDependency(dependency);
        if (!nodes.Modules.GetModule(dependency))
            AddParseError(Fmt("Required module missing while processing [%s] : %s", ModuleName, dependency));
    }
}

void TMibReader::RegisterMacro(const QString& macroName, TMibNodes& nodes)
{
    // The first definition of a name wins across modules; a macro flagged deleted still counts
    // here.
    if (nodes.Macros.MacroExists(macroName))
        return;
    TMibMacro* macro = nodes.Macros.Add();
    macro->Name = macroName;
    macro->ModuleName = ModuleName;
    macro->New = true;
}

// ---- types ----

void TMibReader::ParseTypeAssignment(TMibNodes& nodes, TTextCursor& s, const QString& name)
{
    // s stands after ::=, so tok is the first word of the right-hand side.
    s.Trim();
    const QString tok = Trim(s.CutToken(u" "));
    const QString key = UpperCase(tok);
    if (key == QLatin1String("OBJECT")) {
        // An OBJECT IDENTIFIER type only has its syntax consumed; no data type entry is made.
        if (UpperCase(s.CutToken(u" ")) == QLatin1String("IDENTIFIER"))
            ParseSyntax(QStringLiteral("OBJECT IDENTIFIER"), s, nodes);
    } else if (key == QLatin1String("OCTET")) {
        if (PosText(QStringLiteral("STRING"), s.CutWord()) == 1)
            RegisterType(name, QStringLiteral("OCTET STRING"), s, nodes);
    } else if (key == QLatin1String("INTEGER")) {
        RegisterType(name, QStringLiteral("INTEGER"), s, nodes);
    } else if (key == QLatin1String("TEXTUAL-CONVENTION")) {
        // The base type follows SYNTAX at the start of a line. For DisplayString with SYNTAX OCTET
        // STRING (SIZE (0..255)), the entry maps DisplayString to OCTET STRING, and ParseSyntax,
        // resolving DisplayString through it, takes the size constraint to the end of the line.
        s.CutToken(u"\r\n SYNTAX ", true, true);
        const QString base = ReadTypeName(s);
        RegisterType(name, base, s, nodes);
    } else if (key == QLatin1String("CHOICE") || key == QLatin1String("SEQUENCE")) {
        // Without braces (SEQUENCE OF X) the type's text is the rest of its line; skipping to the next braces
        // would swallow the definitions in between.
        if (s.FirstNonBlank() == QLatin1Char('{')) {
            s.CutToken(u"{");
            s.CutToken(u"}");
        }
        RegisterType(name, tok, s, nodes);
        s.Trim();
    } else if (key == QLatin1String("[APPLICATION")) {
        // A missing IMPLICIT is only reported, but a tagged type other than INTEGER or OCTET
        // STRING throws and ends the whole load; INTEGER is matched as written, OCTET in any case.
        const QString tag = s.CutToken(u"]");
        s.Trim();
        const QString implicit = s.CutToken(u" ");
        if (implicit != QLatin1String("IMPLICIT"))
            AddParseError(Fmt("Token unknown: [%s] [APPLICATION %s %s", ModuleName, tag, implicit));
        const QString type = s.CutToken(u" ");
        if (type == QLatin1String("INTEGER")) {
            RegisterType(name, QStringLiteral("INTEGER"), s, nodes);
        } else if (UpperCase(type) == QLatin1String("OCTET")) {
            if (UpperCase(s.CutWord()) == QLatin1String("STRING"))
                RegisterType(name, QStringLiteral("OCTET STRING"), s, nodes);
        } else {
            throw Exception(Fmt("Token unknown: APPLICATION %s", type));
        }
        s.Trim();
    } else {
        AddParseError(Fmt("Token unknown: [%s] %s", ModuleName, tok));
    }
}

QString TMibReader::ReadTypeName(TTextCursor& s)
{
    s.Trim();
    // Joins the two-word names OCTET STRING and OBJECT IDENTIFIER; the word after OCTET or OBJECT
    // is consumed whether or not it completes the name.
    QString type = Trim(s.CutWord());
    const QString key = UpperCase(type);
    if (key == QLatin1String("OCTET")) {
        s.Trim();
        const QString word = s.CutWord();
        if (UpperCase(word) == QLatin1String("STRING"))
            type += Space + word;
    } else if (key == QLatin1String("OBJECT")) {
        s.Trim();
        const QString word = Trim(s.CutWord());
        if (UpperCase(word) == QLatin1String("IDENTIFIER"))
            type += Space + word;
        else
            AddParseError(Fmt("Token unknown: [%s] %s %s", ModuleName, type, word));
    }
    return type;
}

QString TMibReader::ParseSyntax(const QString& typeName, TTextCursor& s, TMibNodes& nodes)
{
    const QString written = typeName.isEmpty() ? ReadTypeName(s) : typeName;
    // The written name is resolved through the type chain first, so a convention such as
    // DisplayString takes its constraint as OCTET STRING does.
    const QString baseName = nodes.DataTypes.GetBasicDataType(written);
    const QString base = UpperCase(baseName);
    QString constraint;
    if (base == QLatin1String("BITS")) {
        constraint = Trim(s.CutToken(u"}") + QLatin1Char('}'));
    } else if (base == QLatin1String("OCTET STRING")) {
        constraint = Trim(s.CutToken(u"\r\n"));
    } else if (base == QLatin1String("OBJECT IDENTIFIER")) {
        // the type name says it all
    } else if (base == QLatin1String("SEQUENCE") || base == QLatin1String("CHOICE")) {
        constraint = s.CutToken(u"\r\n");
    } else if (base == QLatin1String("INTEGER")) {
        // An enumeration or range counts only when it starts on the type's own line.
        const QString restOfLine = s.CutToken(u"\r\n", false);
        if (!restOfLine.isEmpty() && restOfLine != Space)
            s.Trim();
        if (s.StartsWith(QLatin1Char('{')))
            constraint = Trim(s.CutToken(u"}") + QLatin1Char('}'));
        else if (s.StartsWith(QLatin1Char('(')))
            constraint = Trim(s.CutToken(u")") + QLatin1Char(')'));
    } else {
        // Noted for the report at the end of the module.
        UnknownDataTypes.Add(baseName);
    }
    s.Trim();
    // A type with no constraint ends with one trailing space, as in DisplayString followed by a
    // space.
    return written + Space + constraint;
}

void TMibReader::RegisterType(const QString& name, const QString& baseName, TTextCursor& s, TMibNodes& nodes)
{
    // Added before ParseSyntax so name resolves through this entry to baseName.
    TDataTypeAssignment* type = nodes.DataTypes.Add();
    type->BasicName = baseName;
    type->Assignment = name;
    type->ModuleName = ModuleName;
    type->New = true;
    UnknownDataTypes.Remove(name);
    ParseSyntax(name, s, nodes);
}

// ---- objects ----

void TMibReader::ParseMacroInvocation(const QString& name, const QString& macroName, TMibNodes& nodes, TTextCursor& s)
{
    // The clauses run to a ::= that starts a line; the value is the text between the braces after
    // it, such as ifEntry 1.
    TTextCursor body(Trim(s.CutToken(u"\r\n ::= ")));
    s.CutToken(u"{");
    const QString value = Trim(s.CutToken(u"}"));

    // Reset for each invocation so clauses of the previous definition do not carry over; other
    // macros leave them empty.
    FClauses = TClauses();
    const bool objectType = macroName == QLatin1String("OBJECT-TYPE");
    const bool notificationType = macroName == QLatin1String("NOTIFICATION-TYPE");
    if (objectType || notificationType) {
        FClauses.NodeType = objectType ? ntObjectType : ntTrap;
        while (!body.IsEmpty()) {
            const QStringView line = TrimView(body.CutTokenView(u"\r\n"));
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            const QStringView key = space < 0 ? line : line.left(space);
            const QStringView rest = space < 0 ? QStringView() : line.mid(space + 1);
            // Object types read their clause keywords in any case, notification types only as written.
            auto is = [&](const char16_t* keyword) {
                return objectType ? SameText(key, QStringView(keyword)) : key == QStringView(keyword);
            };
            if (is(u"STATUS")) {
                FClauses.Status = rest.toString();
            } else if (is(u"DESCRIPTION")) {
                if (objectType)
                    FClauses.Desc = Unquote(Trim(Concat(rest, LineBreak, body.Rest())));
                else
                    FClauses.Desc = Unquote(
                        AppendListItem(rest.toString(), Trim(body.RestString()), QStringLiteral("\r\n"), QString()));
                // DESCRIPTION takes the rest of the body, so clauses after it are not read; for
                // object types Unquote keeps only the quoted text.
                break;
            } else if (objectType && is(u"SYNTAX")) {
                // The clause is read again from a cursor holding its line and those after it, so a
                // constraint spread over lines is found; Concat copies rest before body gets its
                // new text, which the views into the old text need.
                body = TTextCursor(Concat(rest, LineBreak, body.Rest()));
                FClauses.Syntax = ParseSyntax(QString(), body, nodes);
                if (PosText(QStringLiteral("SEQUENCE"), FClauses.Syntax) == 1)
                    FClauses.DataType = dtSequence;
            } else if (objectType && (is(u"ACCESS") || is(u"MAX-ACCESS"))) {
                FClauses.Access = rest.toString();
            }
        }
    }
    PlaceDefinition(name, value, nodes);
    s.Trim();
}

void TMibReader::FillNode(TMibNode& node, const QString& name) const
{
    // Copies the parsed clauses and marks the node new and changed; OID, ParentID, ID and MIBName
    // are left to the caller.
    node.Name = name;
    node.ModuleName = ModuleName;
    node.Syntax = FClauses.Syntax;
    node.Access = FClauses.Access;
    node.Status = FClauses.Status;
    node.NodeType = FClauses.NodeType;
    node.Desc = FClauses.Desc;
    node.DataType = FClauses.DataType;
    node.New = true;
    node.Changed = true;
}

void TMibReader::PlaceDefinition(const QString& name, const QString& value, TMibNodes& nodes)
{
    if (value.isEmpty()) {
        // No OID value: the reader keeps the name for itself, under the name.
        TMibNode n;
        n.OID = name;
        n.ID = ScopeNodes.ReserveNode(name);
        n.Name = name;
        n.ModuleName = ModuleName;
        ScopeNodes.AddOwnNode(n);
        return;
    }
    // The value is the parent's name and a number: for interfaces 2 the parent is interfaces and
    // the number 2.
    QString number = value;
    QString parentName;
    CutToken(number, Space, true, parentName);
    const TMibNode* parent = ScopeNodes.GetNodeByName(parentName);
    if (!parent) {
        // Parked until the end of the module; the number waits in OID, the parent's name in MIBName.
        TMibNode* lost = LostNodes.AddNode(QString::number(LostNodes.MaxID));
        FillNode(*lost, name);
        CheckNode(*lost);
        lost->MIBName = parentName;
        lost->OID = number;
        return;
    }
    const QString oid = parent->OID + QLatin1Char('.') + number;
    if (TMibNode* n = ScopeNodes.GetNodeByOID(oid)) {
        // A node the reader holds for itself takes the definition in place and then goes through
        // Promote.
        if (ScopeNodes.IsOwnNode(n)) {
            const QString oldName = n->Name;
            FillNode(*n, name);
            ScopeNodes.Renamed(n, oldName);
            CheckNode(*n);
            n->MIBName = ScopeNodes.OID2MIB(oid);
            ScopeNodes.Promote(n);
            return;
        }
        // The node is the model's own: the reader's check and name path come first, as on a copy of it.
        TMibNode probe(*n);
        FillNode(probe, name);
        CheckNode(probe);
        // Called for its throw: a missing arc ends the load before the model's node is changed.
        ScopeNodes.OID2MIB(oid);
        // A node already in the model keeps its New flag, which FillNode would overwrite.
        const bool wasNew = n->New;
        const QString oldName = n->Name;
        FillNode(*n, name);
        n->New = wasNew;
        ScopeNodes.Renamed(n, oldName);
        CheckNode(*n);
        n->MIBName = nodes.OID2MIB(oid);
        return;
    }
    TMibNode n;
    n.OID = oid;
    n.ID = ScopeNodes.ReserveNode(oid);
    n.ParentID = parent->OID;
    FillNode(n, name);
    CheckNode(n);
    n.MIBName = ScopeNodes.OID2MIB(oid, n, parent->OID);
    ScopeNodes.AddModelNode(n);
}

void TMibReader::ParseOidAssignment(const QString& value, const QString& name, TMibNodes& nodes)
{
    if (value.isEmpty())
        return;
    // Each word before the final number is written name(number), and only the name counts: for iso
    // org(3) dod(6) 1 the parent moves from iso to org and then to dod, so the OID is dod's OID
    // plus .1; the numbers in parentheses are not used.
    QString number = value;
    QString parentName;
    CutToken(number, Space, true, parentName);
    qint32 unused;
    while (!TryStrToInt(number, unused)) {
        if (number.isEmpty()) {
            // No final number ({ parent } alone, or a last component written name(number)).
            AddParseError(Fmt("Unable to find node: [%s] %s", ModuleName, value));
            return;
        }
        QString word;
        CutToken(number, Space, true, word);
        const qsizetype paren = word.indexOf(QLatin1Char('('));
        parentName = paren >= 0 ? word.left(paren) : word;
    }
    const TMibNode* parent = ScopeNodes.GetNodeByName(parentName);
    // Unlike PlaceDefinition, an unknown parent is reported at once instead of parked.
    if (!parent) {
        AddParseError(Fmt("Unable to find node: [%s] %s", ModuleName, parentName));
        return;
    }
    const QString oid = parent->OID + QLatin1Char('.') + number;
    if (TMibNode* n = ScopeNodes.GetNodeByOID(oid)) {
        if (ScopeNodes.IsOwnNode(n)) {
            const QString oldName = n->Name;
            n->Name = name;
            n->ModuleName = ModuleName;
            ScopeNodes.Renamed(n, oldName);
            n->MIBName = ScopeNodes.OID2MIB(oid);
            n->Changed = true;
            CheckNode(*n);
            ScopeNodes.Promote(n);
            return;
        }
        // As in PlaceDefinition, the copy's name path is built first, so a missing arc throws
        // before the model's node changes.
        TMibNode probe(*n);
        probe.Name = name;
        probe.ModuleName = ModuleName;
        probe.MIBName = ScopeNodes.OID2MIB(oid);
        probe.Changed = true;
        CheckNode(probe);
        const QString oldName = n->Name;
        n->Name = name;
        n->ModuleName = ModuleName;
        ScopeNodes.Renamed(n, oldName);
        n->MIBName = nodes.OID2MIB(oid);
        n->Changed = true;
        CheckNode(*n);
        return;
    }
    TMibNode n;
    n.OID = oid;
    n.ID = ScopeNodes.ReserveNode(oid);
    n.New = true;
    n.Changed = true;
    n.ParentID = parent->OID;
    n.Name = name;
    n.ModuleName = ModuleName;
    n.MIBName = ScopeNodes.OID2MIB(oid, n, parent->OID);
    CheckNode(n);
    ScopeNodes.AddModelNode(n);
}

void TMibReader::ResolveLostNodes(TMibNodes& nodes)
{
    Q_UNUSED(nodes);
    // One pass from the last key down: a node parked under another parked node is placed only when its
    // parent was placed earlier in the pass.
    for (int i = LostNodes.Count() - 1; i >= 0; --i) {
        TMibNode* lost = LostNodes.Nodes(i);
        const QString parentName = lost->MIBName;
        const TMibNode* parent = ScopeNodes.GetNodeByName(parentName);
        if (!parent)
            continue;
        // MIBName held the parent's name and OID the number, both set when the node was parked.
        lost->OID = parent->OID + QLatin1Char('.') + lost->OID;
        ScopeNodes.ReserveNode(lost->OID);
        TMibNode n(*lost);
        n.ParentID = parent->OID;
        n.MIBName = ScopeNodes.OID2MIB(n.OID, n);
        // The caller's model gets the node only when it knows the parent's name too.
        if (const TMibNode* modelParent = ScopeNodes.GetModelNodeByName(parentName)) {
            n.New = true;
            n.Changed = true;
            n.ParentID = modelParent->OID;
            ScopeNodes.AddModelNode(n);
        } else {
            ScopeNodes.AddOwnNode(n);
        }
        // Deleting position i shifts only positions already visited.
        LostNodes.Delete(i);
    }
}

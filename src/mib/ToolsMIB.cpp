// The in-memory MIB model.
#include "ToolsMIB.h"

#include <algorithm>

namespace {

const QString Comma = QStringLiteral(",");
const QString Quote = QStringLiteral("\"");
// Appended to the OID of a stored node when its module is unloaded, so the plain OID key is free
// for a reload while the flagged copy stays in the model.
const QString DeletedSuffix = QStringLiteral("-DELETED");

// One counter shared by every model and raised before it is returned, so the first stamp is 1 and
// no two calls, in any model, give the same value.
quint64 NextStamp()
{
    static quint64 stamp = 0;
    return ++stamp;
}

} // namespace

// ---- modules ----

void TMibModule::Assign(const TMibModule& source)
{
    Name = source.Name;
    DependsOn = source.DependsOn;
    New = source.New;
    Deleted = source.Deleted;
}

// DependsOn is a comma-separated list; this check keeps RegisterDependency from writing one module
// twice.
bool TMibModule::DependencyExists(const QString& moduleName) const
{
    return ListContains(DependsOn, moduleName, QLatin1Char(','));
}

void TMibModule::RegisterDependency(const QString& moduleName)
{
    if (!DependencyExists(moduleName))
        DependsOn = AppendListItem(DependsOn, moduleName, Comma, Quote);
}

TMibModule* TMibModuleList::GetModule(const QString& name) const
{
    for (const auto& m : FItems)
        if (!m->Deleted && m->Name == name)
            return m.get();
    return nullptr;
}

void TMibModuleList::GetDependencyList(const QString& name, QString& depList) const
{
    CollectDependencies(name, depList, true);
}

// Depth-first: a module is appended to depList before its own imports are followed, and one
// already in depList is not followed again, which ends cycles. With A importing B and B importing
// A, collecting A appends B, then from B appends A, then stops at B, giving B,A; only a module's
// import of itself is skipped outright.
void TMibModuleList::CollectDependencies(const QString& name, QString& depList, bool raiseMissing) const
{
    const TMibModule* m = GetModule(name);
    if (!m) {
        // Only GetDependantList passes false: a module that is not loaded then ends its branch
        // quietly instead of raising.
        if (!raiseMissing)
            return;
        throw Exception(QStringLiteral("Internal error. Unable to find module reference: %1").arg(name));
    }
    QString rest = m->DependsOn;
    QString dep;
    while (!rest.isEmpty()) {
        CutToken(rest, Comma, true, dep);
        if (dep == name || ListContains(depList, dep, QLatin1Char(',')))
            continue;
        depList = AppendListItem(depList, dep, Comma, Quote);
        CollectDependencies(dep, depList, raiseMissing);
    }
}

QString TMibModuleList::GetDependantList(const QString& name) const
{
    // Only loaded modules depend on anything: an unloaded one, still listed until the store deletes it, is
    // skipped, and an import of a module that is not loaded simply leads nowhere.
    QString result;
    // Each loaded module's full closure is computed, so the cost grows with the number of modules
    // times the size of their closures.
    for (const auto& m : FItems) {
        if (m->Deleted)
            continue;
        QString deps;
        CollectDependencies(m->Name, deps, false);
        if (ListContains(deps, name, QLatin1Char(',')))
            result = AppendListItem(result, m->Name, Comma, Quote);
    }
    return result;
}

// ---- macros ----

void TMibMacro::Assign(const TMibMacro& source)
{
    Name = source.Name;
    ModuleName = source.ModuleName;
    Deleted = source.Deleted;
    New = source.New;
}

TMibMacro* TMibMacroList::GetMacroByName(const QString& name) const
{
    // Unlike GetModule, entries flagged Deleted match too, so MacroExists stays true for a stored
    // macro that UnloadModule only flagged.
    for (const auto& m : FItems)
        if (m->Name == name)
            return m.get();
    return nullptr;
}

// ---- data types ----

void TDataTypeAssignment::Assign(const TDataTypeAssignment& source)
{
    *this = source;
}

// Each base type's BasicName equals its Assignment, which is where GetBasicDataType stops walking
// a chain.
void TDataTypes::AddPredefined()
{
    for (const char* name : {"INTEGER", "SEQUENCE", "CHOICE", "OCTET STRING", "BITS"}) {
        TDataTypeAssignment* t = Add();
        t->BasicName = QString::fromLatin1(name);
        t->Assignment = t->BasicName;
    }
}

void TDataTypes::Clear()
{
    // The index goes with the entries it points into, then the base types come back, so a cleared
    // list still resolves INTEGER and the others.
    TItemCollection::Clear();
    ResetIndex();
    AddPredefined();
}

void TDataTypes::Delete(int index)
{
    // Deleting shifts every later position, so the whole index is dropped and rebuilt from the
    // start on the next look-up.
    TItemCollection::Delete(index);
    ResetIndex();
}

void TDataTypes::Assign(const TDataTypes& source)
{
    AssignItems(source);
    ResetIndex();
}

void TDataTypes::ResetIndex() const
{
    FAnyIndex.clear();
    FBasicIndex.clear();
    FIndexed = 0;
}

// FIndexed counts the entries already indexed; each call indexes only the tail added since. A name
// keeps the position of the first entry that has it: with a later entry Counter whose BasicName is
// INTEGER, INTEGER still maps to the predefined entry and Counter to the later one.
void TDataTypes::UpdateIndex() const
{
    // Entries only ever get appended between resets, so the first entry of a name keeps its index.
    for (; FIndexed < Count(); ++FIndexed) {
        const TDataTypeAssignment* t = Items(FIndexed);
        if (!FBasicIndex.contains(t->BasicName))
            FBasicIndex.insert(t->BasicName, FIndexed);
        if (!FAnyIndex.contains(t->BasicName))
            FAnyIndex.insert(t->BasicName, FIndexed);
        if (!FAnyIndex.contains(t->Assignment))
            FAnyIndex.insert(t->Assignment, FIndexed);
    }
}

int TDataTypes::FirstMatch(const QString& name) const
{
    UpdateIndex();
    return FAnyIndex.value(name, -1);
}

int TDataTypes::FirstBasicMatch(const QString& name) const
{
    UpdateIndex();
    return FBasicIndex.value(name, -1);
}

bool TDataTypes::KnownDataType(const QString& dataTypeName) const
{
    return FirstMatch(dataTypeName) >= 0;
}

bool TDataTypes::IsBasicDataType(const QString& dataTypeName) const
{
    return FirstBasicMatch(dataTypeName) >= 0;
}

QString TDataTypes::GetBasicDataType(const QString& dataTypeName) const
{
    // The entry that names the next link also matches that link by its BasicName, so each step lands on an
    // entry no later than the one before; a step that lands on the same entry ends the chain. Cycles of
    // assignments therefore end too: the first name of a cycle that was used as a base resolves to itself.
    QString name = dataTypeName;
    // For example, with an entry of BasicName OCTET STRING and Assignment DisplayString,
    // DisplayString lands on that entry and moves to OCTET STRING, which lands on the predefined
    // entry named after itself, so OCTET STRING is returned. An unknown name comes back unchanged.
    for (;;) {
        const int i = FirstMatch(name);
        if (i < 0 || Items(i)->BasicName == name)
            return name;
        name = Items(i)->BasicName;
    }
}

// ---- nodes ----

void TMibNode::CheckFields() const
{
    struct Field {
        const char* Label;
        const QString* Value;
        int Limit;
    };
    const Field fields[] = {{"OID", &OID, 1024},        {"ParentID", &ParentID, 1024},   {"Name", &Name, 256},
                            {"Desc", &Desc, 10240},     {"Syntax", &Syntax, 10240},      {"Access", &Access, 32},
                            {"Status", &Status, 32},    {"MIBName", &MIBName, 10240},    {"DefVal", &DefVal, 256},
                            {"Indexes", &Indexes, 512}, {"ModuleName", &ModuleName, 128}};
    for (const Field& f : fields) {
        // A value must be shorter than its limit, so a Name of 256 characters already fails; the
        // throw ends the loop, so only the first field over its limit is reported.
        if (f.Value->size() >= f.Limit)
            throw EInvalidMibField(QStringLiteral("Invalid field found in [%1] %2 (%3). \r\nField: %4 \r\nValue: %5")
                                       .arg(ModuleName, Name, OID, QString::fromLatin1(f.Label), *f.Value));
    }
}

// Each model gets a fresh stamp, then the nodes iso (1) and 0.
TMibNodes::TMibNodes() : FStamp(NextStamp())
{
    AddPredefined();
}

TMibNodes::~TMibNodes() = default;

size_t TMibNodes::LowerBound(QStringView key, bool& found) const
{
    // Searches FEntries alone, in CompareText order; callers settle first so that pending nodes
    // are not missed.
    size_t lo = 0;
    size_t hi = FEntries.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (CompareText(FEntries[mid].Key, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < FEntries.size() && CompareText(FEntries[lo].Key, key) == 0;
    return lo;
}

void TMibNodes::Touch()
{
    FStamp = NextStamp();
}

void TMibNodes::Settle() const
{
    // const because it only rearranges storage: the set of keys stays the same, so the stamp is
    // left alone. Sorting the pending nodes and merging them is one linear pass over the ordered
    // list.
    if (FPending.empty())
        return;
    auto less = [](const TEntry& a, const TEntry& b) { return CompareText(a.Key, b.Key) < 0; };
    std::sort(FPending.begin(), FPending.end(), less);
    std::vector<TEntry> merged;
    merged.reserve(FEntries.size() + FPending.size());
    std::merge(std::make_move_iterator(FEntries.begin()), std::make_move_iterator(FEntries.end()),
               std::make_move_iterator(FPending.begin()), std::make_move_iterator(FPending.end()),
               std::back_inserter(merged), less);
    FEntries.swap(merged);
    FPending.clear();
}

TMibNode* TMibNodes::AddNode(const QString& oid)
{
    // Keys are unique: a second node under an existing OID raises instead of replacing the first.
    if (FIndex.Contains(oid))
        throw Exception(QStringLiteral("String list does not allow duplicates"));
    auto node = std::make_unique<TMibNode>();
    node->OID = oid;
    TMibNode* result = node.get();
    // Loads and copies arrive in key order and extend the ordered list at its end.
    std::vector<TEntry>& list =
        FPending.empty() && (FEntries.empty() || CompareText(FEntries.back().Key, oid) < 0) ? FEntries : FPending;
    // For example, the constructor adds 1 and then 0; 0 does not sort after 1, so it waits in
    // FPending until the first positional access.
    list.push_back(TEntry{oid, std::move(node)});
    FIndex.Insert(list.back().Key, result);
    // MaxID starts at -2, so the constructor's iso node gets ID -1 and its 0 node gets 0.
    ++MaxID;
    result->ID = MaxID;
    Touch();
    return result;
}

void TMibNodes::AddPredefined()
{
    TMibNode* iso = AddNode(QStringLiteral("1"));
    iso->Name = QStringLiteral("iso");
    iso->ParentID = QStringLiteral("none");
    iso->NodeType = ntUnknown;
    iso->IsPredefined = true;

    TMibNode* zero = AddNode(QStringLiteral("0"));
    zero->Name = QStringLiteral("0");
    zero->ParentID = QStringLiteral("none");
    zero->NodeType = ntNull;
    zero->IsPredefined = true;
}

void TMibNodes::Clear()
{
    // The node list is left empty, without the predefined nodes, and MaxID keeps its value.
    FEntries.clear();
    FPending.clear();
    FIndex.Clear();
    Macros.Clear();
    DataTypes.Clear();
    Touch();
}

void TMibNodes::Assign(const TMibNodes& source)
{
    // Without this guard, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    // Settling puts all of the source's nodes in FEntries in key order, so the copies are appended
    // in that order and this model needs no settling.
    source.Settle();
    Macros.Assign(source.Macros);
    DataTypes.Assign(source.DataTypes);
    Modules.Assign(source.Modules);
    // MaxID then grows by one per copied node, ending at source.MaxID plus the node count.
    MaxID = source.MaxID;
    FEntries.reserve(source.FEntries.size());
    FIndex.Reserve(source.FEntries.size());
    for (const TEntry& e : source.FEntries) {
        auto node = std::make_unique<TMibNode>(*e.Node);
        TMibNode* copy = node.get();
        FEntries.push_back(TEntry{e.Key, std::move(node)});
        FIndex.Insert(FEntries.back().Key, copy);
        ++MaxID; // as AddNode would; the copied node keeps its own ID
    }
    Touch();
}

int TMibNodes::IndexOf(const QString& key) const
{
    // The hash answers absent keys without sorting in the pending nodes.
    if (!ContainsKey(key))
        return -1;
    Settle();
    bool found;
    const size_t pos = LowerBound(key, found);
    return found ? int(pos) : -1;
}

void TMibNodes::Delete(int index)
{
    // index is a position in settled key order and must lie in 0..Count()-1.
    Settle();
    FIndex.Remove(FEntries[size_t(index)].Key);
    FEntries.erase(FEntries.begin() + index);
    Touch();
}

TMibNode* TMibNodes::GetNodeByOID(const QString& oid) const
{
    // Nodes flagged Deleted are hidden here, unlike with FindKey.
    TMibNode* node = FIndex.Find(oid);
    return node && !node->Deleted ? node : nullptr;
}

TMibNode* TMibNodes::GetNodeByName(const QString& nodeName) const
{
    // A linear scan in key order, so of two nodes with one name the lower key wins; settling first
    // brings pending nodes into the scan.
    Settle();
    for (const TEntry& e : FEntries)
        if (!e.Node->Deleted && e.Node->Name == nodeName)
            return e.Node.get();
    return nullptr;
}

QString TMibNodes::OID2MIB(const QString& oid) const
{
    // The hash built arc by arc is passed along, so no prefix is hashed twice. With 1 present and
    // 1.5 absent, 1.5 gives iso.5; with 1.3 absent, 1.3.6 throws EMibNodeNotFound.
    return BuildMibName(oid, [this](QStringView prefix, size_t hash) -> const TMibNode* {
        const TMibNode* node = FIndex.Find(prefix, hash);
        return node && !node->Deleted ? node : nullptr;
    });
}

QString TMibNodes::OID2MIBSafe(const QString& oid) const
{
    try {
        return OID2MIB(oid);
    } catch (const Exception&) {
        return oid;
    }
}

void TMibNodes::UnloadModule(const QString& moduleName)
{
    Settle();
    // Walking down lets Delete(i) shift only positions already visited. A -DELETED key extends the
    // removed key, so once settled it lands at position i or above and this loop never meets it
    // again.
    for (int i = Count() - 1; i >= 0; --i) {
        TMibNode* node = Nodes(i);
        if (node->ModuleName != moduleName)
            continue;
        node->Deleted = true;
        // Deleted is set first so the kept copy carries it; the node is moved out so Delete frees
        // an empty pointer and old stays readable.
        std::unique_ptr<TMibNode> old = std::move(FEntries[size_t(i)].Node);
        Delete(i);
        // A node the store never saw is simply dropped.
        if (old->New)
            continue;
        // The stored row is deleted later by its plain OID; the key is freed so the module can be loaded again.
        TMibNode* kept = AddNode(old->OID + DeletedSuffix);
        kept->Assign(*old);
    }
    for (int i = Modules.Count() - 1; i >= 0; --i) {
        TMibModule* m = Modules.Items(i);
        if (m->Name != moduleName)
            continue;
        // Stored modules, macros and data types stay, flagged deleted; ones added since the last
        // store are removed outright. Only the first module of that name is handled.
        m->Deleted = true;
        if (m->New)
            Modules.Delete(i);
        break;
    }
    for (int i = Macros.Count() - 1; i >= 0; --i) {
        TMibMacro* m = Macros.Items(i);
        if (m->ModuleName != moduleName)
            continue;
        m->Deleted = true;
        if (m->New)
            Macros.Delete(i);
    }
    for (int i = DataTypes.Count() - 1; i >= 0; --i) {
        TDataTypeAssignment* t = DataTypes.Items(i);
        if (t->ModuleName != moduleName)
            continue;
        t->Deleted = true;
        if (t->New)
            DataTypes.Delete(i);
    }
}

// The data-access layer over Qt SQL.
#include "DbTools.h"

#include "FirebirdLock.h"
#include "ToolsUtils.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Compared case-insensitively with the connection's DriverName by QtDriverFor, but exactly by
// GetCurrentTimestampSQL and GetGeneratorValue.
const QString FirebirdDriverID = QStringLiteral("IB");

// Qt's driver for a DriverID of the connection string.
QString QtDriverFor(const QString& driverID)
{
    // Any other DriverID maps to an empty name, which SetConnected reports as an unknown driver
    // ID.
    if (SameText(driverID, FirebirdDriverID))
        return QStringLiteral("QIBASE");
    return QString();
}

// The server's own message is preferred, and the driver's text is used only when the server gave
// none.
QString ErrorText(const QSqlError& error)
{
    const QString db = Trim(error.databaseText());
    return db.isEmpty() ? Trim(error.driverText()) : db;
}

// Only ASCII letters, digits, '_' and '$' count, so ":name" ends at the first other character.
bool IsNameChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Replaces each ":name" outside string literals, quoted names and comments by "?"; names in placeholder order.
QString ToPositional(const QString& text, QStringList& names)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Quoted text is copied as is up to the matching quote. With no closing quote, the rest of
        // the text is copied. Example: "a = ':x' and b = :y" becomes "a = ':x' and b = ?" with
        // names [y].
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(text).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(text).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(text).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsNameChar(text[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(text[j]))
                ++j;
            names << text.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

// ---- connection ----

TQorConnection::TQorConnection()
{
    // Each connection gets its own registration name in QSqlDatabase's process-wide registry:
    // qor-connection-1, qor-connection-2 and so on.
    static QAtomicInteger<quint32> counter;
    FName = QStringLiteral("qor-connection-%1").arg(++counter);
}

TQorConnection::~TQorConnection()
{
    if (FDatabase.isValid()) {
        if (FInTransaction)
            FDatabase.rollback();
        FDatabase.close();
    }
    // The handle is released before removeDatabase, because Qt warns when a connection is removed
    // while a QSqlDatabase copy still refers to it.
    FDatabase = QSqlDatabase();
    if (QSqlDatabase::contains(FName))
        QSqlDatabase::removeDatabase(FName);
}

// The first Params item whose text before '=' matches name case-insensitively wins. The value is
// everything after the first '=', so "Password=a=b" gives "a=b". An absent name gives a null
// string.
QString TQorConnection::ParamValue(const QString& name) const
{
    for (const QString& item : Params) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && SameText(QStringView(item).left(eq), name))
            return item.mid(eq + 1);
    }
    return QString();
}

QString TQorConnection::ErrorTag() const
{
    return QStringLiteral("[Phys][%1]").arg(DriverName());
}

bool TQorConnection::Connected() const
{
    return FDatabase.isValid() && FDatabase.isOpen();
}

void TQorConnection::SetConnected(bool connected)
{
    // Asking for the current state does nothing, so changed Params need an explicit disconnect
    // first.
    if (connected == Connected())
        return;
    if (!connected) {
        if (FInTransaction)
            FDatabase.rollback();
        FInTransaction = false;
        FDatabase.close();
        return;
    }
    const QString driver = QtDriverFor(DriverName());
    if (driver.isEmpty())
        throw EDatabaseError(QStringLiteral("[Phys]Unknown driver ID: %1").arg(DriverName()));
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EDatabaseError(QStringLiteral("%1Database driver %2 is not installed").arg(ErrorTag(), driver));
    if (driver == QLatin1String("QIBASE"))
        PrepareFirebirdLock();

    // The parameters may have changed since the last open: start from a fresh registration.
    FDatabase = QSqlDatabase();
    if (QSqlDatabase::contains(FName))
        QSqlDatabase::removeDatabase(FName);
    FDatabase = QSqlDatabase::addDatabase(driver, FName);
    FDatabase.setDatabaseName(ParamValue(QStringLiteral("DataBase")));
    FDatabase.setUserName(ParamValue(QStringLiteral("User_Name")));
    FDatabase.setPassword(ParamValue(QStringLiteral("Password")));
    if (driver == QLatin1String("QIBASE"))
        FDatabase.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // Opening starts a new session. TQorQuery::Run compares this number and discards statements
    // prepared against the previous database handle.
    ++FSession;
    // On failure the message is taken before close, which would clear it, and the connection stays
    // closed.
    if (!FDatabase.open()) {
        const QString message = ErrorText(FDatabase.lastError());
        FDatabase.close();
        throw EDatabaseError(ErrorTag() + message);
    }
}

// Only one transaction at a time: a second start throws rather than nesting.
void TQorConnection::StartTransaction()
{
    if (!Connected())
        throw EDatabaseError(ErrorTag() + QStringLiteral("Connection is not open"));
    if (FInTransaction)
        throw EDatabaseError(ErrorTag() + QStringLiteral("A transaction is already active"));
    if (!FDatabase.transaction())
        throw EDatabaseError(ErrorTag() + ErrorText(FDatabase.lastError()));
    FInTransaction = true;
}

void TQorConnection::Commit()
{
    if (!FInTransaction)
        return;
    // On failure FInTransaction stays set, so a later Rollback, such as the one from
    // TQorTransaction's destructor, still runs.
    if (!FDatabase.commit())
        throw EDatabaseError(ErrorTag() + ErrorText(FDatabase.lastError()));
    FInTransaction = false;
}

void TQorConnection::Rollback()
{
    if (!FInTransaction)
        return;
    // The flag is cleared before the rollback, so a failing rollback is not tried again by a later
    // call.
    FInTransaction = false;
    if (!FDatabase.rollback())
        throw EDatabaseError(ErrorTag() + ErrorText(FDatabase.lastError()));
}

TQorTransaction::TQorTransaction(TQorConnection& connection) : FConnection(connection)
{
    FConnection.StartTransaction();
}

// An uncommitted transaction, including one whose Commit threw, is rolled back here. Errors are
// swallowed because a destructor may run while another exception is in flight.
TQorTransaction::~TQorTransaction()
{
    if (FDone)
        return;
    try {
        FConnection.Rollback();
    } catch (const Exception&) {
        // The error that brought us here is the one the caller sees.
    }
}

void TQorTransaction::Commit()
{
    FConnection.Commit();
    // FDone is set only after a successful commit.
    FDone = true;
}

// ---- parameters and fields ----

void TQorParam::SetAsString(const QString& value)
{
    // A null QString would be bound as SQL NULL, and "COLUMN = NULL" matches no row.
    FValue = value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

void TQorParam::SetAsInteger(qint32 value)
{
    FValue = QVariant(value);
}

QString TQorField::AsString() const
{
    if (FValue.isNull())
        return QString();
    // Text BLOBs arrive as the bytes of the connection's character set, UTF8.
    if (FValue.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(FValue.toByteArray());
    return FValue.toString();
}

qint32 TQorField::AsInteger() const
{
    if (FValue.isNull())
        return 0;
    // Text values are trimmed and parsed: " 42 " gives 42 and "x" gives 0, as does NULL.
    if (FValue.typeId() == QMetaType::QString || FValue.typeId() == QMetaType::QByteArray)
        return StrToIntDef(Trim(AsString()), 0);
    return FValue.toInt();
}

// ---- query ----

TQorQuery::TQorQuery(TQorConnection* connection) : FConnection(connection) {}

TQorQuery::~TQorQuery() = default;

// Prepared statements belong to the old connection's database, so the whole statement cache is
// dropped along with any open result set.
void TQorQuery::SetConnection(TQorConnection* connection)
{
    if (connection == FConnection)
        return;
    Close();
    FStatements.clear();
    FStatement = nullptr;
    FLines.clear();
    FConnection = connection;
}

void TQorQuery::RaiseError(const QString& message) const
{
    throw EDatabaseError((FConnection ? FConnection->ErrorTag() : QStringLiteral("[Phys]")) + message);
}

TQorQuery::TStatement& TQorQuery::Current()
{
    // The fast path compares the SQL lines with the ones last seen, so editing SQL in any way
    // leads to a lookup by joined text.
    if (FStatement && SQL == FLines)
        return *FStatement;
    const QString text = SQL.join(QLatin1Char('\n'));
    FLines = SQL;
    for (auto& s : FStatements) {
        if (s->Text == text) {
            FStatement = s.get();
            return *FStatement;
        }
    }
    auto s = std::make_unique<TStatement>();
    s->Text = text;
    QStringList placeholders;
    s->Positional = ToPositional(text, placeholders);
    // Repeated names share one value: "where A = :id or B = :ID" gives Names [id] and Slots [0,
    // 0], so one ParamByName call fills both placeholders.
    for (const QString& name : placeholders) {
        int index = -1;
        for (int i = 0; i < s->Names.size(); ++i)
            if (SameText(s->Names[i], name))
                index = i;
        if (index < 0) {
            index = int(s->Names.size());
            s->Names << name;
        }
        s->Slots.push_back(index);
    }
    // Values start unset. Run binds an unset value as NULL until ParamByName sets it, and set
    // values stay with the cached statement across later runs of the same text.
    s->Values.resize(size_t(s->Names.size()));
    // A routine alternates between a handful of texts; older ones are dropped unless a result set uses them.
    if (FStatements.size() >= 16 && FStatements.front().get() != FStatement &&
        (!FOpen || FStatements.front()->Query.get() != FOpen))
        FStatements.erase(FStatements.begin());
    // The current statement is always the newest entry, so the eviction check above never removes
    // the statement just built.
    FStatements.push_back(std::move(s));
    FStatement = FStatements.back().get();
    return *FStatement;
}

TQorParam& TQorQuery::ParamByName(const QString& name)
{
    TStatement& s = Current();
    for (int i = 0; i < s.Names.size(); ++i)
        if (SameText(s.Names[i], name))
            return s.Values[size_t(i)];
    // RaiseError always throws, so no return is needed after it.
    RaiseError(QStringLiteral("Parameter [%1] not found").arg(name));
}

qint64 TQorQuery::Run(bool returnsRows)
{
    // Closing first finishes any result set still open, so one query object runs one statement at
    // a time.
    Close();
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("[Phys]Query has no connection"));
    if (!FConnection->Connected())
        RaiseError(QStringLiteral("Connection is not open"));
    // After a reconnect, every prepared QSqlQuery refers to the old handle, so all are reset and
    // re-prepared on demand.
    if (FSession != FConnection->Session()) {
        for (auto& statement : FStatements)
            statement->Query.reset();
        FSession = FConnection->Session();
    }
    TStatement& s = Current();
    if (!s.Query) {
        auto query = std::make_unique<QSqlQuery>(FConnection->Database());
        query->setForwardOnly(true);
        if (!query->prepare(s.Positional))
            RaiseError(ErrorText(query->lastError()));
        s.Query = std::move(query);
    }
    QSqlQuery& q = *s.Query;
    // Slot i is the i-th "?" of Positional, and its value comes from the name it maps to.
    for (size_t i = 0; i < s.Slots.size(); ++i) {
        const QVariant& value = s.Values[size_t(s.Slots[i])].Value();
        // An unset parameter is NULL.
        q.bindValue(int(i), value.isValid() ? value : QVariant(QMetaType(QMetaType::QString)));
    }
    if (!q.exec())
        RaiseError(ErrorText(q.lastError()));
    TQorStatement trace;
    if (returnsRows) {
        FOpen = &q;
        // Field names are stored upper-cased, so FieldIndex matches them case-insensitively.
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            FFieldIndex.insert(UpperCase(record.fieldName(i)), i);
        // A forward-only query starts before its first row, so one next() either reaches it or
        // sets Eof for an empty result.
        FEof = !q.next();
    } else {
        // Read before finish(), which discards the count.
        trace.RowsAffected = q.numRowsAffected();
        q.finish();
    }
    // The trace hook, when set, sees every run with its text, parameter names and bound values.
    if (FConnection->StatementTrace()) {
        trace.SQL = s.Text;
        trace.ParamNames = s.Names;
        for (const TQorParam& p : s.Values)
            trace.ParamValues << p.Value();
        FConnection->StatementTrace()(trace);
    }
    return trace.RowsAffected;
}

qint64 TQorQuery::ExecSQL()
{
    return Run(false);
}

void TQorQuery::Open()
{
    Run(true);
}

// Calls at the end or with nothing open do nothing.
void TQorQuery::Next()
{
    if (FOpen && !FEof)
        FEof = !FOpen->next();
}

void TQorQuery::Close()
{
    if (FOpen)
        FOpen->finish();
    FOpen = nullptr;
    FEof = true;
    FFieldIndex.clear();
}

int TQorQuery::FieldCount() const
{
    return FOpen ? int(FFieldIndex.size()) : 0;
}

int TQorQuery::FieldIndex(const QString& name) const
{
    return FFieldIndex.value(UpperCase(name), -1);
}

TQorField TQorQuery::FieldByName(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        RaiseError(QStringLiteral("Field '%1' not found").arg(name));
    return Fields(index);
}

// Values are read from the live row, so fields are valid only between Open and the Next that
// reaches Eof.
TQorField TQorQuery::Fields(int index) const
{
    if (!FOpen || FEof)
        RaiseError(QStringLiteral("No current record"));
    if (index < 0 || index >= int(FFieldIndex.size()))
        RaiseError(QStringLiteral("Field index %1 out of range").arg(index));
    return TQorField(FOpen->value(index));
}

// ---- SQL helpers ----

void GetCurrentTimestampSQL(const TQorConnection& connection, QString& expr)
{
    // Only Firebird sets expr. For other drivers the caller's value is left unchanged.
    if (connection.DriverName() == FirebirdDriverID)
        expr = QStringLiteral("current_timestamp");
}

qint32 GetGeneratorValue(const QString& generatorName, TQorConnection& connection)
{
    if (connection.DriverName() != FirebirdDriverID)
        throw Exception(
            QStringLiteral("Call generator isn't realized for this driver: %1").arg(connection.DriverName()));
    TQorQuery query(&connection);
    query.SQL.clear();
    // gen_id with step 1 advances the generator and returns its new value. rdb$database has
    // exactly one row, so one value comes back. The generator name is formatted into the text
    // because identifiers cannot be bound as parameters.
    query.SQL << QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generatorName);
    query.Open();
    const qint32 value = query.Fields(0).AsInteger();
    query.Close();
    return value;
}

// Each call consumes a value, even if the ID is never used for a row.
qint32 GetNewProfileID(TQorConnection& connection)
{
    return GetGeneratorValue(QStringLiteral("GEN_SNMPPROFILES_ID"), connection);
}

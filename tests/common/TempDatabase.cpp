// Temporary Firebird databases for tests.
#include "TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <mutex>

namespace {

// Builds the path of the schema script from AVEZURO_SOURCE_DIR, which is compiled in;
// CreateDatabaseFile runs that script with the target file as its only argument.
QString CreateDbScript()
{
    return QString::fromUtf8(AVEZURO_SOURCE_DIR) + QStringLiteral("/scripts/create-db");
}

// One database per process made by the script; every test gets a copy, which is much faster than a new one.
struct TTemplate {
    std::unique_ptr<QTemporaryDir> Dir;
    QString Path;
    QString Error;
};

// std::call_once makes concurrent first callers wait for the one run of the script, and then all
// of them share its result. A failure is kept in Error with Path left empty, so every later
// TTempDatabase reports the same error and the script is never run again.
const TTemplate& Template()
{
    static TTemplate t;
    static std::once_flag once;
    std::call_once(once, [] {
        t.Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/avezuro-template-XXXXXX"));
        if (!t.Dir->isValid()) {
            t.Error = QStringLiteral("cannot create a temporary folder");
            return;
        }
        const QString path = t.Dir->filePath(QStringLiteral("template.fdb"));
        t.Error = TTempDatabase::CreateDatabaseFile(path);
        if (t.Error.isEmpty())
            t.Path = path;
    });
    return t;
}

} // namespace

// Waits up to 60 seconds. On a timeout the process is killed and awaited before the output is
// read. Success needs a normal exit, exit code 0 and the target file on disk; otherwise the merged
// stdout and stderr become the error text.
QString TTempDatabase::CreateDatabaseFile(const QString& target)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(CreateDbScript(), {target});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("scripts/create-db did not finish: ") + QString::fromLocal8Bit(process.readAll());
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFile::exists(target))
        return QStringLiteral("scripts/create-db failed: ") + QString::fromLocal8Bit(process.readAll());
    return QString();
}

TTempDatabase::TTempDatabase()
{
    const TTemplate& t = Template();
    if (t.Path.isEmpty()) {
        FError = t.Error;
        return;
    }
    // Each instance gets its own folder, removed together with FDir when the object is destroyed.
    FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/avezuro db XXXXXX"));
    if (!FDir->isValid()) {
        FError = QStringLiteral("cannot create a temporary folder");
        return;
    }
    const QString path = FDir->filePath(QStringLiteral("qor test.fdb"));
    if (!QFile::copy(t.Path, path)) {
        FError = QStringLiteral("cannot copy the template database to ") + path;
        return;
    }
    // Firebird needs to write the file: the copy must not inherit a read-only mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // FPath is set only after every step has succeeded, so Valid() is false after any earlier
    // return.
    FPath = path;
}

TTempDatabase::~TTempDatabase() = default;

QString TTempDatabase::Folder() const
{
    // Empty when the template failed, because FDir is never created in that case.
    return FDir ? FDir->path() : QString();
}

QString TTempDatabase::ConnectionString(const QString& userName, const QString& password) const
{
    // The DataBase pair is quoted so the blank in the folder name stays inside the path. The
    // three-argument arg() fills %1 to %3 in one pass, so a '%' in a name or password is not
    // substituted again.
    return QStringLiteral("DriverID=IB;\"DataBase=%1\";User_Name=%2;Password=%3").arg(FPath, userName, password);
}

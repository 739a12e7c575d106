// Choice of the embedded Firebird lock folder for users who cannot use the shared default.
#include "FirebirdLock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

const QString FirebirdDefaultLockFolder = QStringLiteral("/tmp/firebird");

QString ChooseFirebirdLockFolder(const QString& lockVariable, uint userID, bool defaultUsable)
{
    if (!lockVariable.isEmpty() || userID == 0 || defaultUsable)
        return QString();
    return QStringLiteral("/tmp/firebird-%1").arg(userID);
}

#ifdef Q_OS_UNIX
namespace {

bool UsableFolder(const QByteArray& path)
{
    struct stat info;
    return stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(path.constData(), R_OK | W_OK | X_OK) == 0;
}

// The folder exists or was made, is a real folder (not a link someone planted) and belongs to this user.
bool OwnFolder(const QByteArray& path, uid_t uid)
{
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
           access(path.constData(), R_OK | W_OK | X_OK) == 0;
}

} // namespace
#endif

void PrepareFirebirdLock()
{
#ifdef Q_OS_UNIX
    static std::once_flag once;
    std::call_once(once, [] {
        const uid_t uid = geteuid();
        const QString folder = ChooseFirebirdLockFolder(qEnvironmentVariable("FIREBIRD_LOCK"), uint(uid),
                                                        UsableFolder(QFile::encodeName(FirebirdDefaultLockFolder)));
        if (folder.isEmpty())
            return;
        QByteArray path = QFile::encodeName(folder);
        if (!OwnFolder(path, uid)) {
            // Someone else holds the name in /tmp: fall back to the user's cache folder.
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
            QDir().mkpath(cache);
            path = QFile::encodeName(cache + QStringLiteral("/firebird-lock"));
            if (!OwnFolder(path, uid))
                return;
        }
        qputenv("FIREBIRD_LOCK", path);
    });
#endif
}

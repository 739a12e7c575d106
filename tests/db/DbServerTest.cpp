// Server mode: the same connection string with "DataBase=host/port:path" reaches a Firebird server, the way
// several users share one MIB database. The test starts a private server on 127.0.0.1 with its own configuration
// and security database; it is skipped where the server package (firebird3.0-server) is not installed.
#include "DbManager.h"
#include "DbMibNodes.h"
#include "DbSNMPProfiles.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Fixed path of the server executable. SetUp skips the whole suite when it is absent.
const QString ServerBinary = QStringLiteral("/usr/sbin/firebird");

// A loopback port nobody listens on right now.
int FreeLoopbackPort()
{
    // Binding to port 0 makes the kernel choose an unused loopback port, which getsockname then
    // reads back. The socket is closed before the server starts so the server can bind the port.
    // If bind or getsockname fails, the function returns 0, which SetUp's ASSERT_GT rejects.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    // Succeeds only when the file opens and every byte of the UTF-8 text is written.
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class DbServerTest : public testing::Test {
protected:
    // The steps must run in this order. The configuration files and environment come first, then
    // the security database with user QOR, then the data file, and only then the server, which
    // reads all of them at start.
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body. TearDown still runs and finds the server not
        // running.
        if (!QFile::exists(ServerBinary))
            GTEST_SKIP() << "Firebird server not installed (package firebird3.0-server)";
        ASSERT_TRUE(Root.isValid());
        Port = FreeLoopbackPort();
        ASSERT_GT(Port, 0);
        ASSERT_TRUE(QDir(Root.path()).mkpath(QStringLiteral("lock")));
        ASSERT_TRUE(QDir(Root.path()).mkpath(QStringLiteral("data")));
        const QString security = Root.filePath(QStringLiteral("security.fdb"));
        // The server's own configuration: loopback only, a private security database, its own lock folder.
        ASSERT_TRUE(WriteFile(Root.filePath(QStringLiteral("firebird.conf")),
                              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                             "SecurityDatabase = %2\nAuthServer = Srp\nUserManager = Srp\n")
                                  .arg(Port)
                                  .arg(security)));
        // FIREBIRD now points at Root, so Firebird reads its configuration from there. The plugin
        // configuration is therefore copied in next to firebird.conf.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/etc/firebird/3.0/plugins.conf"),
                                Root.filePath(QStringLiteral("plugins.conf"))));
        Env = QProcessEnvironment::systemEnvironment();
        // Both isql-fb and the server inherit Env, so they use the private configuration and lock
        // folder rather than the system ones.
        Env.insert(QStringLiteral("FIREBIRD"), Root.path());
        Env.insert(QStringLiteral("FIREBIRD_LOCK"), Root.filePath(QStringLiteral("lock")));

        QProcess isql;
        isql.setProcessEnvironment(Env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")});
        ASSERT_TRUE(isql.waitForStarted(10000));
        // This runs before the server exists, so isql-fb creates the security database through
        // embedded access. It adds the QOR user that ConnectionString logs in as.
        isql.write(QStringLiteral("create database '%1' user 'SYSDBA'; create user QOR password 'gox'; commit;\n")
                       .arg(security)
                       .toUtf8());
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(30000));
        ASSERT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();

        Database = Root.filePath(QStringLiteral("data/qor.fdb"));
        // CreateDatabaseFile returns empty text on success and an error message otherwise.
        const QString error = TTempDatabase::CreateDatabaseFile(Database);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        Server.setProcessEnvironment(Env);
        Server.setProcessChannelMode(QProcess::MergedChannels);
        // waitForStarted only shows that the process is running, not that it is listening. Connect
        // therefore retries.
        Server.start(ServerBinary, {});
        ASSERT_TRUE(Server.waitForStarted(10000));
    }

    // Asks the server to stop with terminate. If it has not exited within 10 s, kill forces it, so
    // no server outlives the test.
    void TearDown() override
    {
        if (Server.state() == QProcess::NotRunning)
            return;
        Server.terminate();
        if (!Server.waitForFinished(10000)) {
            Server.kill();
            Server.waitForFinished(5000);
        }
    }

    QString ConnectionString(const QString& password = QStringLiteral("gox")) const
    {
        // With Port 3051, for example, the item reads
        // "DataBase=localhost/3051:<Root>/data/qor.fdb". The quotes keep the item whole even if
        // the temporary path contains blanks.
        return QStringLiteral("DriverID=IB;\"DataBase=localhost/%1:%2\";User_Name=QOR;Password=%3")
            .arg(Port)
            .arg(Database, password);
    }

    // Connects, giving the server a few seconds to start listening.
    void Connect(TQorConnection& connection)
    {
        Manager.ApplyConnectionString(ConnectionString(), connection);
        // Up to 51 tries, 200 ms apart, which allows about 10 s. It gives up at once if the server
        // process has exited, and prints its output. FAIL() only returns from this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        for (int attempt = 0;; ++attempt) {
            try {
                connection.SetConnected(true);
                return;
            } catch (const EDatabaseError& e) {
                if (attempt >= 50 || Server.state() == QProcess::NotRunning)
                    FAIL() << e.Message().toStdString() << "\n" << Server.readAll().toStdString();
                QThread::msleep(200);
            }
        }
    }

    QTemporaryDir Root;
    int Port = 0;
    QProcessEnvironment Env;
    QString Database;
    QProcess Server;
    TQorDatabaseManager Manager;
};

// Data saved through the first connection must be visible through a second one opened at the same
// time.
TEST_F(DbServerTest, StoresWorkThroughTheServer)
{
    TQorConnection first;
    ASSERT_NO_FATAL_FAILURE(Connect(first));
    EXPECT_EQ(first.DriverName(), QStringLiteral("IB"));

    TMibNodes saved;
    TMibModule* m = saved.Modules.Add();
    m->Name = QStringLiteral("SHARED-MIB");
    m->New = true;
    TMibNode* n = saved.AddNode(QStringLiteral("1.3.6.1.4.1.42"));
    n->Name = QStringLiteral("shared");
    // The accented character checks that non-ASCII text survives the round trip through the
    // server.
    n->Desc = QStringLiteral("Seen by every user \u00e9");
    n->New = true;
    n->Changed = true;
    SaveMibNodes(saved, first);
    TSNMPProfiles profiles;
    TSNMPProfile* p = profiles.Add();
    p->ID = GetNewProfileID(first);
    p->Password = QStringLiteral("pw");
    p->Changed = true;
    SaveSNMPProfiles(profiles, 0, first);

    // A second user's connection at the same time sees the same data.
    TQorConnection second;
    ASSERT_NO_FATAL_FAILURE(Connect(second));
    TMibNodes loaded;
    LoadMibNodes(loaded, second);
    ASSERT_NE(loaded.GetNodeByOID(QStringLiteral("1.3.6.1.4.1.42")), nullptr);
    EXPECT_EQ(loaded.GetNodeByOID(QStringLiteral("1.3.6.1.4.1.42"))->Desc, n->Desc);
    EXPECT_EQ(loaded.Modules.Count(), 1);
    TSNMPProfiles loadedProfiles;
    LoadSNMPProfiles(loadedProfiles, second);
    ASSERT_EQ(loadedProfiles.Count(), 1);
    EXPECT_EQ(loadedProfiles.Items(0)->Password, QStringLiteral("pw"));
    // The generator lives in the database, so the second connection continues from the first one's
    // 1 and gets 2.
    EXPECT_EQ(GetNewProfileID(second), 2);
}

TEST_F(DbServerTest, WrongPassword_RaisesTheServerMessage)
{
    TQorConnection probe;
    // The probe connection proves the server is listening. Without it, the wrong-password attempt
    // could fail merely because the server is not up yet.
    ASSERT_NO_FATAL_FAILURE(Connect(probe));
    TQorConnection connection;
    Manager.ApplyConnectionString(ConnectionString(QStringLiteral("wrong")), connection);
    try {
        connection.SetConnected(true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("[Phys][IB]Your user name and password are not defined")))
            << e.Message().toStdString();
    }
}

// avezuro-cli get|next|bulk|table end to end: the program run as a process against the test agent and the
// scripted responder, checked by output bytes, messages and exit codes.
#include "AgentTestSuite.h"
#include "SnmpClient.h"
#include "SnmpTestUtil.h"
#include "SnmpdFixture.h"
#include "TestPaths.h"
#include "ToolsSNMPUtils.h"
#include "UdpResponder.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TCliRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs the built avezuro-cli and waits up to 60 seconds. On time-out the process is killed and the
// run returns ExitCode -1 with empty output. A crash also gives -1, so only a normal exit reports
// the program's own code.
TCliRun RunCli(const QStringList& args)
{
    QProcess process;
    process.start(BinDir() + QStringLiteral("/avezuro-cli"), args);
    TCliRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

class CliAgentTest : public TAgentTestSuite {
protected:
    // The agent's port as text, for the -p option.
    QString Port() const { return QString::number(Agent()->Port()); }
};

struct OutputCase {
    const char* Name;
    QStringList Args; // PORT stands for the agent's port
    QByteArray Out;
};

class CliAgentOutputTest : public CliAgentTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(CliAgentOutputTest, PrintsOidTabValue)
{
    QStringList args = GetParam().Args;
    // Each PORT inside an argument becomes the agent's port, so the case tables can be written
    // before any agent runs.
    args.replaceInStrings(QStringLiteral("PORT"), Port());
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, GetParam().Out);
    EXPECT_EQ(run.Err, QByteArray());
}

// Each line is the OID, a tab, the value and a newline. An OID the agent lacks still prints its
// line with an empty value and exits 0.
INSTANTIATE_TEST_SUITE_P(Cases, CliAgentOutputTest,
                         testing::Values(OutputCase{"GetWithQuotes",
                                                    {"get", "127.0.0.1", "1.3.6.1.2.1.1.6.0", "-p", "PORT"},
                                                    "1.3.6.1.2.1.1.6.0\t" + TSnmpdAgent::SysLocation() + "\n"},
                                         OutputCase{
                                             "GetWithCommunityOption",
                                             {"get", "127.0.0.1", "1.3.6.1.2.1.1.4.0", "-c", "wicker", "-p", "PORT"},
                                             "1.3.6.1.2.1.1.4.0\t" + TSnmpdAgent::SysContact() + "\n"},
                                         OutputCase{"GetOfNoSuchNameIsEmpty",
                                                    {"get", "127.0.0.1", "1.3.6.1.2.1.1.99.0", "-p", "PORT"},
                                                    "1.3.6.1.2.1.1.99.0\t\n"}),
                         CaseName());

TEST_F(CliAgentTest, NextPrintsTheNextObject)
{
    // The expected line comes from a separate walk of the same subtree: the object after
    // sysDescr.0 is that walk's second row.
    const TCliRun run = RunCli({"next", "127.0.0.1", "1.3.6.1.2.1.1.1.0", "-p", Port()});
    EXPECT_EQ(run.ExitCode, 0);
    QList<TSnmpwalkRow> reference;
    QString error;
    ASSERT_TRUE(Agent()->Snmpwalk("1.3.6.1.2.1.1", reference, &error)) << error.toStdString();
    ASSERT_GE(reference.size(), 2);
    EXPECT_EQ(run.Out, reference[1].OID + '\t' + reference[1].Value + '\n');
}

TEST_F(CliAgentTest, BulkPrintsOneWindowOfTenRows)
{
    const TCliRun run = RunCli({"bulk", "127.0.0.1", "1.3.6.1.2.1.1", "-p", Port()});
    EXPECT_EQ(run.ExitCode, 0);
    QList<TSnmpwalkRow> reference;
    QString error;
    ASSERT_TRUE(Agent()->Snmpwalk("1.3.6.1.2.1.1", reference, &error)) << error.toStdString();
    ASSERT_GE(reference.size(), 10);
    const QList<QByteArray> lines = run.Out.split('\n');
    ASSERT_EQ(lines.size(), 11); // ten rows and the empty rest after the last newline
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lines[i].left(lines[i].indexOf('\t')), reference[i].OID);
        // TimeTicks rows are compared by OID only, because the tick count moves on between the
        // CLI's request and the reference walk.
        if (reference[i].Type != "Timeticks") {
            EXPECT_EQ(lines[i].mid(lines[i].indexOf('\t') + 1), reference[i].Value);
        }
    }
}

TEST_F(CliAgentTest, TablePrintsTheWalkWithHexForNonText)
{
    const TCliRun run = RunCli({"table", "127.0.0.1", "1.3.6.1.2.1.2.2", "-p", Port()});
    EXPECT_EQ(run.ExitCode, 0);
    QList<TSnmpwalkRow> reference;
    QString error;
    ASSERT_TRUE(Agent()->Snmpwalk("1.3.6.1.2.1.2.2", reference, &error)) << error.toStdString();
    QList<QByteArray> lines = run.Out.split('\n');
    // The output ends in a newline, so splitting leaves an empty last part. It is removed before
    // the line count is compared with the walk.
    ASSERT_EQ(lines.takeLast(), QByteArray());
    ASSERT_EQ(lines.size(), reference.size());
    for (int i = 0; i < reference.size(); ++i) {
        const qsizetype tab = lines[i].indexOf('\t');
        EXPECT_EQ(lines[i].left(tab), reference[i].OID);
        const QByteArray& type = reference[i].Type;
        // Only string, integer and OID rows are compared by value, through TableValueText. Rows of
        // other types are checked by OID alone.
        if (type == "STRING" || type == "INTEGER" || type == "OID") {
            EXPECT_EQ(lines[i].mid(tab + 1), TableValueText(reference[i].Value)) << reference[i].OID.data();
        }
    }
}

class CliResponderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FResponder.Start()); }
    QString Port() const { return QString::number(FResponder.Port()); }
    TUdpResponder FResponder;
};

TEST_F(CliResponderTest, CommunityOptionReachesTheRequest)
{
    // The echoed value holds the bytes 0x01 and 0xFF, and the expected output shows the CLI prints
    // them unescaped.
    FResponder.SetScript(ResponderScripts::Echo("raw\x01\xFF bytes", 4));
    const TCliRun run = RunCli({"get", "127.0.0.1", "1.3.6.1.2.1.1.1.0", "-c", "other", "-p", Port()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, QByteArray("1.3.6.1.2.1.1.1.0\traw\x01\xFF bytes\n")); // value bytes as they came
    ASSERT_EQ(FResponder.RequestCount(), 1);
    TSNMPRec request;
    // The request the responder saw is decoded to show that -c set the community and that get sent
    // PDU type 0xA0.
    ASSERT_TRUE(request.DecodeBuf(FResponder.Requests().at(0)));
    EXPECT_EQ(request.Community(), QByteArray("other"));
    EXPECT_EQ(request.PDUType(), 0xA0);
}

struct FailureCase {
    const char* Name;
    const char* Command;
    bool Listening; // else nothing listens on the port
    int ExitCode;
    QByteArray Err;
};

class CliFailureTest : public CliResponderTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliFailureTest, ReportsFailureOnStandardError)
{
    const FailureCase& c = GetParam();
    // While the responder listens, it answers with bytes that do not decode, which gives exit code
    // 1 and a message per command. next and table use the Get wording. With no listener, the
    // socket error gives exit code 2.
    FResponder.SetScript(ResponderScripts::Constant("garbage"));
    const QString port = c.Listening ? Port() : QString::number(FreeUdpPort());
    const TCliRun run = RunCli({QString::fromLatin1(c.Command), "127.0.0.1", "1.3.6.1.2.1.1", "-p", port});
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailureTest,
    testing::Values(
        FailureCase{"GetRefused", "get", true, 1, "Error occured during Get request\n"},
        FailureCase{"NextRefused", "next", true, 1, "Error occured during Get request\n"},
        FailureCase{"BulkRefused", "bulk", true, 1, "Error occured during Get bulk request\n"},
        FailureCase{"TableRefused", "table", true, 1, "Error occured during Get request\n"},
        FailureCase{"GetNoListener", "get", false, 2, "TCP/IP Socket error 10054: Connection reset by peer\n"},
        FailureCase{"BulkNoListener", "bulk", false, 2, "TCP/IP Socket error 10054: Connection reset by peer\n"},
        FailureCase{"TableNoListener", "table", false, 2, "TCP/IP Socket error 10054: Connection reset by peer\n"}),
    CaseName());

struct UsageCase {
    const char* Name;
    QStringList Args;
    QByteArray Err;
};

class CliUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, WrongArgumentsPrintUsage)
{
    // Every case exits with code 2 and writes nothing to standard output. Bad arguments print the
    // usage line of the command given. An empty host passes the argument check and fails at the
    // name lookup instead.
    const TCliRun run = RunCli(GetParam().Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, GetParam().Err);
    EXPECT_EQ(run.Out, QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    testing::Values(
        UsageCase{"MissingOid", {"get", "127.0.0.1"}, "usage: avezuro-cli get HOST OID [-p PORT] [-c COMMUNITY]\n"},
        UsageCase{"UnknownOption",
                  {"table", "127.0.0.1", "1.3", "-x", "1"},
                  "usage: avezuro-cli table HOST OID [-p PORT] [-c COMMUNITY]\n"},
        UsageCase{"OptionWithoutValue",
                  {"bulk", "127.0.0.1", "1.3", "-p"},
                  "usage: avezuro-cli bulk HOST OID [-p PORT] [-c COMMUNITY]\n"},
        UsageCase{"EmptyHostIsNotFound", {"next", "", "1.3"}, "TCP/IP Socket error 11001: Host not found\n"}),
    CaseName());

} // namespace

// avezuro-cli secret: the built program enciphers and deciphers one value and reports errors by exit code.
#include "TestPaths.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Exit code and both output streams of one run, decoded as UTF-8.
struct TRun {
    int ExitCode;
    QString Out;
    QString Err;
};

// Starts the built program from BinDir() and waits up to 30 seconds; the EXPECTs record a hang or
// crash but still return what was read, so the caller's checks run too.
TRun RunCli(const QStringList& args)
{
    QProcess process;
    process.start(BinDir() + QStringLiteral("/avezuro-cli"), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CliSecretTest, EncryptPrintsTheEncipheredText)
{
    const TRun run = RunCli({QStringLiteral("secret"), QStringLiteral("encrypt"), QStringLiteral("public1")});
    EXPECT_EQ(run.ExitCode, 0);
    // The same text CipherString gives for this input in the cipher tests, plus a newline, so the
    // program and that function must agree.
    EXPECT_EQ(run.Out, QStringLiteral("51fwkEwRm64=\n"));
    EXPECT_EQ(run.Err, QString());
}

TEST(CliSecretTest, DecryptRoundTripsLatin1Text)
{
    // Only Latin-1 characters, since characters above Latin-1 do not survive the cipher.
    const QString plain = QStringLiteral("Grüße, SYSDBA;masterkey");
    const TRun encrypted = RunCli({QStringLiteral("secret"), QStringLiteral("encrypt"), plain});
    ASSERT_EQ(encrypted.ExitCode, 0);
    // trimmed() drops the newline of the first run before the text is passed back.
    const TRun decrypted = RunCli({QStringLiteral("secret"), QStringLiteral("decrypt"), encrypted.Out.trimmed()});
    EXPECT_EQ(decrypted.ExitCode, 0);
    EXPECT_EQ(decrypted.Out, plain + QLatin1Char('\n'));
}

TEST(CliSecretTest, DecryptOfAnEmptyTextIsEmpty)
{
    // An empty argument is still one argument, so this is no usage error; deciphering it prints
    // just a newline.
    const TRun run = RunCli({QStringLiteral("secret"), QStringLiteral("decrypt"), QString()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, QStringLiteral("\n"));
}

struct TFailureCase {
    const char* Name;
    QStringList Args;
    const char* Err;
};

class CliSecretFailureTest : public testing::TestWithParam<TFailureCase> {};

TEST_P(CliSecretFailureTest, ExitsWithTwoAndTheMessage)
{
    const TRun run = RunCli(QStringList{QStringLiteral("secret")} + GetParam().Args);
    // Each failure exits with 2, prints nothing on stdout and only its message on stderr.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, QString::fromUtf8(GetParam().Err));
}

// Expected for any wrong argument count or unknown mode.
const char Usage[] = "usage: avezuro-cli secret encrypt|decrypt TEXT\n";

// "ab!d" fails Base64 decoding; "AAAA" decodes, but its three bytes are shorter than one cipher
// block.
INSTANTIATE_TEST_SUITE_P(
    Failures, CliSecretFailureTest,
    testing::Values(
        TFailureCase{
            "bad_character", {QStringLiteral("decrypt"), QStringLiteral("ab!d")}, "Invalid Base64 Character\n"},
        TFailureCase{"too_short", {QStringLiteral("decrypt"), QStringLiteral("AAAA")}, "Invalid file format\n"},
        TFailureCase{"no_arguments", {}, Usage}, TFailureCase{"no_text", {QStringLiteral("encrypt")}, Usage},
        TFailureCase{"unknown_mode", {QStringLiteral("hash"), QStringLiteral("x")}, Usage},
        TFailureCase{"extra_argument", {QStringLiteral("encrypt"), QStringLiteral("a"), QStringLiteral("b")}, Usage}),
    [](const testing::TestParamInfo<TFailureCase>& param) { return std::string(param.param.Name); });

} // namespace

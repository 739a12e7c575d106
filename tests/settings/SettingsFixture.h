// Per-user settings in a temporary folder, so that tests never touch the real user's settings.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Home.path());
    }

    QString SettingsFile() const { return Home.path() + QStringLiteral("/Vandrel/Vandrel Mib Browser.conf"); }

    QSettings Stored() const { return QSettings(SettingsFile(), QSettings::IniFormat); }

    QTemporaryDir Home;
};

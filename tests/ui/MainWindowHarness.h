// A main window on a temporary database with its own settings folder, for GUI tests: the real start and close
// sequences run, message boxes are answered through the dialog hooks.
#pragma once

#include "DbManager.h"
#include "DbSettings.h"
#include "MIBBrowserMainUI.h"
#include "MibTreeView.h"
#include "TempDatabase.h"
#include "TestPaths.h"
#include "ToolsEncrypt.h"
#include "ToolsMIBReader.h"
#include "UiDialogs.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class TMainWindowHarness {
public:
    // Call once per test executable, before the first window.
    static void InitOnce()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
        QCoreApplication::setApplicationName(QStringLiteral("Vandrel Mib Browser"));
        CreateDatabaseManager();
        TDialogHooks::SetActive(true);
        SetBasicMibsFolder(BasicMibsDir());
    }

    // Call once per test executable, after the last window: the connection goes before the client library.
    static void FreeOnce() { FreeDatabaseManager(); }

    // A fresh database, INI folder and settings folder.
    bool Prepare(QString* error)
    {
        FDatabase = std::make_unique<TTempDatabase>();
        FFolder = std::make_unique<QTemporaryDir>();
        FSettings = std::make_unique<QTemporaryDir>();
        if (!FDatabase->Valid()) {
            *error = FDatabase->Error();
            return false;
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings->path());
        SetDbFolder(FFolder->path());
        WriteDbIniValue(QStringLiteral("DB"), QStringLiteral("Params"),
                        CipherString(FDatabase->ConnectionString(), true, SecretKeyText));
        TDialogHooks::Clear();
        return true;
    }

    // Creates and shows the window; null when the start failed.
    TfrmMIBBrowserMainUI* Start()
    {
        Window = std::make_unique<TfrmMIBBrowserMainUI>();
        if (!Window->Started())
            return nullptr;
        Window->show();
        if (!QTest::qWaitForWindowExposed(Window.get()))
            return nullptr;
        return Window.get();
    }

    // Closes the window through its own close command and frees it, as the program's end does.
    bool Close()
    {
        if (!Window)
            return true;
        const bool closed = Window->close();
        if (closed)
            Window.reset();
        return closed;
    }

    // Reads the basic set straight into the window's model and rebuilds the tree.
    void LoadBasicSet()
    {
        TMibReader reader;
        for (const QString& name : BasicMibFileNames())
            reader.LoadMibFile(BasicMibsDir() + QLatin1Char('/') + name, Window->Nodes);
        Window->UpdateTree(Window->Nodes);
    }

    TMibTreeItem* Item(const QString& oid) const { return Window->FindNodeByOID(oid); }

    QStringList ChildNames(const QString& oid) const
    {
        QStringList names;
        if (const TMibTreeItem* item = Item(oid))
            for (const TMibTreeItem* child : item->Children)
                names << child->Node->Name;
        return names;
    }

    QStringList ChildOids(const QString& oid) const
    {
        QStringList oids;
        if (const TMibTreeItem* item = Item(oid))
            for (const TMibTreeItem* child : item->Children)
                oids << child->Node->OID;
        return oids;
    }

    QString SelectedOid() const
    {
        const TMibTreeItem* item = Window->tvMIB->SelectedItem();
        return item ? item->Node->OID : QString();
    }

    const TTempDatabase& Database() const { return *FDatabase; }

    std::unique_ptr<TfrmMIBBrowserMainUI> Window;

private:
    std::unique_ptr<TTempDatabase> FDatabase;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<QTemporaryDir> FSettings;
};

// Helpers shared by the profile editor's tests: finding controls, reading the list, typing as a user does, and
// acting on the editor once it shows modally.
#pragma once

#include "QorEditSNMPProfilesUI.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

template <class T> T* Control(QWidget* dialog, const char* name)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("control %s not found", name);
    return control;
}

inline QStringList Captions(TfrmEditSNMPProfilesUI* d)
{
    QStringList captions;
    for (int i = 0; i < d->lvProfiles->topLevelItemCount(); ++i)
        captions << d->lvProfiles->topLevelItem(i)->text(0);
    return captions;
}

inline void FocusOn(QWidget* widget)
{
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

// Replaces the text of a field the way a user does: into the field, select everything, type.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    FocusOn(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

// Runs action on the profile editor once it shows modally and is active; closes it with Cancel if the action
// left it open (for example after a failed check), so the test never hangs in exec().
inline void WhenShown(std::function<void(TfrmEditSNMPProfilesUI*)> action)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        auto* dialog = qobject_cast<TfrmEditSNMPProfilesUI*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && dialog->isActiveWindow()) {
            action(dialog);
            if (dialog->isVisible())
                dialog->reject();
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

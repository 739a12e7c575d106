// Drives the modal dialogs that a command opens while it runs: each is handed to the next queued handler, which
// reads it and closes it; a dialog without a handler is recorded and rejected, so a test never hangs on it.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

class TModalDialogDriver {
public:
    using THandler = std::function<void(QDialog*)>;

    TModalDialogDriver()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    }

    // The handler for the next modal dialog that opens.
    void Expect(THandler handler) { FHandlers.push_back(std::move(handler)); }

    // Runs command to its end; every modal dialog it opens meanwhile is handled.
    void Run(const std::function<void()>& command)
    {
        FTimer.start();
        command();
        FTimer.stop();
    }

    // Class names of the dialogs seen, in order.
    QStringList Seen;
    // Dialogs that opened without a handler, or that their handler left open.
    int Unhandled = 0;
    // Handlers queued but never used.
    int Pending() const { return int(FHandlers.size()); }

    void Reset()
    {
        FHandlers.clear();
        Seen.clear();
        Unhandled = 0;
    }

private:
    void Poll()
    {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // The handler may run the event loop (a nested command); no second poll reaches the same dialog.
        FTimer.stop();
        Seen << QString::fromLatin1(dialog->metaObject()->className());
        if (FHandlers.empty()) {
            ++Unhandled;
        } else {
            const THandler handler = std::move(FHandlers.front());
            FHandlers.pop_front();
            handler(dialog);
            if (dialog && dialog->isVisible())
                ++Unhandled;
        }
        if (dialog && dialog->isVisible())
            dialog->reject();
        FTimer.start();
    }

    QTimer FTimer;
    std::deque<THandler> FHandlers;
};

// Clicks the check box of a check-list entry with the mouse, as the user does.
inline void ClickCheckBox(QListWidget* list, QListWidgetItem* item)
{
    list->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = item->checkState();
    option.text = item->text();
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

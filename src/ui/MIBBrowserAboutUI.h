// The about box, the maker's web address and the help: the user's manual is HTML shown in a help window
// inside the program.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The maker's web site, opened by the Help menu and the about box.
extern const QString CompanyURL;

class TfrmMibBrowserAboutUI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMibBrowserAboutUI(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* lVer;
    QLabel* lNotice;
    QLabel* lCompanyURL;
    QPushButton* bOK;

    void lCompanyURLClick();
};

void ShowAboutBox(QWidget* parent = nullptr);

// The full path of the help file: the program's folder and "qor.chm". On this platform the name stands for the
// HTML manual installed beside the program (the folder "help"), and a topic is one of its pages.
QString& HelpFileName();
// Shows topic (for example "mib_browser_interface.htm") of the manual in the help window; the request text
// is HelpFileName() + "::/" + topic, as the compiled help takes it.
void ShowHelpTopic(const QString& topic);

// The "Reader" page.
#include "ReaderPage.h"

#include "MibIcons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

// Each child widget gets an object name, so it can be found by name with findChild, and all of
// them are laid out in one grid of seven rows and four columns.
TReaderPage::TReaderPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsReader"));
    edtHost = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    edtHost->setObjectName(QStringLiteral("edtHost"));
    edtPort = new QSpinBox(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    // The range is the whole UDP port range, and the default of 161 is the usual port of an SNMP
    // agent.
    edtPort->setRange(0, 65535);
    edtPort->setValue(161);
    edtPort->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    cbxSNMPProfiles = new QComboBox(this);
    cbxSNMPProfiles->setObjectName(QStringLiteral("cbxSNMPProfiles"));
    cbxSNMPProfiles->setEditable(false);
    cbxSNMPProfiles->setMinimumContentsLength(12);
    sbBrowseActions = new QToolButton(this);
    sbBrowseActions->setObjectName(QStringLiteral("sbBrowseActions"));
    sbBrowseActions->setIcon(ToolsIcon());
    sbBrowseActions->setToolTip(QStringLiteral("SNMP Profiles"));
    sbBrowseActions->setAutoRaise(true);
    edtOIDToGet = new QLineEdit(this);
    edtOIDToGet->setObjectName(QStringLiteral("edtOIDToGet"));

    // Auto-default is turned off, so these buttons do not become the default button when they get
    // the focus.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    bGet = button("bGet", "Get");
    bGetNext = button("bGetNext", "Get next");
    bGetBulk = button("bGetBulk", "Get bulk");
    bGetTable = button("bGetTable", "Get table");
    bClearResults = button("bClearResults", "Clear results");

    lvResults = new QTreeWidget(this);
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->setColumnCount(3);
    lvResults->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("OID"), QStringLiteral("Value")});
    lvResults->setRootIsDecorated(false);
    lvResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lvResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResults->setUniformRowHeights(true);
    // A right click on the list shows the actions added to the list with addAction, not a menu
    // built by hand.
    lvResults->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvResults->header()->setStretchLastSection(true);
    // Name gets 100 pixels and OID gets 170, and Value takes the rest because the last section
    // stretches.
    lvResults->setColumnWidth(0, 100);
    lvResults->setColumnWidth(1, 170);

    // The buddy ties each caption to its field, so a mnemonic in the caption would move the focus
    // to that field.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setVerticalSpacing(2);
    // Host stretches; port, profile and its button keep their distance from the right edge.
    grid->addWidget(label("Host:", edtHost), 0, 0);
    grid->addWidget(label("Port:", edtPort), 0, 1);
    // The profile caption spans columns 2 and 3, so it sits above both the combo box and its tool
    // button.
    grid->addWidget(label("SNMP Profile:", cbxSNMPProfiles), 0, 2, 1, 2);
    grid->addWidget(edtHost, 1, 0);
    grid->addWidget(edtPort, 1, 1);
    grid->addWidget(cbxSNMPProfiles, 1, 2);
    grid->addWidget(sbBrowseActions, 1, 3);
    grid->addWidget(label("OID:", edtOIDToGet), 2, 0, 1, 4);
    grid->addWidget(edtOIDToGet, 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bGet, bGetNext, bGetBulk, bGetTable})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(bClearResults);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->addWidget(label("Results:", lvResults), 5, 0, 1, 4);
    grid->addWidget(lvResults, 6, 0, 1, 4);
    // Only column 0 stretches, so when the page gets wider the host field takes the extra width.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(6, 1);
    // Rows 2 and 5 hold only captions, and they get the font height plus 6 pixels, so a 16-pixel
    // font gives 22 pixels.
    grid->setRowMinimumHeight(2, fontMetrics().height() + 6);
    grid->setRowMinimumHeight(5, fontMetrics().height() + 6);
}

QString TReaderPage::PortText() const
{
    // The text comes from value() and not from the edit's text, so it is plain decimal digits: 161
    // gives "161".
    return QString::number(edtPort->value());
}

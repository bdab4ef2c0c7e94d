/*
 * Lets the user pick one flow unit and one pressure unit from two fixed lists and hands the choice
 * back only after OK. Edit copies the given units into FlowIndex and PressureIndex and runs the
 * dialog; the show event then sets the texts in the current language and selects the two items.
 * From there a change in a list updates its index, and Edit copies both back once the dialog is
 * accepted. The lists keep the order of the unit tables, so a list index is the unit number
 * itself.
 */
#include "units/Selunit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "lang/Lang.h"
#include "units/Units.h"

namespace velkor {

namespace {

QComboBox* MakeUnitList(QWidget* parent, const QString& name, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);  // only the fixed units
    list->addItems(items);
    // Shows the whole list without scrolling; Qt's default limit of ten is one short of the
    // pressure units.
    list->setMaxVisibleItems(static_cast<int>(items.size()));
    return list;
}

QLabel* MakeCaption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TFUnitSel::TFUnitSel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FUnitSel"));
    setWindowTitle(QStringLiteral("Unit selection"));
    setModal(true);

    diaFlowUnit = MakeUnitList(this, QStringLiteral("diaFlowUnit"), FlowUnitListNames());
    diaPressureUnit = MakeUnitList(this, QStringLiteral("diaPressureUnit"), PressureUnitNames());
    // A caption takes its list as buddy, so the lists have to exist first.
    diaFlowUnitCapt = MakeCaption(this, QStringLiteral("diaFlowUnitCapt"),
                                  QStringLiteral("Flow unit"), diaFlowUnit);
    diaPressureUnitCapt = MakeCaption(this, QStringLiteral("diaPressureUnitCapt"),
                                      QStringLiteral("Pressure unit"), diaPressureUnit);

    Cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                             QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter with
    // the focus on Cancel would press Cancel instead of OK.
    Cancel->setAutoDefault(false);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(16);
    lists->addWidget(diaFlowUnitCapt, 0, 0);
    lists->addWidget(diaFlowUnit, 1, 0);
    lists->addWidget(diaPressureUnitCapt, 0, 1);
    lists->addWidget(diaPressureUnit, 1, 1);
    lists->setColumnMinimumWidth(0, 120);
    lists->setColumnMinimumWidth(1, 120);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cancel);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Holds the dialog at its size hint, so that it follows captions that grow or shrink with the
    // language.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The indices follow the lists at once, before OK; after a cancel this has no effect on the
    // caller, because Edit copies nothing back.
    connect(diaFlowUnit, &QComboBox::currentIndexChanged, this,
            [this](int index) { FlowIndex = index; });
    connect(diaPressureUnit, &QComboBox::currentIndexChanged, this,
            [this](int index) { PressureIndex = index; });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFUnitSel::Edit(TUnits& units) {
    FlowIndex = units.FlowUnit;
    PressureIndex = units.PressureUnit;
    // exec shows the window and so runs showEvent, which reads both indices; they must be set
    // before this call.
    if (exec() != QDialog::Accepted) return false;
    units.FlowUnit = FlowIndex;
    units.PressureUnit = PressureIndex;
    return true;
}

void TFUnitSel::showEvent(QShowEvent* event) {
    CmActivate();
    CmShow();
    QDialog::showEvent(event);
}

void TFUnitSel::changeEvent(QEvent* event) {
    // The event also comes when the window loses activation; the texts are renewed only when it
    // gains it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) CmActivate();
    QDialog::changeEvent(event);
}

void TFUnitSel::CmActivate() {
    // The window's character set needs no setting: Qt draws every script.
    setWindowTitle(Translate(QStringLiteral("Unit selection")));
    diaPressureUnitCapt->setText(Translate(QStringLiteral("Pressure")));
    diaFlowUnitCapt->setText(Translate(QStringLiteral("Flow")));
    Cancel->setText(Translate(QStringLiteral("Cancel")));
}

void TFUnitSel::CmShow() {
    // Selecting from the indices is no user change; an index outside a list
    // leaves the list without selection and the index as it was.
    const QSignalBlocker flowBlocker(diaFlowUnit);
    const QSignalBlocker pressureBlocker(diaPressureUnit);
    diaFlowUnit->setCurrentIndex(FlowIndex);
    diaPressureUnit->setCurrentIndex(PressureIndex);
}

}  // namespace velkor

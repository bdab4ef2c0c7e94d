/*
 * Shows a modal form filled from the settings and writes the fields back only after Ok. Ok is
 * enabled only while the two edges make a valid band, so no error message is needed. The band goes
 * back through EdgeOf, which keeps the old figure where the user left the shown one alone.
 */
#include "mainwin/CommissioningDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lang/Lang.h"

namespace velkor {

namespace {

QDoubleSpinBox* PercentBox(double low, double high, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setDecimals(2);  // a band of -0.05 % is not -0.1 %
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" %"));
    // Set last, so the value is held to the range and decimals above: 3.141 shows as 3.14, and
    // 1200 in a box that ends at 1000 shows as 1000.
    box->setValue(value);
    return box;
}

// The edge as set when the box still shows it: a finer edge set by hand in
// the settings is not rounded to the box's decimals by pressing Ok.
double EdgeOf(const QDoubleSpinBox* box, double before) {
    // A second box with the same limits rounds the old edge just as the visible one did, so the
    // two doubles compare equal when nothing changed. An edge of -5.004 shows as -5.00 and comes
    // back as -5.004; after typing -6 it comes back as -6.
    QDoubleSpinBox shown;
    shown.setRange(box->minimum(), box->maximum());
    shown.setDecimals(box->decimals());
    shown.setValue(before);
    return shown.value() == box->value() ? before : box->value();
}

}  // namespace

// The dialog lives on the stack and owns the widgets made here, so their values must be read
// before the function returns.
bool EditCommissioning(QWidget* parent, TCommissioningSettings& settings) {
    QDialog dialog(parent);
    dialog.setObjectName("CommissioningDialog");
    dialog.setWindowTitle(Translate("Commissioning"));
    auto* form = new QFormLayout(&dialog);
    auto* band = new QLabel(Translate("Tolerance band"), &dialog);
    QFont bold = band->font();
    bold.setBold(true);
    band->setFont(bold);
    form->addRow(band);
    // The band's edges as the check allows them: below 0 above -100, and above 0.
    auto* lower = PercentBox(-99.99, 0.0, settings.Band.LowerPercent, &dialog);
    auto* upper = PercentBox(0.0, 1000.0, settings.Band.UpperPercent, &dialog);
    lower->setObjectName("BandLower");
    upper->setObjectName("BandUpper");
    form->addRow(Translate("Lowest deviation of the final flow"), lower);
    form->addRow(Translate("Highest deviation of the final flow"), upper);
    auto* engineer = new QLineEdit(settings.Engineer, &dialog);
    auto* company = new QLineEdit(settings.Company, &dialog);
    auto* client = new QLineEdit(settings.Client, &dialog);
    auto* site = new QLineEdit(settings.Site, &dialog);
    engineer->setObjectName("Engineer");
    company->setObjectName("Company");
    client->setObjectName("Client");
    site->setObjectName("Site");
    // Room for about 36 average characters in the field's own font.
    for (QLineEdit* edit : {engineer, company, client, site})
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
    form->addRow(Translate("Engineer"), engineer);
    form->addRow(Translate("Company"), company);
    // Optional: the report names them only when given.
    client->setPlaceholderText(Translate("Optional"));
    site->setPlaceholderText(Translate("Optional"));
    form->addRow(Translate("Client"), client);
    form->addRow(Translate("Site"), site);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate("Cancel"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Capturing by reference is enough: the boxes are only used while the dialog, itself a local,
    // is alive.
    const auto checkBand = [&] {
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(IsValidBand({lower->value(), upper->value()}));
    };
    QObject::connect(lower, &QDoubleSpinBox::valueChanged, &dialog, checkBand);
    QObject::connect(upper, &QDoubleSpinBox::valueChanged, &dialog, checkBand);
    // Called once by hand, because the boxes got their values before the signals were connected.
    checkBand();

    // On Cancel nothing has been written, so the caller's settings are as they were.
    if (dialog.exec() != QDialog::Accepted) return false;
    // Both edges are worked out from the old band before the assignment replaces it.
    settings.Band = {EdgeOf(lower, settings.Band.LowerPercent),
                     EdgeOf(upper, settings.Band.UpperPercent)};
    settings.Engineer = engineer->text().trimmed();
    settings.Company = company->text().trimmed();
    settings.Client = client->text().trimmed();
    settings.Site = site->text().trimmed();
    return true;
}

}  // namespace velkor

#pragma once
// The records a commissioning report may include: the record files of the
// project's folder and the records read from the instrument in this session,
// each ticked or not; and the dialog in which the user ticks them.

#include <QString>
#include <QWidget>
#include <vector>

#include "handover/HandoverReport.h"

namespace velkor {

struct TReportRecordChoice {
    QString Label;    // what the list shows (may hold a line break)
    QString Problem;  // why it cannot go into the report; empty when it can
    bool Checked = false;
    THandoverRecord Record;
};

// The *.r780 files of the folder by name (none is read here: the report reads
// a ticked one when it draws its page), then every record of the store, one
// without samples offered with that as its problem, never ticked.
std::vector<TReportRecordChoice> ReportRecordChoices(const QString& folder,
                                                     const TRecordStore& store);

// True when the user confirmed; the choices' Checked then hold the ticks.
bool ChooseReportRecords(QWidget* parent, std::vector<TReportRecordChoice>& choices);

}  // namespace velkor

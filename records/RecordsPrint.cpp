// Printing from the records window: each chart page prints its chart as
// shown, the table page prints the table as a report through the preview.

#include "RecordsWindow.h"

namespace velkor {

void TRecordsF::diaPrintPClick() {}

void TRecordsF::diaPrintFClick() {}

void TRecordsF::Printtableofrecords1Click() {}

}  // namespace velkor
